/*
 * Checks that conversations of a user who no longer has an employee row are removed from the
 * private database file. Each test builds a small store with raw SQL in a temporary folder, opens
 * it through CDataBase, calls the cleanup functions and reads the tables back by SQL.
 */
#include "database/DataBase.h"
#include "message/EmployeeCleanup.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

namespace t = zemto::test;
using namespace zemto::business;
using zemto::DB::CDataBase;

namespace {

// User 4 is in both conversations and user 5 only in '4_5', so user 4 offers two candidates and a
// call that removed more than one would show.
const char* const kStore =
    "create table t_im_conversation(id varchar(50) NOT NULL, name varchar(50));"
    "create table t_im_conversation_members(conversation_id varchar(50) NOT NULL, user_id bigint(20));"
    "create table t_im_message(id bigint(20) NOT NULL, conversation_id bigint(20));"
    "create table t_im_conversation_rel(conversation_id varchar(50) PRIMARY KEY NOT NULL);"
    "insert into t_im_conversation(id) values('4_5'), ('g1');"
    "insert into t_im_conversation_members values('4_5', 4), ('4_5', 5), ('g1', 4);"
    "insert into t_im_message values(1, '4_5'), (2, 'g1');"
    "insert into t_im_conversation_rel values('4_5');";

TEST(EmployeeCleanup, ARowThatIsNotDeletedCausesNoQuery)
{
    const t::TempFolder folder;
    const std::string file = folder / "private.db";
    t::sql(file, kStore); // no employee table: any query would fail
    CDataBase db(file.c_str());
    EXPECT_EQ(__ClearConversation(db, 4, 0, true), 0);
    // The same call with 1 as third argument does query, and fails on the missing table; that
    // proves the 0 above came without a query.
    EXPECT_EQ(__ClearConversation(db, 4, 1, true), -200);
}

TEST(EmployeeCleanup, OneConversationOfAUserWithoutEmploymentIsRemoved)
{
    const t::TempFolder folder;
    const std::string file = folder / "private.db";
    t::sql(file, std::string(kStore) + "create table t_qv_employee(id BIGINT(20), user_id BIGINT(20));"
                                       "insert into t_qv_employee values(1, 5)");
    CDataBase db(file.c_str());

    EXPECT_EQ(__ClearConversation(db, 5, 1, true), 0); // still employed
    EXPECT_EQ(t::query(file, "select id from t_im_conversation order by id"), "4_5;g1");

    EXPECT_EQ(__ClearConversation(db, 4, 1, true), 0);
    // The first conversation found goes with its members and messages; one per call.
    EXPECT_EQ(t::query(file, "select id from t_im_conversation"), "g1");
    EXPECT_EQ(t::query(file, "select conversation_id, user_id from t_im_conversation_members"), "g1|4");
    EXPECT_EQ(t::query(file, "select id from t_im_message"), "2");
    // The row of the removed conversation stays here: the cleanup does not touch this table.
    EXPECT_EQ(t::query(file, "select conversation_id from t_im_conversation_rel"), "4_5");

    // A user in no conversation is a success with nothing to delete.
    EXPECT_EQ(__DeleteConversationByUserId(db, 99, false), 0);
    t::sql(file, "drop table t_im_message");
    // User 4 is still a member of 'g1', so the call has work to do and meets the missing message
    // table.
    EXPECT_EQ(__DeleteConversationByUserId(db, 4, false), -200);
}

} // namespace
