/*
 * Runs the C exports for conversations and messages against a seeded private and public database.
 * An export that has an answer parks its text in g_strJsonData and writes the text's length
 * through a pointer; the host then hands that length to _getJsonData to copy the text out. The
 * tests plant markers in both places first, so an unwanted or a missing write shows. Changes are
 * confirmed by querying the database files directly.
 */
#include "message/StoreExports.h"

#include "common/CInterface.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace t = zemto::test;
using zemto::business::g_strJsonData;

namespace {

// Conversation 1001_2001 is visible and 1001_2002 is hidden by is_deleted 1. Both messages go from
// 2001 to 1001 with read_status 0, hence the unread_num of 2 expected below; message 2 has the
// later recv_time, 11 against 10, so the list shows its text.
const char* const kSeed =
    "insert into t_im_conversation(id, chat_type, is_deleted) values ('1001_2001', 0, 0), ('1001_2002', 0, 1);"
    "insert into t_im_conversation_members(conversation_id, user_id) values ('1001_2001', 1001), ('1001_2001', 2001);"
    "insert into t_im_message(id, conversation_id, to_user_id, from_user_id, msg_type, content, recv_time,"
    " read_status, send_status) values (1, '1001_2001', 1001, 2001, 0, 'hi', 10, 0, 0),"
    " (2, '1001_2001', 1001, 2001, 0, 'yo', 11, 0, 0)";

class StoreExports : public t::StoreDatabases {
protected:
    void SetUp() override
    {
        // Must run first: it creates the files and tables that the inserts below fill.
        StoreDatabases::SetUp();
        t::sql(privateDb, kSeed);
        t::sql(publicDb, "insert into t_head_image(id, head_image) values (2001, 'http://img/2001.png')");
        g_strJsonData = "previous";
    }
    // The parked text is a global that outlives the fixture, so the marker must not reach a later
    // test.
    void TearDown() override { g_strJsonData.clear(); }

    // Takes the parked text out the way a host does.
    static std::string fetch(int length)
    {
        // The buffer has exactly the reported size, with no room for a terminator; a length of 0
        // gives an empty string.
        std::string buffer(static_cast<size_t>(length), '\0');
        EXPECT_EQ(_getJsonData(buffer.data(), length), 0);
        return buffer;
    }
};

TEST_F(StoreExports, NullTextsAreRefusedWithTheResultUntouched)
{
    int length = 77;
    // Each call has one unusable argument among usable ones: a null text or, in the fifth, a
    // negative byte count.
    const std::function<int()> calls[] = {
        [&] { return _GetConversations_01(&length, nullptr, "-1"); },
        [&] { return _GetConversations_01(&length, "1001", nullptr); },
        [&] { return _DeleteConversation_01(nullptr); },
        [&] { return _ConversationTop_01(nullptr, 3, &length); },
        [&] { return _ConversationTop_01("{}", -1, &length); },
        [&] { return _GetMessages_01(nullptr, "0", 10, &length); },
        [&] { return _GetMessages_01("1001_2001", nullptr, 10, &length); },
        [&] { return _DelMessages_01(nullptr); },
        [&] { return _DelConversationMessages_01(nullptr); },
        [&] { return _GetMessage_01(nullptr, &length); },
        [&] { return _GetHeadImage_01(nullptr, &length); },
        [&] { return _MessageReadStatus_01(nullptr); },
        [&] { return _UpdateMessageSendStatus_01(nullptr, "2", 1); },
        [&] { return _UpdateMessageSendStatus_01("1", nullptr, 1); },
        [&] { return _IsExistedConversation_01(nullptr, &length); },
    };
    // Taken with all columns, so a refused delete or status update that still touched a row would
    // show at the end.
    const std::string before = messages("*");
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i](), -1005);
        EXPECT_EQ(length, 77);
        EXPECT_EQ(g_strJsonData, "previous");
    }
    EXPECT_EQ(messages("*"), before);
}

TEST_F(StoreExports, AnswersAreParkedWithTheirLength)
{
    struct Case {
        const char* name;
        std::function<int(int*)> call;
        std::string parked;
    };
    // Having nothing to give is no error: the hidden conversation, the unknown message 9 and the
    // missing picture of 2002 return 0 and replace the marker with an empty text of length 0.
    const Case cases[] = {
        {"list",
         [](int* length) { return _GetConversations_01(length, "1001", "-1"); },
         R"([{"chat_type":0,"conversation_id":"1001_2001","conversation_name":"Zemto会员",)"
         R"("head_img":"http://img/2001.png","msg":{"content":"yo","msg_id":"2","recv_time":"11",)"
         R"("send_status":"0"},"to_user_id":"2001","top":"0","unread_num":"2"}])"
         "\n"},
        {"hidden", [](int* length) { return _GetConversations_01(length, "1001", "1001_2002"); }, ""},
        {"page",
         [](int* length) { return _GetMessages_01("1001_2001", "1", 10, length); },
         R"([{"cell_height":"","content":"hi","email_id":"","from_user_id":"2001",)"
         R"("head_image":"http://img/2001.png","msg_height":"","msg_id":"1","msg_type":"0","msg_width":"",)"
         R"("picture_type":"","recv_time":"10","send_status":"0","send_time":"","to_user_id":"1001",)"
         R"("voice_time":""}])"
         "\n"},
        {"message", [](int* length) { return _GetMessage_01("9", length); }, ""},
        {"head image", [](int* length) { return _GetHeadImage_01("2001", length); }, "http://img/2001.png"},
        {"no head image", [](int* length) { return _GetHeadImage_01("2002", length); }, ""},
        {"visible", [](int* length) { return _IsExistedConversation_01("1001_2001", length); }, ""},
        // Exactly `count` bytes: the closing brace is cut off, so no object.
        {"cut pin", [](int* length) { return _ConversationTop_01(R"({"conversation_id":"x","top":1}})", 30, length); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, or an expected empty text could be a leftover of the case
        // before.
        g_strJsonData = "previous";
        int length = -1;
        ASSERT_EQ(c.call(&length), 0);
        // Must stop the test on a mismatch, since fetch sizes its buffer by this value and -1
        // would become a huge size.
        ASSERT_EQ(length, static_cast<int>(c.parked.size()));
        EXPECT_EQ(fetch(length), c.parked);
    }
    // The cut pin returned 0, yet it must not have stored a row.
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_conversation_rel"), "0");
}

TEST_F(StoreExports, AbsentConversationAndFailuresLeaveTheResult)
{
    int length = 77;
    EXPECT_EQ(_IsExistedConversation_01("1001_2002", &length), 1); // hidden
    EXPECT_EQ(_IsExistedConversation_01("nobody", &length), 1);
    // A result of 1 writes neither length nor text, unlike the empty answers that come with 0.
    EXPECT_EQ(length, 77);
    EXPECT_EQ(g_strJsonData, "previous");

    // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
    // Message 1 is in the intact private file, and reading it still fails.
    g_publicDatabasePath = folder / "missing/public.db";
    EXPECT_EQ(_GetConversations_01(&length, "1001", "-1"), -200);
    EXPECT_EQ(_GetMessages_01("1001_2001", "0", 10, &length), -200);
    EXPECT_EQ(_GetMessage_01("1", &length), -200);
    EXPECT_EQ(_GetHeadImage_01("2001", &length), -200);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(g_strJsonData, "previous");
}

TEST_F(StoreExports, ChangesReachTheStore)
{
    const char pin[] = R"({"conversation_id":"1001_2001","top":2,"top_time":"5","user_id":"1001"})";
    int length = -1;
    ASSERT_EQ(_ConversationTop_01(pin, static_cast<int>(sizeof pin - 1), &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(t::query(privateDb, "select conversation_id, top from t_im_conversation_rel"), "1001_2001|2");
    // The pin call has an answer, though an empty one, so the marker goes back before the calls
    // that have none.
    g_strJsonData = "previous";

    EXPECT_EQ(_MessageReadStatus_01("1001_2001"), 0);
    EXPECT_EQ(_UpdateMessageSendStatus_01("2", "20", 1), 0);
    EXPECT_EQ(messages("id, read_status, send_status"), "1|1|0;20|1|1");
    // Blanks and a trailing comma in the id list are tolerated, and only message 1 goes.
    EXPECT_EQ(_DelMessages_01(" 1 ,"), 0);
    EXPECT_EQ(messages(), "20|1001_2001");
    EXPECT_EQ(_DelConversationMessages_01("1001_2001"), 0);
    EXPECT_EQ(messages(), "");
    // Deleting a conversation sets a flag: the row stays and its is_deleted turns from 0 to 1.
    EXPECT_EQ(_DeleteConversation_01("1001_2001"), 0);
    EXPECT_EQ(t::query(privateDb, "select is_deleted from t_im_conversation where id = '1001_2001'"), "1");
    EXPECT_EQ(g_strJsonData, "previous"); // none of these has an answer
}

} // namespace
