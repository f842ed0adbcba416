/*
 * Checks paging, single lookups, deletions and updates of stored messages against a seed whose ids
 * and receive times follow a simple rule, so the expected pages can be worked out by hand. Page
 * results are parsed and reduced to their message ids, while single messages are compared as exact
 * texts. Changes are read back from the private database with SQL. The failure tests break the
 * store on purpose, by a trigger, a missing folder or a dropped table, and expect -200 with
 * earlier results and rows intact.
 */
#include "database/DataBase.h"
#include "database/JsonRows.h"
#include "message/MessageQueries.h"

#include "StoreFixture.h"

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

// Conversation 1001_2001: text messages 101..140 received at 1001..1040,
// mails 215 and 235 and system messages 305 and 325 received beside the
// texts 115, 135, 105 and 125. Conversation 1001_2002 holds only a mail,
// with the id 101 once more.
std::string seed()
{
    std::string sql = "insert into t_im_message(id, conversation_id, to_user_id, from_user_id, msg_type, content,"
                      " recv_time, read_status, send_status) values";
    // Id, text and time run in step: i = 15 gives message 115 with the text m15, received at 1015.
    for (int i = 1; i <= 40; ++i)
        sql += " (" + std::to_string(100 + i) + ", '1001_2001', 1001, 2001, 0, 'm" + std::to_string(i) + "', " +
               std::to_string(1000 + i) + ", 0, 0),";
    // These rows share their receive times with texts, so their place in a page depends on the id
    // as well. The mail 215 ties with 115 at 1015, and the system message 325 with 125 at 1025.
    sql += " (215, '1001_2001', 1001, 2001, 3, 'mail', 1015, 0, 0), (235, '1001_2001', 1001, 2001, 3, 'mail', 1035, 0, 0),"
           " (305, '1001_2001', 1001, 2001, 8, '{}', 1005, 1, 0), (325, '1001_2001', 1001, 2001, 8, '{}', 1025, 1, 0),"
           " (101, '1001_2002', 1001, 2002, 3, 'mail only', 5, 0, 0)";
    return sql;
}

class MessageQueries : public t::StoreDatabases {
protected:
    void SetUp() override
    {
        StoreDatabases::SetUp();
        t::sql(privateDb, seed());
        t::sql(publicDb, "insert into t_head_image(id, head_image) values (2001, 'http://img/2001.png')");
    }
};

// The "msg_id"s of a result text, joined by ",".
std::string ids(const std::string& text)
{
    // A query without matches gives an empty text rather than "[]", and an empty text is not valid
    // JSON, so it must be caught before parsing.
    if (text.empty())
        return "";
    Json::Value value;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    // The returned text can never equal a list of ids, so a malformed result fails the comparison
    // and shows itself in the test output.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &error) || !value.isArray())
        return "not a JSON array: " + text;
    std::string joined;
    for (const Json::Value& message : value)
        joined += (joined.empty() ? "" : ",") + message["msg_id"].asString();
    return joined;
}

// Both ends are included: range(120, 111) gives the ten ids from 120 down to 111.
std::string range(int from, int down)
{
    std::string joined;
    for (int id = from; id >= down; --id)
        joined += (joined.empty() ? "" : ",") + std::to_string(id);
    return joined;
}

TEST_F(MessageQueries, PagesAreNewestFirstWithoutMails)
{
    struct Case {
        const char* conversationId;
        const char* offset;
        int pageSize;
        bool withSystem;
        std::string ids;
    };
    // The offset counts only messages the page may show. Without system messages, 20 skips 140 to
    // 121 and the page starts at 120. With them, 325 is among the 20 skipped, so the page starts
    // one later, at 121. An offset that is negative or not wholly a number counts as 0.
    const Case cases[] = {
        {"1001_2001", "20", 10, false, range(120, 111)},
        // System messages only when asked; the one at 1025 comes before the
        // text received with it (larger id).
        {"1001_2001", "14", 3, true, "126,325,125"},
        {"1001_2001", "20", 10, true, range(121, 112)},
        {"1001_2001", "0", 3, false, "140,139,138"},
        {"1001_2001", "abc", 3, false, "140,139,138"},
        {"1001_2001", "12abc", 3, false, "140,139,138"},
        {"1001_2001", "", 3, false, "140,139,138"},
        {"1001_2001", "-5", 3, false, "140,139,138"},
        {"1001_2001", "38", -1, false, "102,101"}, // negative size: no limit
        {"1001_2001", "9223372036854775807", 5, false, ""},
        {"1001_2001", "99999999999999999999", 2, false, "140,139"}, // out of range: not a number
        {"1001_2002", "0", 10, true, ""}, // only a mail
        {"nobody", "0", 10, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.conversationId) + " offset " + c.offset);
        std::string out = "previous";
        ASSERT_EQ(b::GetMessages_01(c.conversationId, c.offset, c.pageSize, out, false, c.withSystem), 0);
        EXPECT_EQ(ids(out), c.ids);
    }
}

TEST_F(MessageQueries, OldestFirstOnAGivenConnection)
{
    zemto::DB::CDataBase db(privateDb.c_str());
    // The connection is the test's own here, so the test also has to attach the public database,
    // which holds the head images.
    ASSERT_EQ(db.execSql("ATTACH DATABASE ? AS publicDb", {publicDb}), 0);
    Json::Value page;
    // Skipping 101 to 103 leaves 104 as the first of four. 105 and 305 were both received at 1005,
    // and in this direction the smaller id comes first.
    ASSERT_EQ(b::GetMessagesJson_mail(db, "1001_2001", 3, 4, false, page, true), 0);
    EXPECT_EQ(ids(b::JsonValueToString(page)), "104,105,305,106");
}

TEST_F(MessageQueries, OneMessageWhateverItsTypeAsAnExactText)
{
    // Zeros are stored here to tell them from nulls: a stored 0 must come out as "0", whereas the
    // untouched columns of message 101 come out as empty texts.
    t::sql(privateDb, "update t_im_message set email_id = 77, send_time = 990, voice_time = 0, picture_type = 0,"
                      " msg_height = 10, msg_width = 20, head_img_id = -1 where id = 215");
    struct Case {
        const char* id;
        const char* text;
    };
    // The id is compared as one whole value, so "215 or 1=1" matches no message and gives the
    // empty text, just like the unknown id 999.
    const Case cases[] = {
        {"215", R"([{"cell_height":"","content":"mail","email_id":"77","from_user_id":"2001",)"
                R"("head_image":"http://img/2001.png","msg_height":"10","msg_id":"215","msg_type":"3",)"
                R"("msg_width":"20","picture_type":"0","recv_time":"1015","send_status":"0","send_time":"990",)"
                R"("to_user_id":"1001","voice_time":"0"}])"
                "\n"},
        // Stored in two conversations: the first one stored.
        {"101", R"([{"cell_height":"","content":"m1","email_id":"","from_user_id":"2001",)"
                R"("head_image":"http://img/2001.png","msg_height":"","msg_id":"101","msg_type":"0",)"
                R"("msg_width":"","picture_type":"","recv_time":"1001","send_status":"0","send_time":"",)"
                R"("to_user_id":"1001","voice_time":""}])"
                "\n"},
        {"999", ""},
        {"215 or 1=1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string out = "previous";
        ASSERT_EQ(b::GetMessage_01(c.id, out), 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(MessageQueries, ListedMessagesGoAllTogether)
{
    struct Case {
        const char* list;
        const char* gone; // ids of 1001_2001 among 101..105 that are gone
    };
    // Blanks around an id are ignored and empty entries skipped. A repeated or unknown id does not
    // make the call fail: "102,102,999" removes 102 and returns 0.
    const Case cases[] = {
        {" 101 , ,103,, 105 ", "101,103,105"},
        {"", ""},
        {" , ", ""},
        {"102,102,999", "102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Each case needs the full seed again, and clearing the table first keeps rows left by the
        // previous case from mixing with it.
        t::sql(privateDb, "delete from t_im_message");
        t::sql(privateDb, seed());
        ASSERT_EQ(b::DelMessages_01(c.list), 0);
        std::string gone;
        for (int id = 101; id <= 105; ++id) {
            // The conversation is part of the condition because 1001_2002 holds a message 101 too,
            // which would otherwise be counted.
            if (t::query(privateDb, "select count(*) from t_im_message where id = " + std::to_string(id) +
                                        " and conversation_id = '1001_2001'") == "0")
                gone += (gone.empty() ? "" : ",") + std::to_string(id);
        }
        EXPECT_EQ(gone, c.gone);
    }
}

TEST_F(MessageQueries, AFailureInTheMiddleLeavesEveryListedMessage)
{
    // Only 103 refuses to go, so anything the same call deleted before reaching it has to come
    // back.
    t::sql(privateDb, "create trigger refuse before delete on t_im_message when old.id = 103"
                      " begin select raise(abort, 'no'); end");
    const std::string before = messages();
    zemto::DB::CDataBase db(privateDb.c_str());
    EXPECT_EQ(b::DelMessages(db, "101,102,103,104"), -200);
    EXPECT_EQ(messages(), before);
    // The connection is left without an open transaction.
    EXPECT_EQ(db.execSql("begin"), 0);
    // SQLite does not allow a begin inside an open transaction, so this pair succeeds only if the
    // failed call ended its own.
    EXPECT_EQ(db.execSql("commit"), 0);
}

TEST_F(MessageQueries, ConversationMessagesGoAndMembersStay)
{
    // The seed has no members, so one is added to show that deleting the messages leaves it in
    // place.
    t::sql(privateDb, "insert into t_im_conversation_members(conversation_id, user_id) values ('1001_2001', 1001)");
    ASSERT_EQ(b::DelConversationMessages_01("1001_2001"), 0);
    EXPECT_EQ(messages(), "101|1001_2002");
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_conversation_members"), "1");
}

TEST_F(MessageQueries, SendStatusAndSizeUpdates)
{
    // The id changes in every conversation that holds it.
    ASSERT_EQ(b::UpdateMessageSendStatus_01("101", "9101", 2), 0);
    EXPECT_EQ(t::query(privateDb, "select conversation_id, send_status from t_im_message where id = 9101"
                                  " order by conversation_id"),
              "1001_2001|2;1001_2002|2");
    // All columns are compared here, since an update for the unknown id 555 must return 0 without
    // touching any of them.
    const std::string before = messages("*");
    ASSERT_EQ(b::UpdateMessageSendStatus_01("555", "556", 1), 0);
    EXPECT_EQ(messages("*"), before);

    // The values are passed as width, height and cell height, in that order; three different
    // numbers would reveal a swap.
    ASSERT_EQ(b::UpdateMessageWAndH_01("102", "300", "200", "250"), 0);
    EXPECT_EQ(t::query(privateDb, "select msg_width, msg_height, cell_height from t_im_message where id = 102"),
              "300|200|250");
}

TEST_F(MessageQueries, FailuresLeaveTheResultUntouched)
{
    // SQLite can create a missing database file but not a missing folder, so this path is certain
    // to fail.
    g_publicDatabasePath = folder / "missing/public.db";
    std::string out = "previous";
    EXPECT_EQ(b::GetMessages_01("1001_2001", "0", 10, out, false, false), -200);
    EXPECT_EQ(b::GetMessage_01("101", out), -200);
    EXPECT_EQ(out, "previous");

    // The public path is restored first, so the failures that follow come from the dropped message
    // table alone.
    g_publicDatabasePath = publicDb;
    t::sql(privateDb, "drop table t_im_message");
    EXPECT_EQ(b::GetMessages_01("1001_2001", "0", 10, out, false, false), -200);
    EXPECT_EQ(b::DelMessages_01("1"), -200);
    EXPECT_EQ(b::DelConversationMessages_01("1001_2001"), -200);
    EXPECT_EQ(b::UpdateMessageSendStatus_01("1", "2", 0), -200);
    EXPECT_EQ(out, "previous");
}

} // namespace
