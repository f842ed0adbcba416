// The C functions of the save path take exactly the bytes they are given.
#include "message/SaveExports.h"

#include "common/CInterface.h"
#include "message/StoreExports.h"

#include "SaveFixture.h"

#include <json/reader.h>

#include <functional>
#include <memory>
#include <vector>

namespace t = zemto::test;
namespace b = zemto::business;
using zemto::business::g_strJsonData;

namespace {

class SaveExports : public t::SaveDatabases {
protected:
    void SetUp() override
    {
        SaveDatabases::SetUp();
        // The exports park their answer in this global. A known value beforehand shows whether a
        // call replaced it or left it alone.
        g_strJsonData = "previous";
    }
    void TearDown() override { g_strJsonData.clear(); }

    int saveJson(const Json::Value& conversation)
    {
        const std::string json = b::compactJson(conversation);
        int length = 0;
        return _SaveMessge_01(json.data(), static_cast<int>(json.size()), 0, 0, &length, 0);
    }

    // The parked answer of a reading export that returned 0, as a host
    // fetches it: `call` runs the export with the length pointer given.
    template <typename Call>
    static Json::Value answer(Call&& call)
    {
        // A read takes two steps: the export parks its text and reports the length, then
        // _getJsonData copies that many bytes into a buffer of just that size.
        int length = 0;
        const int status = call(&length);
        Json::Value parsed;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The next
        // line leaves early instead, with a null value that has size 0 and loops as empty.
        EXPECT_EQ(status, 0);
        if (status != 0 || length == 0) // an empty result is parked as ""
            return parsed;
        std::string text(static_cast<size_t>(length), '\0');
        EXPECT_EQ(_getJsonData(text.data(), length), 0);
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) << text;
        return parsed;
    }

    // "msg_id" of each message of a conversation's first page, newest first.
    static std::vector<std::string> pageIds(const char* conversationId)
    {
        std::vector<std::string> ids;
        for (const Json::Value& message :
             answer([&](int* length) { return _GetMessages_01(conversationId, "0", 10, length); }))
            ids.push_back(message["msg_id"].asString() + " " + message["content"].asString());
        return ids;
    }
};

// Ids at and above 2^63, the upper half of the unsigned range messages are
// numbered in.
const char* const kLast = "18446744073709551615";
const char* const kSecondToLast = "18446744073709551614";
// 2^63 - 1, the largest signed 64-bit number. Read as signed, the two ids above would be -1 and -2
// and sort below this one; as doubles they would both round to 2^64.
const char* const kSignedMax = "9223372036854775807";

TEST_F(SaveExports, IdsAtTheTopOfTheRangeAreStoredApartAndReadBackExactly)
{
    // Three messages received at the same moment: their ids alone order them.
    for (const char* id : {kSecondToLast, kLast, kSignedMax}) {
        // The text repeats the id, so a row read back under a wrong id shows. The ids are saved in
        // an order that is neither the expected one nor its reverse.
        Json::Value message = t::message(id, "200", "100", std::string("text ") + id);
        message["recv_time"] = "1700000000999";
        EXPECT_EQ(saveJson(t::conversation("100_200", "0", message)), 0) << id;
    }
    // A duplicate of kLast itself: had the ids been cut to the signed maximum, the loop above
    // would already have met -205.
    EXPECT_EQ(saveJson(t::conversation("100_200", "0", t::message(kLast, "200", "100"))), -205);

    // Newest first: the larger ids as unsigned numbers come first.
    EXPECT_EQ(pageIds("100_200"),
              (std::vector<std::string>{std::string(kLast) + " text " + kLast,
                                        std::string(kSecondToLast) + " text " + kSecondToLast,
                                        std::string(kSignedMax) + " text " + kSignedMax}));

    const Json::Value one = answer([](int* length) { return _GetMessage_01(kSecondToLast, length); });
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["msg_id"].asString(), kSecondToLast);
    EXPECT_EQ(one[0]["content"].asString(), std::string("text ") + kSecondToLast);

    const Json::Value list = answer([](int* length) { return _GetConversations_01(length, "100", "-1"); });
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["msg"]["msg_id"].asString(), kLast);
    EXPECT_EQ(list[0]["unread_num"].asString(), "3");

    // The id of a sent message changes, and a message goes: only the one named.
    ASSERT_EQ(_UpdateMessageSendStatus_01(kLast, "18446744073709551613", 1), 0);
    // The renumbered row is checked by its text, which still names kLast although its id now ends
    // in 613, right next to the deleted 614.
    ASSERT_EQ(_DelMessages_01(kSecondToLast), 0);
    EXPECT_EQ(pageIds("100_200"),
              (std::vector<std::string>{std::string("18446744073709551613 text ") + kLast,
                                        std::string(kSignedMax) + " text " + kSignedMax}));
}

TEST_F(SaveExports, GroupsWithIdsAtTheTopOfTheRangeKeepTheirMessagesApart)
{
    // The groups are inserted directly, since saving into a group the store lacks would ask the
    // messaging server for it. Their ids differ in the last digit alone.
    t::sql(privateDb, std::string("insert into t_im_conversation(id, name, chat_type, is_deleted) values ('") +
                          kSecondToLast + "', 'one', 1, 0), ('" + kLast + "', 'two', 1, 0)");
    // Both messages have id 5, so a message id is unique within its conversation and not across
    // them. The content names the group it belongs to.
    for (const char* group : {kSecondToLast, kLast})
        EXPECT_EQ(saveJson(t::conversation(group, "1", t::message("5", "200", "100", group))), 0) << group;

    EXPECT_EQ(pageIds(kSecondToLast), std::vector<std::string>{std::string("5 ") + kSecondToLast});
    EXPECT_EQ(pageIds(kLast), std::vector<std::string>{std::string("5 ") + kLast});
    const Json::Value list = answer([](int* length) { return _GetConversations_01(length, "100", "-1"); });
    ASSERT_EQ(list.size(), 2u);
    for (const Json::Value& entry : list) {
        SCOPED_TRACE(entry["conversation_id"].asString());
        EXPECT_EQ(entry["unread_num"].asString(), "1");
        EXPECT_EQ(entry["msg"]["content"].asString(), entry["conversation_id"].asString());
    }

    // Reading one group's messages, then deleting them, leaves the other's.
    ASSERT_EQ(_MessageReadStatus_01(kSecondToLast), 0);
    // Ordered by content, the group ending in 614 comes first, so "1;0" means its message is read
    // and the other group's is not.
    EXPECT_EQ(t::query(privateDb, "select read_status from t_im_message order by content"), "1;0");
    ASSERT_EQ(_DelConversationMessages_01(kSecondToLast), 0);
    EXPECT_TRUE(pageIds(kSecondToLast).empty());
    EXPECT_EQ(pageIds(kLast), std::vector<std::string>{std::string("5 ") + kLast});
}

TEST_F(SaveExports, NullArgumentsAreRefusedWithTheResultUntouched)
{
    int length = 77;
    // Null pointers and a negative byte count must be refused before the parked result or the
    // length is written; 77 is a marker that shows a change.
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
    // 1 and 2 go in as the read and send status. A success without a chat to hand back still
    // clears the parked result and sets the length to 0.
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

    // No member list is given, and the two extra braces lie beyond the count. The chat is recorded
    // hidden, as the 1 at the end of its row shows.
    const std::string description = R"({"conversation_id":"100_30","chat_type":"0","create_user_id":"100"})";
    const std::string withTail = description + "}}";
    ASSERT_EQ(_CreateConv_01(withTail.data(), static_cast<int>(description.size())), 0);
    EXPECT_EQ(conversations(), "100_200|0|100|hundred|0;100_30|0|100||1");
}

TEST_F(SaveExports, TheMailChatIsTheAnswer)
{
    // The sender 999 is replaced through the address, which gives chat 100_200. Its id is parked
    // as the answer, and the length is its 7 characters.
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
    // The ids are ordered as text, not as numbers: "1" sorts before "9", so 10 comes first and the
    // answer "10_9" has 4 characters.
    EXPECT_EQ(_GenerateConversationId("9", "10", &length), 0);
    EXPECT_EQ(g_strJsonData, "10_9");
    EXPECT_EQ(length, 4);
}

} // namespace
