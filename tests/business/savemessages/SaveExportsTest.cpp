// The C functions of the save path take exactly the bytes they are given.
#include "message/SaveExports.h"

#include "common/CInterface.h"

#include "SaveFixture.h"

#include <functional>

namespace t = zemto::test;
namespace b = zemto::business;
using zemto::business::g_strJsonData;

namespace {

class SaveExports : public t::SaveDatabases {
protected:
    void SetUp() override
    {
        SaveDatabases::SetUp();
        g_strJsonData = "previous";
    }
    void TearDown() override { g_strJsonData.clear(); }
};

TEST_F(SaveExports, NullArgumentsAreRefusedWithTheResultUntouched)
{
    int length = 77;
    const std::function<int()> calls[] = {
        [&] { return _SaveMessge_01(nullptr, 5, 0, 0, &length, 0); },
        [&] { return _SaveMessge_01("{}", -1, 0, 0, &length, 0); },
        [&] { return _CreateConv_01(nullptr, 2); },
        [&] { return _GenerateConversationId(nullptr, "9", &length); },
        [&] { return _GenerateConversationId("9", nullptr, &length); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(call(), -1005);
        EXPECT_EQ(g_strJsonData, "previous");
        EXPECT_EQ(length, 77);
    }
}

TEST_F(SaveExports, ExactlyTheGivenBytesAreSaved)
{
    // The text goes on past the count, with no NUL: the count decides.
    const std::string json = b::compactJson(t::conversation("100_200", "0", t::message("1", "200", "100")));
    const std::string buffer = json + "garbage that is no JSON";
    int length = 77;
    ASSERT_EQ(_SaveMessge_01(buffer.data(), static_cast<int>(json.size()), 1, 2, &length, 0), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(g_strJsonData, "");
    EXPECT_EQ(messages("id, read_status, send_status, msg_height"), "1|1|2|");

    // A duplicate leaves the result alone.
    g_strJsonData = "previous";
    length = 77;
    EXPECT_EQ(_SaveMessge_01(buffer.data(), static_cast<int>(json.size()), 1, 2, &length, 0), -205);
    EXPECT_EQ(g_strJsonData, "previous");
    EXPECT_EQ(length, 77);

    // One byte short is no JSON.
    EXPECT_EQ(_SaveMessge_01(buffer.data(), static_cast<int>(json.size()) - 1, 1, 2, &length, 0), -1004);

    const std::string description = R"({"conversation_id":"100_30","chat_type":"0","create_user_id":"100"})";
    const std::string withTail = description + "}}";
    ASSERT_EQ(_CreateConv_01(withTail.data(), static_cast<int>(description.size())), 0);
    EXPECT_EQ(conversations(), "100_200|0|100|hundred|0;100_30|0|100||1");
}

TEST_F(SaveExports, TheMailChatIsTheAnswer)
{
    Json::Value mail = t::message("51", "999", "200", "subject", 3);
    mail["from_user_name"] = t::list({Json::Value(Json::objectValue)});
    mail["from_user_name"][0]["mail"] = "hundred@example.com";
    const std::string json = b::compactJson(t::conversation("", "0", mail));
    int length = 0;
    ASSERT_EQ(_SaveMessge_01(json.data(), static_cast<int>(json.size()), 0, 0, &length, 0), 0);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(g_strJsonData, "100_200");
}

TEST_F(SaveExports, ConversationIdsAreAlwaysAnswered)
{
    int length = 0;
    EXPECT_EQ(_GenerateConversationId("9", "10", &length), 0);
    EXPECT_EQ(g_strJsonData, "10_9");
    EXPECT_EQ(length, 4);
}

} // namespace
