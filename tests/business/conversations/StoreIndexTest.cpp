/*
 * Checks that the private database has its index on t_im_message, both in a new file and in one
 * that lacked it when it was opened again.
 */
#include "database/CreateDB.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace t = zemto::test;

namespace {

// Gives "name|column,column" for each index. Origin 'c' keeps those made by CREATE INDEX and drops
// those SQLite makes for constraints; seqno puts the columns in index order.
std::string messageIndexes(const std::string& file)
{
    return t::query(file, "select name, group_concat(column, ',') from (select il.name as name, ii.name as column"
                          " from pragma_index_list('t_im_message') as il, pragma_index_info(il.name) as ii"
                          " where il.origin = 'c' order by il.name, ii.seqno) group by name");
}

using StoreIndex = t::StoreDatabases;

TEST_F(StoreIndex, NewFilesGetTheMessageIndex)
{
    EXPECT_EQ(messageIndexes(privateDb), "idx_im_message_conversation_recv|conversation_id,recv_time");
}

TEST_F(StoreIndex, ExistingFilesGetItAtTheNextOpeningWithTheirRowsKept)
{
    // A file from before the index: the same tables, with a message.
    t::sql(privateDb, "drop index idx_im_message_conversation_recv;"
                      "insert into t_im_message(id, conversation_id, recv_time) values (1, '1001_2001', 5)");
    // Proves that the drop worked; otherwise the check after the reopening would pass without
    // anything being rebuilt.
    ASSERT_EQ(messageIndexes(privateDb), "");
    ASSERT_EQ(zemto::business::CreatePrivateDB_01(folder.path(), "1001", 0), 0);
    EXPECT_EQ(messageIndexes(privateDb), "idx_im_message_conversation_recv|conversation_id,recv_time");
    EXPECT_EQ(t::query(privateDb, "select id, conversation_id, recv_time from t_im_message"), "1|1001_2001|5");
    // The unique constraint is the one it was.
    EXPECT_EQ(t::query(privateDb, "select count(*) from pragma_index_list('t_im_message') where origin = 'u'"),
              "1");
}

} // namespace
