/*
 * Runs the operations that hide, delete, mark read, pin and rename a conversation against a seeded
 * store, then reads the tables back with plain SQL instead of trusting the return values alone.
 * Several checks compare one text of the whole store, so rows that had to stay as they were are
 * covered too. Failures come from SQLite triggers that abort one kind of statement, which shows
 * what the steps before it leave behind. Some operations work on a connection the test opens; the
 * others are given only ids or JSON text.
 */
#include "message/ConversationState.h"

#include "database/DataBase.h"
#include "database/Transaction.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

// Two conversations with members, messages and a notice-and-pin row each.
const char* const kSeed =
    "insert into t_im_conversation(id, chat_type, is_deleted) values ('1001_2001', 0, 0), ('5000', 1, 0);"
    "insert into t_im_conversation_members(conversation_id, user_id) values"
    " ('1001_2001', 1001), ('1001_2001', 2001), ('5000', 1001), ('5000', 3001);"
    "insert into t_im_message(id, conversation_id, msg_type, recv_time, read_status) values"
    " (1, '1001_2001', 0, 10, 0), (2, '1001_2001', 3, 11, 0), (3, '1001_2001', 0, 12, 1),"
    " (4, '5000', 0, 13, 0);"
    "insert into t_im_conversation_rel(conversation_id, user_id, notice, send_notice_time, top, top_time) values"
    " ('1001_2001', 2001, '公告', 't1', 0, NULL), ('5000', 3001, '群公告', 't2', 2, 'p2');";

// The seed puts rows of a second conversation, 5000, beside those of 1001_2001, so an operation
// that strays beyond the id it was given shows up in the comparison.
class ConversationState : public t::StoreDatabases {
protected:
    void SetUp() override
    {
        StoreDatabases::SetUp();
        t::sql(privateDb, kSeed);
    }

    // The text that comes back joins columns with "|" and rows with ";", and writes a null value
    // as NULL.
    std::string table(const std::string& sql) const { return t::query(privateDb, sql); }

    // Everything the operations touch, one text per table.
    std::string store() const
    {
        // Each query is ordered, so equal stores give equal texts. Messages appear only with id,
        // conversation and read status, while the notice-and-pin rows appear with all their
        // columns.
        return table("select id, is_deleted from t_im_conversation order by id") + "\n" +
               table("select conversation_id, user_id from t_im_conversation_members"
                     " order by conversation_id, user_id") +
               "\n" +
               table("select id, conversation_id, read_status from t_im_message order by id") + "\n" +
               table("select * from t_im_conversation_rel order by conversation_id");
    }
};

TEST_F(ConversationState, HidingKeepsEverythingAndTheTestSeesIt)
{
    // The existence test answers 0 for a visible conversation and 1 for a hidden or unknown one.
    // Its second argument is never written, which the last check of this test confirms.
    std::string unused = "untouched";
    EXPECT_EQ(b::IsExistedConversation_01("1001_2001", unused), 0);
    EXPECT_EQ(b::DeleteConversation_01("1001_2001"), 0);
    EXPECT_EQ(b::IsExistedConversation_01("1001_2001", unused), 1);
    EXPECT_EQ(table("select count(*) from t_im_message where conversation_id = '1001_2001'"), "3");
    EXPECT_EQ(table("select notice from t_im_conversation_rel where conversation_id = '1001_2001'"), "公告");

    // Reviving is the save path's work; the test follows the flag.
    t::sql(privateDb, "update t_im_conversation set is_deleted = 0 where id = '1001_2001'");
    EXPECT_EQ(b::IsExistedConversation_01("1001_2001", unused), 0);

    // Hiding an unknown id is no error: the call returns 0 and changes no row, so its result does
    // not tell whether there was anything to hide.
    const std::string before = store();
    EXPECT_EQ(b::DeleteConversation_01("nobody"), 0);
    EXPECT_EQ(b::IsExistedConversation_01("nobody", unused), 1);
    EXPECT_EQ(store(), before);
    EXPECT_EQ(unused, "untouched");
}

TEST_F(ConversationState, DeletingAConversationKeepsItsNoticeAndPin)
{
    zemto::DB::CDataBase db(privateDb.c_str());
    // Unlike hiding, this removes the member, message and conversation rows themselves. The row in
    // t_im_conversation_rel is the one thing left of 1001_2001.
    ASSERT_EQ(b::DeleteConversationJson(db, "1001_2001"), 0);
    EXPECT_EQ(store(), "5000|0\n"
                       "5000|1001;5000|3001\n"
                       "4|5000|0\n"
                       "1001_2001|2001|公告|t1|0|NULL;5000|3001|群公告|t2|2|p2");
}

TEST_F(ConversationState, DeletingStopsAtTheFirstFailingStatement)
{
    // An abort raised in a trigger undoes only the failing statement. The test opens no
    // transaction around the call, so the deletion of the members before it stays in effect.
    t::sql(privateDb, "create trigger refuse before delete on t_im_message begin select raise(abort, 'no'); end");
    zemto::DB::CDataBase db(privateDb.c_str());
    EXPECT_EQ(b::DeleteConversationJson(db, "1001_2001"), -200);
    // Members went before the failure; the conversation row was not reached.
    EXPECT_EQ(table("select count(*) from t_im_conversation_members where conversation_id = '1001_2001'"), "0");
    EXPECT_EQ(table("select count(*) from t_im_conversation where id = '1001_2001'"), "1");
}

TEST_F(ConversationState, MarkingReadTouchesOnlyThatConversation)
{
    // The second round finds the messages already read and must succeed with the same rows.
    // Message 2 is a mail and is marked like the texts; message 4 belongs to 5000 and stays
    // unread.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(b::MessageReadStatus_01("1001_2001"), 0);
        EXPECT_EQ(table("select id, read_status from t_im_message order by id"), "1|1;2|1;3|1;4|0");
    }
}

TEST_F(ConversationState, PinInsertsThenUpdatesKeepingTheNotice)
{
    struct Case {
        const char* pin;
        const char* conversationId;
        const char* row; // its notice-and-pin row afterwards
    };
    // The cases share one store and their order matters: the second updates the row that the first
    // inserted. 5000 has a row from the seed, so its first pin here is already an update and keeps
    // the owner 3001 although the pin names 1001.
    const Case cases[] = {
        // First pin: a new row without notice.
        {R"({"conversation_id":"5001","top":3,"top_time":"t9","user_id":"1001"})", "5001",
         "5001|1001|NULL|NULL|3|t9"},
        // Again with top 0 (as text): top and time change, owner and notice stay.
        {R"({"conversation_id":"5001","top":"0","top_time":"t10","user_id":"9"})", "5001",
         "5001|1001|NULL|NULL|0|t10"},
        {R"({"conversation_id":"5000","top":1,"top_time":"t11","user_id":"1001"})", "5000",
         "5000|3001|群公告|t2|1|t11"},
        // A top that is not a whole number unpins.
        {R"({"conversation_id":"5000","top":"high","top_time":"t12","user_id":"1001"})", "5000",
         "5000|3001|群公告|t2|0|t12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        std::string unused = "untouched";
        EXPECT_EQ(b::ConversationTop_01(c.pin, unused), 0);
        EXPECT_EQ(unused, "untouched");
        EXPECT_EQ(table("select * from t_im_conversation_rel where conversation_id = '" +
                        std::string(c.conversationId) + "'"),
                  c.row);
    }
}

TEST_F(ConversationState, APinThatIsNoObjectChangesNothing)
{
    const std::string before = store();
    // Empty text, other JSON types and cut-off JSON all give 0, so a caller cannot tell from the
    // result that nothing was pinned.
    for (const char* text : {"", "[1,2]", "\"5000\"", "3", "{\"conversation_id\":", "null"}) {
        SCOPED_TRACE(text);
        std::string unused;
        EXPECT_EQ(b::ConversationTop_01(text, unused), 0);
    }
    EXPECT_EQ(store(), before);
}

TEST_F(ConversationState, RenamingMovesMembersRowMessagesAndPin)
{
    ASSERT_EQ(b::UpdateConversationId_01("1001_2001", "1001_2009"), 0);
    EXPECT_EQ(store(), "1001_2009|0;5000|0\n"
                       "1001_2009|1001;1001_2009|2001;5000|1001;5000|3001\n"
                       "1|1001_2009|0;2|1001_2009|0;3|1001_2009|1;4|5000|0\n"
                       "1001_2009|2001|公告|t1|0|NULL;5000|3001|群公告|t2|2|p2");
}

TEST_F(ConversationState, AFailedRenameMovesNothing)
{
    // Each step of the rename fails once in turn; the ones before it are undone.
    const char* const refusals[] = {
        "create trigger refuse before update on t_im_conversation_members begin select raise(abort, 'no'); end",
        "create trigger refuse before update on t_im_conversation begin select raise(abort, 'no'); end",
        "create trigger refuse before update on t_im_message begin select raise(abort, 'no'); end",
        "create trigger refuse before update on t_im_conversation_rel begin select raise(abort, 'no'); end",
    };
    const std::string before = store();
    // 1001_2001 has rows in all four tables, so each trigger is sure to fire. It is dropped at the
    // end of the round, which leaves exactly one refusing step at a time.
    for (const char* refusal : refusals) {
        SCOPED_TRACE(refusal);
        t::sql(privateDb, refusal);
        EXPECT_EQ(b::UpdateConversationId_01("1001_2001", "1001_2009"), -200);
        EXPECT_EQ(store(), before);
        t::sql(privateDb, "drop trigger refuse");
    }
}

TEST_F(ConversationState, RenameStepsRollBackOnlyWhenAsked)
{
    // With message updates refused, the member step succeeds and the step after it fails, so there
    // is pending work in the transaction to keep or to discard.
    t::sql(privateDb, "create trigger refuse before update on t_im_message begin select raise(abort, 'no'); end");
    for (const bool rollback : {false, true}) {
        SCOPED_TRACE(rollback);
        zemto::DB::CDataBase db(privateDb.c_str());
        // Both steps run inside the transaction opened here. SQLite refuses a commit when no
        // transaction is open, so the result of the commit below tells whether the failing step
        // rolled back.
        ASSERT_EQ(db.execSql("begin"), 0);
        ASSERT_EQ(b::UpdateConversationIdForMember(db, "1001_2001", "x", rollback), 0);
        EXPECT_EQ(b::UpdateConversationId(db, "1001_2001", "x", rollback), -200);
        // Without a rollback the transaction is still open and can commit
        // what ran; with one there is nothing left to commit.
        EXPECT_EQ(db.execSql("commit") == 0, !rollback);
        // The round without a rollback has committed the id x, which is put back here so that the
        // next round starts with the old id. After a rollback these updates match no row.
        t::sql(privateDb, "update t_im_conversation_members set conversation_id = '1001_2001'"
                          " where conversation_id = 'x';"
                          "update t_im_conversation set id = '1001_2001' where id = 'x'");
    }
}

} // namespace
