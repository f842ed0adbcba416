// The unread pull and the read mark against the platform double's messaging
// server, and the start-up store of conversations a front end holds.
#include "PullFixture.h"

#include "common/Session.h"
#include "message/GroupExports.h"
#include "message/UnreadPull.h"

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <string>

namespace b = zemto::business;
namespace t = zemto::test;
using platform_double::Script;

namespace {

// A text message of a pulled conversation.
std::string text(const std::string& id, const std::string& from = "100")
{
    return R"({"msg_id":")" + id + R"(","from_user_id":")" + from +
           R"(","to_user_id":"200","msg_type":"0","content":"hi","send_time":"1","recv_time":")" + id + R"("})";
}

std::string pulled(const std::string& conversationId, const std::string& messages, const std::string& chatType = "0")
{
    return R"({"conversation_id":")" + conversationId + R"(","chat_type":")" + chatType + R"(","msg":[)" +
           messages + "]}";
}

// Information of a group the server gives.
const char* const kTeam = R"({"conversation_name":"team","chat_type":1,"create_user_id":"100",)"
                          R"("conversation_member":[{"member_user_id":"100","join_time":"1"}]})";

class UnreadPull : public t::PullFixture {
protected:
    void SetUp() override
    {
        PullFixture::SetUp();
        t::sql(privateDb, "insert into t_qv_employee(id, user_id, user_name, company_id, name, email) values"
                          "(1, 100, 'hundred', 1, 'Hundred', 'hundred@example.com'),"
                          "(2, 200, 'two hundred', 1, 'Two Hundred', 'two@example.com')");
    }

    // Requests a pull and waits until it has ended; the request's result.
    int pull(short value = 0)
    {
        const int result = b::RequestUnReadMessage(value);
        EXPECT_TRUE(t::eventually([] { return b::detail::runningPulls() == 0; }));
        return result;
    }

    // The newest id the last pull asked after.
    unsigned long long askedAfter() const
    {
        const auto calls = platform->messaging().handled("pullUnReadMsgs_01");
        if (calls.empty())
            return ~0ULL;
        return calls.back().request.get<unsigned long long>(4).value_or(~0ULL);
    }

    std::string messageIds() const
    {
        return t::query(privateDb, "select id from t_im_message order by cast(id as integer)");
    }

    void insertMessage(const std::string& values)
    {
        t::sql(privateDb, "insert into t_im_message(id, conversation_id, from_user_id, msg_type, send_status)"
                          " values " + values);
    }

    // Requests a pull whose answer arrives while another connection holds
    // the private database exclusively, and waits until it has ended.
    void pullWhileTheStoreIsHeld()
    {
        server().delayReplies("pullUnReadMsgs_01", std::chrono::milliseconds(300));
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(privateDb.c_str(), &holder), SQLITE_OK);
        EXPECT_EQ(b::RequestUnReadMessage(0), 0);
        EXPECT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_TRUE(t::eventually([] { return b::detail::runningPulls() == 0; }));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        server().delayReplies("pullUnReadMsgs_01", std::chrono::milliseconds(0));
    }
};

TEST_F(UnreadPull, AsksAfterTheNewestMessageFromAnotherSender)
{
    ASSERT_EQ(pull(3), 0);
    EXPECT_EQ(askedAfter(), 0u);
    EXPECT_EQ(server().handled("pullUnReadMsgs_01").back().request.get<short>(3), short{3});

    struct Case {
        const char* rows;
        unsigned long long newest;
    };
    const std::string me = userId();
    const Case cases[] = {
        {"(50, '100_200', 100, 0, 0)", 50},
        // Mails and messages not sent successfully never count.
        {"(900, '100_200', 100, 3, 0), (800, '100_200', 100, 0, 1)", 50},
        // The signed-in user's own messages do not either.
        {nullptr, 50},
        // A text id in the bigint column is no number.
        {"('abc', '100_200', 100, 0, 0)", 50},
        {"(60, 'g1', 200, 2, 0)", 60},
        // Ids at or above 2^63 are stored as the signed integer of the same
        // bits (2^64-2 as -2): they are newer than every smaller id.
        {"(-2, '100_200', 100, 0, 0)", 18446744073709551614ULL},
        {"(-3, 'g1', 200, 0, 0)", 18446744073709551614ULL},
    };
    for (const Case& c : cases) {
        if (c.rows != nullptr)
            insertMessage(c.rows);
        else
            insertMessage("(700, '100_200', " + me + ", 0, 0)");
        ASSERT_EQ(pull(), 0);
        EXPECT_EQ(askedAfter(), c.newest) << (c.rows ? c.rows : "own message");
    }

    // A store that cannot be read: -200, and the pull asks after 0.
    t::sql(privateDb, "alter table t_im_message rename to t_im_message_gone");
    EXPECT_EQ(pull(), -200);
    EXPECT_EQ(askedAfter(), 0u);
}

TEST_F(UnreadPull, StoresTheAnswerSkippingWhatIsStoredAlready)
{
    insertMessage("(5, '100_200', 100, 0, 0)");
    server().queuePullBatch("[" + pulled("100_200", text("5") + "," + text("6")) + "," +
                            pulled("100_300", text("7")) + "]");
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(askedAfter(), 5u);
    EXPECT_EQ(messageIds(), "5;6;7");
    EXPECT_EQ(t::query(privateDb, "select msg_height, msg_width, cell_height, read_status, send_status"
                                  " from t_im_message where id = 7"),
              "-1|-1|-1|0|0");

    // One conversation as an object instead of a list.
    server().queuePullBatch(pulled("100_200", text("8")));
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(askedAfter(), 7u);
    EXPECT_EQ(messageIds(), "5;6;7;8");

    // Answers that hold nothing to store.
    for (const char* answer : {"[]", "not json", "42", "{}"}) {
        server().queuePullBatch(answer);
        ASSERT_EQ(pull(), 0) << answer;
        EXPECT_EQ(messageIds(), "5;6;7;8") << answer;
    }
}

TEST_F(UnreadPull, ARefusalOfOneMessageSkipsOnlyThatMessage)
{
    // A mail from an address that is no employee's, in the middle of a
    // conversation: the messages around it are stored, and the next pull
    // asks after the newest, so nothing valid is lost.
    const std::string unknownMail =
        R"({"msg_id":"11","from_user_id":"100","to_user_id":"200","msg_type":"3","content":"s","send_time":"1",)"
        R"("recv_time":"1","from_user_name":[{"mail":"who@example.com"}]})";
    const std::string leaveOfUnknownGroup =
        R"({"msg_id":"23","from_user_id":"100","to_user_id":"g9","msg_type":"8",)"
        R"("content":"{\"json_data\":{\"conversation_id\":\"g9\",\"user_id\":\"100\"},)"
        R"(\"system_msg_type\":2}","send_time":"1","recv_time":"1"})";
    const std::string unknownSender =
        R"({"conversation_id":"","chat_type":"0","msg":[)" + unknownMail + "]}";
    server().queuePullBatch("[" + pulled("100_200", text("10") + "," + unknownMail + "," + text("13")) + "," +
                            pulled("100_200", text("22") + "," + leaveOfUnknownGroup) + "," + unknownSender + "," +
                            pulled("100_200", R"({"msg_id":["x"]},{"msg_id":"24","content":{"a":1}})") + "," +
                            R"("no object")" + "," + pulled("100200", text("25")) + "," +
                            pulled("100_300", text("12")) + "]");
    ASSERT_EQ(_RequestUnReadMessage(0), 0);
    EXPECT_TRUE(t::eventually([] { return b::detail::runningPulls() == 0; }));
    EXPECT_EQ(messageIds(), "10;12;13;22");
    EXPECT_EQ(t::query(privateDb, "select id from t_im_conversation order by id"), "100_200;100_300");

    // The next pull moves on.
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(askedAfter(), 22u);
}

TEST_F(UnreadPull, ARefusedGroupIsAskedForAgainThenItsConversationsAreSkipped)
{
    insertMessage("(5, '100_200', 100, 0, 0)");
    struct Case {
        const char* what;
        short code;
        int first; // message ids of this case: first + 0..5
    };
    const Case cases[] = {
        {"the server knows no such group", -12, 10},
        {"the server refuses", -5, 20},
    };
    std::string stored = "5";
    std::string newest = "5";
    for (const Case& c : cases) {
        // The double answers -12 for a group it does not hold.
        if (c.code != -12)
            platform->script("getConversationInfo_01", Script::answer(c.code, "no"));
        const auto id = [&](int n) { return std::to_string(c.first + n); };
        const std::string group = "g" + id(0);
        const std::string other = "g" + id(1);
        // Two unknown groups, the first with two conversations: every
        // refused group reaches the limit in the same pull.
        const std::string batch = "[" + pulled(group, text(id(0)), "1") + "," + pulled(other, text(id(1)), "1") +
                                  "," + pulled("100_200", text(id(2))) + "," + pulled(group, text(id(3)), "1") + "]";
        for (int refused = 1; refused < 3; ++refused) {
            server().queuePullBatch(batch);
            ASSERT_EQ(pull(), 0) << c.what;
            EXPECT_EQ(askedAfter(), std::stoull(newest)) << c.what << ", refusal " << refused;
            EXPECT_EQ(messageIds(), stored) << c.what << ", refusal " << refused;
        }

        server().queuePullBatch(batch);
        testing::internal::CaptureStdout();
        ASSERT_EQ(pull(), 0) << c.what;
        const std::string log = testing::internal::GetCapturedStdout();
        stored += ";" + id(2);
        newest = id(2);
        EXPECT_EQ(messageIds(), stored) << c.what;
        EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_conversation where chat_type = 1"), "0");
        const std::string code = "(" + std::to_string(c.code) + ")";
        EXPECT_NE(log.find("WARNING unread pull: group " + group + " refused " + code), std::string::npos) << log;
        EXPECT_NE(log.find("WARNING unread pull: group " + other + " refused " + code), std::string::npos) << log;

        // The next pull moves past them; a refused group's later message is
        // skipped at once.
        server().queuePullBatch("[" + pulled(group, text(id(4)), "1") + "," + pulled("100_200", text(id(5))) + "]");
        ASSERT_EQ(pull(), 0);
        EXPECT_EQ(askedAfter(), std::stoull(newest)) << c.what;
        stored += ";" + id(5);
        newest = id(5);
        EXPECT_EQ(messageIds(), stored) << c.what;
        platform->clearScripts();
    }

    // A group the server gives later in the session is stored as any other.
    server().seedGroup("g10", kTeam);
    server().queuePullBatch("[" + pulled("g10", text("30"), "1") + "]");
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(messageIds(), stored + ";30");
    EXPECT_EQ(t::query(privateDb, "select id, name from t_im_conversation where chat_type = 1"), "g10|team");
}

TEST_F(UnreadPull, AGroupGivenDuringTheRetriesIsStoredWhole)
{
    insertMessage("(5, '100_200', 100, 0, 0)");
    // The group's two conversations count as one refusal a pull.
    const std::string batch = "[" + pulled("g8", text("30"), "1") + "," + pulled("100_200", text("31")) + "," +
                              pulled("g8", text("32"), "1") + "]";
    for (int refused = 1; refused < 3; ++refused) {
        server().queuePullBatch(batch);
        ASSERT_EQ(pull(), 0);
        EXPECT_EQ(messageIds(), "5") << refused;
    }
    server().seedGroup("g8", kTeam);
    server().queuePullBatch(batch);
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(askedAfter(), 5u);
    EXPECT_EQ(messageIds(), "5;30;31;32");
    EXPECT_EQ(t::query(privateDb, "select id, name from t_im_conversation where id = 'g8'"), "g8|team");

    // Information that is no JSON object can never be stored: its
    // conversation is skipped at once, the others go on.
    server().seedGroup("g9", "[1]");
    server().queuePullBatch("[" + pulled("g9", text("40"), "1") + "," + pulled("100_200", text("41")) + "]");
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(messageIds(), "5;30;31;32;41");
}

TEST_F(UnreadPull, AGroupFetchLostOnTheLinkNeverCountsAsARefusal)
{
    insertMessage("(5, '100_200', 100, 0, 0)");
    const std::string batch = "[" + pulled("g8", text("30"), "1") + "," + pulled("100_200", text("31")) + "]";
    const auto pullOnce = [&](const std::string& what) {
        server().queuePullBatch(batch);
        ASSERT_EQ(pull(), 0) << what;
        EXPECT_EQ(askedAfter(), 5u) << what;
    };
    for (const Script::Action broken : {Script::Action::Close, Script::Action::Truncate}) {
        platform->script("getConversationInfo_01", Script::with(broken));
        for (int i = 0; i < 4; ++i)
            pullOnce("link failure");
        platform->clearScripts();
    }
    EXPECT_EQ(messageIds(), "5");

    // Only the server's own answers count.
    pullOnce("first refusal");
    pullOnce("second refusal");
    EXPECT_EQ(messageIds(), "5");
    pullOnce("third refusal");
    EXPECT_EQ(messageIds(), "5;31");
}

TEST_F(UnreadPull, AGroupGivenInAPullLostOnTheLinkStartsItsCountAgain)
{
    insertMessage("(5, '100_200', 100, 0, 0)");
    const std::string batch = "[" + pulled("g8", text("30"), "1") + "," + pulled("100_200", text("31")) + "]";
    const auto pullBatch = [&](const std::string& answer, const std::string& stored, const std::string& what) {
        server().queuePullBatch(answer);
        ASSERT_EQ(pull(), 0) << what;
        EXPECT_EQ(askedAfter(), 5u) << what;
        EXPECT_EQ(messageIds(), stored) << what;
    };
    // The double holds no g8 yet.
    pullBatch(batch, "5", "first refusal");
    pullBatch(batch, "5", "second refusal");

    // The server gives g8, then another group's fetch is lost on the link:
    // the pull ends and stores nothing.
    server().seedGroup("g8", kTeam);
    server().dropGroupRequests("g7");
    pullBatch("[" + pulled("g8", text("30"), "1") + "," + pulled("g7", text("32"), "1") + "," +
                  pulled("100_200", text("31")) + "]",
              "5", "g8 given, g7 lost");
    const auto calls = server().handled("getConversationInfo_01");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().request.get<std::string>(2), std::string("g8"));
    EXPECT_EQ(calls.back().code, 0);

    // Refused again: a new run of refusals, whose third skips the group.
    platform->script("getConversationInfo_01", Script::answer(-5, "no"));
    pullBatch(batch, "5", "first refusal after g8 was given");
    pullBatch(batch, "5", "second refusal after g8 was given");
    server().queuePullBatch(batch);
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(messageIds(), "5;31");
}

TEST_F(UnreadPull, RefusalsCountOnlyWithinOneSession)
{
    insertMessage("(5, '100_200', 100, 0, 0)");
    const std::string batch = "[" + pulled("g8", text("30"), "1") + "," + pulled("100_200", text("31")) + "]";
    for (int refused = 1; refused < 3; ++refused) {
        server().queuePullBatch(batch);
        ASSERT_EQ(pull(), 0);
    }
    // The same user signs out and in again: a new session on the same store.
    b::g_isLogin = false;
    {
        std::lock_guard<std::mutex> lock(b::sessionLock());
        ++b::g_userState.loginCount;
    }
    b::g_isLogin = true;
    // The new session counts from its own first refusal: its third skips
    // the group.
    for (int refused = 1; refused < 3; ++refused) {
        server().queuePullBatch(batch);
        ASSERT_EQ(pull(), 0);
        EXPECT_EQ(messageIds(), "5") << "refusal " << refused << " of the new session";
    }
    server().queuePullBatch(batch);
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(messageIds(), "5;31");
}

TEST_F(UnreadPull, ABusyDatabaseStoresNothingAndTheNextPullAsksFromTheSameId)
{
    insertMessage("(5, '100_200', 100, 0, 0)");
    const std::string batch = "[" + pulled("100_200", text("6")) + "," + pulled("100_300", text("7")) + "]";
    server().queuePullBatch(batch);
    pullWhileTheStoreIsHeld();
    EXPECT_EQ(messageIds(), "5");

    server().queuePullBatch(batch);
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(askedAfter(), 5u);
    EXPECT_EQ(messageIds(), "5;6;7");

    // Also when a refused group's conversation would be skipped.
    const std::string refused = "[" + pulled("g8", text("30"), "1") + "," + pulled("100_200", text("31")) + "]";
    for (int i = 0; i < 2; ++i) {
        server().queuePullBatch(refused);
        ASSERT_EQ(pull(), 0);
    }
    server().queuePullBatch(refused);
    pullWhileTheStoreIsHeld();
    EXPECT_EQ(messageIds(), "5;6;7");

    server().queuePullBatch(refused);
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(askedAfter(), 7u);
    EXPECT_EQ(messageIds(), "5;6;7;31");
}

TEST_F(UnreadPull, NoServerStoresNothing)
{
    platform->stop();
    ASSERT_EQ(pull(), 0);
    EXPECT_EQ(messageIds(), "");
}

TEST_F(UnreadPull, ReadMarkNamesTheNewestMessageOfAnotherSender)
{
    const std::string me = userId();
    insertMessage("(40, 'c1', 100, 0, 0), (41, 'c1', 100, 3, 0), (42, 'c1', " + me + ", 0, 0), (90, 'c2', 100, 0, 0),"
                  "(50, 'c3', " + me + ", 0, 0)");
    // Ids at or above 2^63, of messages and of a group, as they are stored:
    // the signed integer of the same bits (2^64-1 as -1).
    insertMessage("(-1, 'c4', 100, 0, 0), (9223372036854775807, 'c4', 100, 0, 0), (7, -1, 100, 0, 0)");
    struct Case {
        const char* conversation;
        unsigned long long id;
    };
    for (const Case& c : {Case{"c1", 40}, Case{"c3", 0}, Case{"empty", 0}, Case{"c4", 18446744073709551615ULL},
                          Case{"18446744073709551615", 7}}) {
        std::string id;
        ASSERT_EQ(b::GetLastUnMailMessageId_01(c.conversation, me, id), 0) << c.conversation;
        const auto calls = server().handled("flagMessageRead_01");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().request.get<std::string>(2), std::string(c.conversation));
        EXPECT_EQ(calls.back().request.get<unsigned long long>(3), c.id) << c.conversation;
    }

    platform->script("flagMessageRead_01", Script::answer(-5, "no"));
    std::string id;
    EXPECT_EQ(b::GetLastUnMailMessageId_01("c1", me, id), -5);
    platform->stop();
    EXPECT_EQ(b::GetLastUnMailMessageId_01("c1", me, id), -1001);
    t::sql(privateDb, "drop table t_im_message");
    EXPECT_EQ(b::GetLastUnMailMessageId_01("c1", me, id), -200);
}

TEST_F(UnreadPull, StartUpStoreSkipsDuplicatesAndDiscardsTheCallOnAFailure)
{
    t::sql(privateDb, "insert into t_im_conversation(id, chat_type, is_deleted) values('100_200', 0, 0)");
    insertMessage("(5, '100_200', 100, 0, 0)");
    const auto held = [](const std::string& messages) {
        return R"([{"conversation_id":"100_200","head_img":"","msg":[)" + messages + "]}]";
    };
    EXPECT_EQ(b::GetUnReadMessageForStart(held(text("5") + "," + text("6"))), 0);
    EXPECT_EQ(messageIds(), "5;6");
    EXPECT_EQ(b::GetUnReadMessageForStart(held(text("6"))), -205);
    EXPECT_EQ(b::GetUnReadMessageForStart("[]"), 0);

    const std::string before = snapshot();
    EXPECT_EQ(b::GetUnReadMessageForStart(held(text("7") + R"(,{"msg_id":{"no":1}})")), -1004);
    EXPECT_EQ(b::GetUnReadMessageForStart("{}"), -1004);
    EXPECT_EQ(snapshot(), before);
}

} // namespace
