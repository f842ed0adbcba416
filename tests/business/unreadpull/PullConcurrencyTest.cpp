// Pulls beside other work: two at once, one across a change of session, and
// the C interface's result text used by the host while a pull stores.
#include "PullFixture.h"

#include "common/CInterface.h"
#include "common/Session.h"
#include "message/SaveExports.h"
#include "message/UnreadPull.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace b = zemto::business;
namespace t = zemto::test;

namespace {

std::string pulled(const std::string& conversationId, const std::string& messageId)
{
    return R"([{"conversation_id":")" + conversationId + R"(","chat_type":"0","msg":[{"msg_id":")" + messageId +
           R"(","from_user_id":"100","to_user_id":"200","msg_type":"0","content":"hi","recv_time":"1"}]}])";
}

class PullConcurrency : public t::PullFixture {
protected:
    bool pullsEnded() const
    {
        return t::eventually([] { return b::detail::runningPulls() == 0; });
    }
    std::string messageIds(const std::string& file) const
    {
        return t::query(file, "select id from t_im_message order by cast(id as integer)");
    }
};

TEST_F(PullConcurrency, TwoPullsAtOnceBothStore)
{
    server().queuePullBatch(pulled("100_200", "1"));
    server().queuePullBatch(pulled("100_300", "2"));
    server().delayReplies("pullUnReadMsgs_01", std::chrono::milliseconds(50));
    std::vector<int> results(2, 99);
    std::thread first([&] { results[0] = b::RequestUnReadMessage(0); });
    std::thread second([&] { results[1] = b::RequestUnReadMessage(0); });
    first.join();
    second.join();
    ASSERT_TRUE(pullsEnded());
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_EQ(messageIds(privateDb), "1;2");
}

TEST_F(PullConcurrency, PullsAtOnceCountAGroupsRefusalsOneAfterAnother)
{
    // Each answer holds a group the server does not know and a single chat;
    // the third refusal in a row skips the group, whichever pull meets it.
    const std::string single = pulled("100_200", "1");
    const std::string batch =
        std::string(R"([{"conversation_id":"g8","chat_type":"1","msg":[]},)") + single.substr(1);
    for (int i = 0; i < 3; ++i)
        server().queuePullBatch(batch);
    server().delayReplies("pullUnReadMsgs_01", std::chrono::milliseconds(20));
    std::vector<std::thread> pulls;
    for (int i = 0; i < 3; ++i)
        pulls.emplace_back([] { b::RequestUnReadMessage(0); });
    for (std::thread& pull : pulls)
        pull.join();
    ASSERT_TRUE(pullsEnded());
    EXPECT_EQ(server().handled("getConversationInfo_01").size(), 3u);
    EXPECT_EQ(messageIds(privateDb), "1");
}

TEST_F(PullConcurrency, APullAcrossASignOutAndAnotherSignInStoresNothing)
{
    server().queuePullBatch(pulled("100_200", "1"));
    server().delayReplies("pullUnReadMsgs_01", std::chrono::milliseconds(300));
    ASSERT_EQ(b::RequestUnReadMessage(0), 0);
    // The request went out for the first session; its answer comes later.
    ASSERT_TRUE(t::eventually([&] { return server().handled("pullUnReadMsgs_01").size() == 1; }));

    // Sign-out, then another user's sign-in with a private database of its own.
    b::g_isLogin = false;
    {
        std::lock_guard<std::mutex> lock(b::sessionLock());
        b::g_userState.userId = 2002;
        b::g_userState.token = "another token";
    }
    ASSERT_EQ(b::CreatePrivateDB_01(folder.path(), "2002", 0), 0);
    b::g_isLogin = true;

    ASSERT_TRUE(pullsEnded());
    EXPECT_EQ(messageIds(g_privateDatabasePath), "");
    EXPECT_EQ(messageIds(privateDb), "");
    EXPECT_NE(g_privateDatabasePath, privateDb);
}

TEST_F(PullConcurrency, EachHostCallGetsItsOwnResultWhileAPullStores)
{
    for (int i = 0; i < 5; ++i)
        server().queuePullBatch(pulled("100_200", std::to_string(10 + i)));
    std::thread pulls([] {
        for (int i = 0; i < 5; ++i)
            b::RequestUnReadMessage(0);
    });
    char buffer[64];
    for (int i = 0; i < 1000; ++i) {
        const std::string a = std::to_string(100000 + i);
        int length = -1;
        ASSERT_EQ(_GenerateConversationId(a.c_str(), "9", &length), 0);
        const std::string expected = a + "_9";
        ASSERT_EQ(length, static_cast<int>(expected.size()));
        ASSERT_EQ(_getJsonData(buffer, sizeof buffer), 0);
        ASSERT_EQ(std::string(buffer, static_cast<size_t>(length)), expected) << i;
    }
    pulls.join();
    ASSERT_TRUE(pullsEnded());
    EXPECT_EQ(messageIds(privateDb), "10;11;12;13;14");
}

} // namespace
