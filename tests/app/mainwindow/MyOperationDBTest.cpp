// The mail-table access class as the main window uses it: it opens the
// signed-in user's private database whatever path it is given, and creates
// the mail-account table once.
#include "myOperationDB.h"

#include "../support/AppTestSupport.h"

#include "database/CreateDB.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

namespace t = zemto::test;

// Column names of `table` in the database at `path`, in order.
std::vector<std::string> columnsOf(const std::string& path, const std::string& table)
{
    // Stays empty if the open or the prepare fails, so a caller comparing it with a list of
    // expected columns sees a mismatch.
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    // Read-only mode without the create flag keeps this check from making the file it is meant to
    // inspect.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT name FROM pragma_table_info(?)";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        // Finalize comes before close, because SQLite refuses to close a connection with live
        // statements. It does nothing when stmt is still null after a failed prepare.
        sqlite3_finalize(stmt);
    }
    // Also needed after a failed open, which usually still allocates a handle.
    sqlite3_close(db);
    return names;
}

// Points the global database path into a temporary folder for the length of one test and puts the
// old value back afterwards, so tests in the same process don't affect one another.
class MailOperationDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_privateDatabasePath;
        g_privateDatabasePath = folder_ / "private.db";
    }
    void TearDown() override { g_privateDatabasePath = saved_; }

    t::TempFolder folder_;
    std::string saved_;
};

TEST_F(MailOperationDb, CreatesTheAccountTableInThePrivateDatabaseWhateverThePath)
{
    // The last path lies in a folder that should not exist, so opening it would fail if the
    // argument were used. All three passes share one private database: the first creates the
    // table, and the next two need CreatTable to return 0 when it is already there.
    for (const char* path : {"database/user.db", "", "/nonexistent/elsewhere.db"}) {
        {
            myOperationDB db(path);
            ASSERT_FALSE(db.openFailed()) << path;
            EXPECT_EQ(db.CreatTable(), 0) << path;
        }
        EXPECT_FALSE(t::exists("database/user.db"));
    }
    // Vector equality checks spelling, count and order, so renaming, adding or moving a column in
    // the schema means changing this list too.
    const std::vector<std::string> expected = {
        "ID",          "ACCOUNT",   "PASSWORD", "AliasName", "SendName",   "Protocol",      "ServerAddress",
        "ServerPort",  "ssl",       "SMTPAddress", "SMTPPort", "STRUCTURE", "SMTPssl",      "RECVTIMER",
        "STARTTLS",    "VERIFYSend", "AccountActive", "SortOder", "DescAesc"};
    EXPECT_EQ(columnsOf(g_privateDatabasePath, "account"), expected);
}

TEST_F(MailOperationDb, AnExistingTableAndItsRowsStay)
{
    {
        myOperationDB db("");
        ASSERT_EQ(db.CreatTable(), 0);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(g_privateDatabasePath.c_str(), &raw), SQLITE_OK);
    // ID is left out, so the value 1 expected below is assigned by the table itself.
    ASSERT_EQ(sqlite3_exec(raw,
                           "INSERT INTO account(ACCOUNT,PASSWORD,ServerAddress,ServerPort) "
                           "VALUES('a@example.com','x','imap.example.com','993')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    myOperationDB again("database/user.db");
    EXPECT_EQ(again.CreatTable(), 0);
    ASSERT_EQ(sqlite3_open(g_privateDatabasePath.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT ID, ACCOUNT FROM account", -1, &stmt, nullptr), SQLITE_OK);
    // A table dropped and created again would be empty, and this step would return SQLITE_DONE
    // instead of a row.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "a@example.com");
    // The text pointer from the column call is valid only until this point, so the comparison has
    // to come first.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST_F(MailOperationDb, AFolderThatIsMissingMeansTheOpenFailed)
{
    // SQLite can create a missing file but not a missing parent folder.
    g_privateDatabasePath = folder_ / "no-such-user/private.db";
    myOperationDB db("database/user.db");
    EXPECT_TRUE(db.openFailed());
    EXPECT_FALSE(t::exists(folder_ / "no-such-user"));
}

TEST_F(MailOperationDb, ACreateThatFailsReturnsMinusOneAndSaysSo)
{
    // A file that is not a database opens (SQLite reads lazily) but refuses
    // every statement.
    t::writeText(g_privateDatabasePath, std::string(4096, 'x'));
    myOperationDB db("database/user.db");
    ASSERT_FALSE(db.openFailed());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(db.CreatTable(), -1);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("\nERROR DB Create account Table Error!"), std::string::npos) << output;
    // The failed create must leave the 4096 bytes as they were, neither truncated nor replaced by
    // a new database.
    EXPECT_EQ(t::readText(g_privateDatabasePath), std::string(4096, 'x'));
}

TEST_F(MailOperationDb, TheOpenNamesThePathItUses)
{
    ::testing::internal::CaptureStdout();
    { myOperationDB db("database/user.db"); }
    const std::string output = ::testing::internal::GetCapturedStdout();
    // Exact equality also rules out any other output from opening or destroying the object,
    // including a trailing newline.
    EXPECT_EQ(output, "\nINFO g_privateDatabasePath:" + g_privateDatabasePath);
}

} // namespace
