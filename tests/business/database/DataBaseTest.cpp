/*
 * Exercises CDataBase on real SQLite files in a temporary folder: how rows are collected, how
 * bound values are checked against a text, how statements kept prepared behave on later runs, and
 * how transactions end. Most tests open a connection on the fixture's file, run SQL through
 * execSql and then read the file by its path with t::query, so that they judge what reached the
 * file and not what the writing connection believes. The transaction tests pair the connection
 * with a Transaction object, whose scope decides when a rollback happens, and use a file system
 * that refuses writes to make SQLite give up a transaction.
 */
#include "database/DataBase.h"
#include "database/Transaction.h"

#include "../support/DbTestSupport.h"
#include "../support/FullDiskVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>

using zemto::DB::CDataBase;
using zemto::DB::RowList;
using zemto::DB::SqlNull;
using zemto::DB::SqlParams;
namespace t = zemto::test;

namespace {

// googletest builds a new fixture for each test, so each starts with an empty folder and no
// tables. The connections are locals of the test bodies and are therefore destroyed before the
// folder is.
class DataBaseTest : public ::testing::Test {
protected:
    t::TempFolder folder;
    // Initialised from folder, so it has to be declared after it.
    std::string file = folder / "test.db";
};

TEST_F(DataBaseTest, QueryWithoutRowsEmptiesAnEarlierRowList)
{
    CDataBase db(file.c_str());
    RowList rows;
    // Two rows go in first: with an empty list the last check would pass even if execSql had never
    // touched it.
    ASSERT_EQ(db.execSql("select 1 as a union all select 2", rows), 0);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(db.execSql("create table t(x); select x from t", rows), 0);
    EXPECT_TRUE(rows.empty());
}

TEST_F(DataBaseTest, NullBecomesTheMarkerAndEmptyTextStaysEmpty)
{
    CDataBase db(file.c_str());
    RowList rows;
    ASSERT_EQ(db.execSql("select NULL as n, '' as e, 42 as i, 1.5 as r", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    // The marker is spelled out here instead of taken from nullStr, so that a change of its text
    // shows.
    EXPECT_EQ((*rows[0])["n"], "001cb8ed56694183c520ca087b5940e2");
    EXPECT_TRUE(zemto::DB::isNull((*rows[0])["n"]));
    EXPECT_EQ((*rows[0])["e"], "");
    EXPECT_EQ((*rows[0])["i"], "42");
    EXPECT_EQ((*rows[0])["r"], "1.5");
}

TEST_F(DataBaseTest, RepeatedResultNameKeepsTheLeftmostColumn)
{
    CDataBase db(file.c_str());
    RowList rows;
    ASSERT_EQ(db.execSql("select 'left' as id, 'right' as id", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    // Two columns, one entry: the second id neither adds a member nor overwrites the first.
    EXPECT_EQ(rows[0]->size(), 1u);
    EXPECT_EQ((*rows[0])["id"], "left");
}

TEST_F(DataBaseTest, RowsOfEveryStatementOfATextAreCollectedInOrder)
{
    CDataBase db(file.c_str());
    RowList rows;
    ASSERT_EQ(db.execSql("select 'a' as v; select 'b' as v;", rows), 0);
    // The list is emptied once per call and not once per statement, or only 'b' would be left.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ((*rows[0])["v"], "a");
    EXPECT_EQ((*rows[1])["v"], "b");
}

TEST_F(DataBaseTest, AFailingStatementEndsTheTextAndEarlierOnesStay)
{
    CDataBase db(file.c_str());
    RowList rows;
    // No transaction is open, so each statement commits by itself: the 1 is stored by the time the
    // fourth statement fails on the missing table. The fifth never runs, otherwise the file would
    // hold 1 and 3.
    const int rc = db.execSql("create table t(x); insert into t values(1); select 7 as seen;"
                              "insert into missing values(2); insert into t values(3)",
                              rows);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(t::query(file, "select x from t"), "1");
    ASSERT_EQ(rows.size(), 1u); // rows before the failure stay
    EXPECT_FALSE(db.lastError().empty());
}

TEST_F(DataBaseTest, AFileInAMissingFolderFailsWithoutThrowing)
{
    // SQLite creates a missing file but not a missing folder, so the open fails. The constructor
    // has no way to return that; each later execSql has to report it.
    CDataBase db((folder / "missing/test.db").c_str());
    RowList rows;
    EXPECT_NE(db.execSql("select 1", rows), 0);
    EXPECT_NE(db.execSql("create table t(x)"), 0);
}

TEST_F(DataBaseTest, BoundValuesRoundTripAndNeverBecomeSql)
{
    CDataBase db(file.c_str());
    ASSERT_EQ(db.execSql("create table t(a, b, c)"), 0);
    // Pasted between quotes, this text would end the literal and drop the table; bound, it is
    // stored character by character.
    const std::string hostile = "x'); drop table t; --";
    ASSERT_EQ(db.execSql("insert into t values(?, ?, ?)", SqlParams{hostile, int64_t{INT64_MIN}, SqlNull{}}), 0);
    // The two int64_t limits would not both survive a detour through double, whose 53 bits of
    // precision round INT64_MAX up to 2^63.
    ASSERT_EQ(db.execSql("insert into t values(?, ?, ?)", SqlParams{std::string("中文"), int64_t{INT64_MAX}, std::string()}), 0);
    // t::query puts | between columns and ; between rows, and prints a NULL as NULL. That is how
    // the last field tells the SqlNull of the first row from the empty text of the second.
    EXPECT_EQ(t::query(file, "select a, b, typeof(b), c from t"),
              hostile + "|-9223372036854775808|integer|NULL;中文|9223372036854775807|integer|");
}

TEST_F(DataBaseTest, ATextWithBoundValuesMustHoldOneStatementOfMatchingParameters)
{
    CDataBase db(file.c_str());
    ASSERT_EQ(db.execSql("create table t(a)"), 0);
    struct Case {
        const char* sql;
        SqlParams params;
    };
    const Case cases[] = {
        {"insert into t values(?); drop table t", {int64_t{1}}},  // second statement
        {"insert into t values(?); insert into t values(?)", {int64_t{1}}},
        {"insert into t values(?, ?)", {int64_t{1}}},              // too few values
        {"insert into t values(?)", {int64_t{1}, int64_t{2}}},     // too many values
        {"insert into t values(?)", {}},                           // a parameter left unbound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_NE(db.execSql(c.sql, c.params), 0);
    }
    // The count of 0 shows that a refused text has not run in part either: the first two cases
    // begin with an insert that has its one value and could run alone.
    EXPECT_EQ(t::query(file, "select count(*) from t"), "0");
    // Only blanks and a semicolon follow the insert, which make no second statement, so the text
    // still counts as a single one.
    EXPECT_EQ(db.execSql("insert into t values(?);  ;", SqlParams{int64_t{5}}), 0); // empty tail is fine
    EXPECT_EQ(t::query(file, "select a from t"), "5");
}

// Single statements are kept prepared per connection; each run must still
// behave as if the text had been prepared afresh.
TEST_F(DataBaseTest, AKeptStatementRunsAgainWithNewValues)
{
    CDataBase db(file.c_str());
    ASSERT_EQ(db.execSql("create table t(k primary key, v)"), 0);
    const char* const insert = "insert into t values(?, ?)";
    ASSERT_EQ(db.execSql(insert, SqlParams{int64_t{1}, std::string("one")}), 0);
    // A failure leaves the statement usable.
    EXPECT_NE(db.execSql(insert, SqlParams{int64_t{1}, std::string("again")}), 0);
    // The run above failed on the primary key, this one has a value too few. Neither may leave a
    // binding or a half-run statement behind, since the next run of the same text has to store key
    // 2 with a NULL.
    EXPECT_NE(db.execSql(insert, SqlParams{int64_t{2}}), 0);
    ASSERT_EQ(db.execSql(insert, SqlParams{int64_t{2}, SqlNull{}}), 0);

    RowList rows;
    const char* const select = "select v from t where k = ?";
    // Keys 1, 2 and 3 go through one text and one list and give a text, a NULL and no row. A
    // binding or a row left from the run before would show at the next step.
    ASSERT_EQ(db.execSql(select, rows, SqlParams{int64_t{1}}), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ((*rows[0])["v"], "one");
    ASSERT_EQ(db.execSql(select, rows, SqlParams{int64_t{2}}), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(zemto::DB::isNull((*rows[0])["v"]));
    ASSERT_EQ(db.execSql(select, rows, SqlParams{int64_t{3}}), 0);
    EXPECT_TRUE(rows.empty());
}

TEST_F(DataBaseTest, AKeptStatementHoldsNoLockBetweenRuns)
{
    CDataBase reader(file.c_str());
    CDataBase writer(file.c_str());
    ASSERT_EQ(writer.execSql("create table t(x); insert into t values(1), (2)"), 0);
    RowList rows;
    // Stopped after its first row, a statement would keep its read lock
    // and the writer's commit would fail as busy.
    ASSERT_EQ(reader.execSql("select x from t", rows), 0);
    ASSERT_EQ(rows.size(), 2u);
    // begin, insert and commit are separate calls, so that the commit has its own return value in
    // which a read lock left by the reader would show.
    ASSERT_EQ(writer.execSql("begin"), 0);
    ASSERT_EQ(writer.execSql("insert into t values(3)"), 0);
    EXPECT_EQ(writer.execSql("commit"), 0);
    // The reader's kept statement has to start a new read: it finds three rows, not the two of its
    // first run.
    ASSERT_EQ(reader.execSql("select x from t", rows), 0);
    EXPECT_EQ(rows.size(), 3u);
}

TEST_F(DataBaseTest, AKeptStatementFollowsSchemaChanges)
{
    CDataBase db(file.c_str());
    ASSERT_EQ(db.execSql("create table t(a); insert into t values('first')"), 0);
    RowList rows;
    // SQLite expands the * when it prepares the statement, so the one kept from this run knows
    // column a only.
    ASSERT_EQ(db.execSql("select * from t", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->size(), 1u);
    ASSERT_EQ(db.execSql("drop table t"), 0);
    ASSERT_EQ(db.execSql("create table t(a, b); insert into t values('second', 'b')"), 0);
    // The text is the same as before but the table now has two columns, so the kept statement must
    // be prepared anew to deliver b as well.
    ASSERT_EQ(db.execSql("select * from t", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ((*rows[0])["a"], "second");
    EXPECT_EQ((*rows[0])["b"], "b");
    ASSERT_EQ(db.execSql("drop table t"), 0);
    // With the table gone the text can no longer be prepared. That has to be an error, not an
    // empty result.
    EXPECT_NE(db.execSql("select * from t", rows), 0);
}

TEST_F(DataBaseTest, EveryStatementOfATextRunsEachTime)
{
    CDataBase db(file.c_str());
    ASSERT_EQ(db.execSql("create table t(x)"), 0);
    // SQLite prepares one statement at a time. If this text were kept by its first statement
    // alone, the second run would skip the insert of 2 and the table would hold 1,2,1.
    const char* const two = "insert into t values(1); insert into t values(2)";
    ASSERT_EQ(db.execSql(two), 0);
    ASSERT_EQ(db.execSql(two), 0);
    EXPECT_EQ(t::query(file, "select group_concat(x) from t"), "1,2,1,2");
}

TEST_F(DataBaseTest, ManyDifferentTextsStayCorrect)
{
    // More texts than a connection keeps, run twice over, so that kept,
    // dropped and newly prepared statements all serve.
    CDataBase db(file.c_str());
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 200; ++n) {
            RowList rows;
            const std::string sql = "select " + std::to_string(n) + " as v, ? as w";
            // The bound value is the number of the round, so a binding left over from round 0
            // would show as w = 0 in round 1.
            ASSERT_EQ(db.execSql(sql.c_str(), rows, SqlParams{int64_t{round}}), 0) << sql;
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ((*rows[0])["v"], std::to_string(n));
            EXPECT_EQ((*rows[0])["w"], std::to_string(round));
        }
    }
    // Every kept statement is finalised first, or the connection would not close.
    EXPECT_EQ(db.closeDatbase(), SQLITE_OK);
    // A closed object answers with an error code; it does not open the file again.
    EXPECT_NE(db.execSql("select 1"), 0);
}

TEST(DataBaseStatus, SqliteCodesMapToTheDatabaseError)
{
    // Success stays 0 and each other code listed, -1 included, becomes -200. After the mapping a
    // busy database (5) can no longer be told from a violated constraint (19).
    const std::pair<int, int> cases[] = {{0, 0}, {1, -200}, {5, -200}, {19, -200}, {-1, -200}};
    for (const auto& [code, status] : cases)
        EXPECT_EQ(zemto::business::MappingDatabaseReturnValue(code), status) << code;
}

TEST_F(DataBaseTest, AttachBindsTheFileAndTheSchemaName)
{
    // The apostrophe would end a quoted file name early if the attach statement were put together
    // as text.
    const std::string other = folder / "other's.db";
    t::sql(other, "create table p(v); insert into p values('attached')");
    sqlite3* db = nullptr;
    ASSERT_EQ(zemto::DB::CreateDBConnect(file, db, other, "publicDb"), SQLITE_OK);
    ASSERT_NE(db, nullptr);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select v from publicDb.p", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "attached");
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open, so the statement
    // goes first.
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // sqlite3_open usually hands out a handle even when it fails. CreateDBConnect has to leave
    // null instead, so the caller has nothing to close.
    sqlite3* missing = nullptr;
    EXPECT_NE(zemto::DB::CreateDBConnect(folder / "no/such.db", missing, "", ""), SQLITE_OK);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(DataBaseTest, ATransactionRollsBackUnlessCommitted)
{
    CDataBase db(file.c_str());
    ASSERT_EQ(db.execSql("create table t(x)"), 0);
    {
        // The block ends without a commit, so the destructor takes the insert back although the
        // insert itself succeeded.
        zemto::DB::Transaction transaction(db);
        ASSERT_EQ(transaction.beginResult(), 0);
        ASSERT_EQ(db.execSql("insert into t values(1)"), 0);
    }
    EXPECT_EQ(t::query(file, "select count(*) from t"), "0");
    {
        // SQLite does not nest begin, so a second transaction on this connection depends on the
        // first one being over.
        zemto::DB::Transaction transaction(db);
        ASSERT_EQ(db.execSql("insert into t values(2)"), 0);
        EXPECT_EQ(transaction.commit(), 0);
    }
    EXPECT_EQ(t::query(file, "select x from t"), "2");
}

// Ways in which SQLite ends the open transaction by itself when a statement
// fails: the writes before the failure are gone, and the connection is back
// in autocommit. Each case reaches its own fault: only the first has the
// trigger, and the disk cases insert more than a cache of ten pages holds, so
// that pages must go to the file, which may not grow.
struct LostTransactionCase {
    const char* name;
    // Runs before the transaction begins; the failing statement then runs inside it.
    const char* setup;
    const char* failing;
    int diskFault; // what a refused write returns; 0: the disk has room
    int code;      // what the failing statement reports
};

TEST_F(DataBaseTest, ATransactionThatSqliteEndedIsLostUntilItIsRolledBack)
{
    // SQLite binds a connection to its file system layer when it opens the file, so the layer that
    // can refuse writes is installed before the first connection exists.
    t::FullDisk::install();
    const LostTransactionCase cases[] = {
        {"a trigger that rolls back",
         "create trigger lose before insert on t when new.x = 'lose'"
         " begin select raise(rollback, 'lost'); end",
         "insert into t values('lose')", 0, SQLITE_CONSTRAINT},
        {"a full disk", "pragma cache_size = 10", "insert into t values(zeroblob(200000))", SQLITE_FULL, SQLITE_FULL},
        // The connection reports primary codes: the write's SQLITE_IOERR_WRITE comes back as SQLITE_IOERR.
        {"an I/O error", "pragma cache_size = 10", "insert into t values(zeroblob(200000))", SQLITE_IOERR_WRITE,
         SQLITE_IOERR},
    };
    int n = 0;
    for (const LostTransactionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A trigger is stored in the database file, so a shared file would carry it into the disk
        // cases.
        const std::string path = folder / ("lost" + std::to_string(++n) + ".db");
        CDataBase db(path.c_str());
        ASSERT_EQ(db.execSql("create table t(x); insert into t values('before')"), 0);
        ASSERT_EQ(db.execSql(c.setup), 0);
        {
            zemto::DB::Transaction transaction(db);
            ASSERT_EQ(transaction.beginResult(), 0);
            ASSERT_EQ(db.execSql("insert into t values('inside')"), 0);
            // The limit is set only after the begin and the first insert, which must succeed, so
            // that the refusal hits the failing statement.
            if (c.diskFault != 0)
                t::FullDisk::limit(0, c.diskFault);
            const int failed = db.execSql(c.failing);
            const int refused = t::FullDisk::refused();
            // Lifted at once, before the ASSERT_TRUE below can leave the test: the limit does not
            // belong to the connection and would stay in force for whatever runs next.
            t::FullDisk::lift();
            EXPECT_EQ(failed, c.code);
            if (c.diskFault != 0) {
                EXPECT_GT(refused, 0) << "the file system refused no write";
            }
            ASSERT_TRUE(db.transactionLost());
            // Nothing after the failure runs on its own: not a row, not a
            // savepoint's rollback, not the commit.
            EXPECT_EQ(db.execSql("insert into t values('after')"), failed);
            // Going back to a savepoint is not the full rollback that ends the state, so the
            // connection still counts as lost afterwards.
            EXPECT_NE(db.execSql("rollback to nothing"), 0);
            EXPECT_TRUE(db.transactionLost());
            // The commit must fail, or the caller would take 'inside' for stored. The rollback
            // follows when the block ends.
            EXPECT_NE(transaction.commit(), 0);
        }
        EXPECT_FALSE(db.transactionLost()) << "the transaction object's rollback ends the state";
        EXPECT_EQ(t::query(path, "select group_concat(x) from t"), "before");
        EXPECT_EQ(db.execSql("insert into t values('later')"), 0);
        EXPECT_EQ(t::query(path, "select group_concat(x) from t"), "before,later");
    }
}

TEST_F(DataBaseTest, AFailedStatementThatLeavesTheTransactionOpenLosesNothing)
{
    CDataBase db(file.c_str());
    ASSERT_EQ(db.execSql("create table t(x unique)"), 0);
    {
        zemto::DB::Transaction transaction(db);
        ASSERT_EQ(db.execSql("insert into t values(1)"), 0);
        // A plain unique violation undoes its own statement only. It reports the same primary
        // code, SQLITE_CONSTRAINT, as the trigger case above, so the code alone does not tell
        // whether the transaction is lost.
        EXPECT_NE(db.execSql("insert into t values(1)"), 0);
        EXPECT_FALSE(db.transactionLost());
        EXPECT_EQ(db.execSql("insert into t values(2)"), 0);
        EXPECT_EQ(transaction.commit(), 0);
    }
    EXPECT_EQ(t::query(file, "select group_concat(x) from t"), "1,2");
}

} // namespace
