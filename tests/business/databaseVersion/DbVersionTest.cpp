/*
 * Exercises how the database layer stamps SQLite files with a version number and migrates older
 * ones. Tests build a file with raw SQL, run the migration entry points, and read the schema, rows
 * and user_version back by file path. The entry points take little more than a terminal type, so
 * the rest of their input is shared global state: the configured version strings and the database
 * paths, which the fixture sets before each test. A test that needs another version or path
 * therefore overwrites the global before it makes the call.
 */
#include "common/Globals.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "databaseVersion/DbVersion.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace t = zemto::test;
using namespace zemto::business;

namespace {

// Wall-clock milliseconds since the epoch, the unit in which the migration writes conversation
// times. Two readings taken around a migration bracket the stored value; a monotonic clock could
// not be compared with it.
long long nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A private file as an older client left it: the company table without
// tax_number and review_status, and version rows for the synchronisation.
void makeOldPrivateFile(const std::string& file, bool withEmployees = true)
{
    // The version rows start at 50, 60 and 70 so that a reset shows: a rebuild must set the first
    // two to 0 and leave the third at 70.
    t::sql(file, "create table t_qv_company(id BIGINT(20) PRIMARY KEY NOT NULL, user_id BIGINT(20) NOT NULL,"
                 " company_name VARCHAR(50) NOT NULL, company_domain VARCHAR(50), trade_type_id INT(11),"
                 " province_id INT(11), city_id INT(11), area_id INT(11), create_time DATETIME,"
                 " data_version BIGINT(20));"
                 "insert into t_qv_company(id, user_id, company_name) values(1, 10, 'old co');"
                 "create table t_options(id integer primary key not NULL, key vchar(50), value vchar(50));"
                 "insert into t_options values(1, 'qv_company_version', '50'),"
                 " (4, 'qv_employee_version', '60'), (7, 'instances_version', '70');");
    // Leaving this table out makes the company rebuild fail, which the rollback test relies on.
    if (withEmployees)
        t::sql(file, "create table t_qv_employee(id BIGINT(20) PRIMARY KEY NOT NULL, user_id BIGINT(20) NOT NULL,"
                     " name VARCHAR(50));"
                     "insert into t_qv_employee values(5, 10, 'someone');");
}

// Two rows have auto-login on and one has it off, so a test can see which passwords a migration
// clears. The version passed in matters: a file at 0 gets its passwords cleared, a file at 3 keeps
// them.
void makeSavedLogins(const std::string& file, int version)
{
    t::sql(file, "create table t_qv_login_infos(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, user_id int(20),"
                 " name varchar(50), phone varchar(20), password varchar(50), is_auto_login int(2) DEFAULT '0');"
                 "insert into t_qv_login_infos(user_id, password, is_auto_login) values"
                 " (101, 'pw1', 1), (102, 'pw2', 1), (103, 'pw3', 0);"
                 "PRAGMA user_version = " + std::to_string(version));
}

// The message-store tables as they were at private version 3.
void makeVersion3Conversations(const std::string& file, bool brokenMembers = false)
{
    t::sql(file, "create table t_im_conversation(id varchar(50) NOT NULL, name varchar(50), chat_type TINYINT(4),"
                 " user_id bigint(20), nickname varchar(20), is_deleted int(1), CONSTRAINT const_im_conver UNIQUE(id));"
                 "insert into t_im_conversation values('1_2', 'chat', 0, 1, 'nick', 0), ('g9', 'group', 1, 1, NULL, 1);"
                 + std::string(brokenMembers
                                   ? "create table t_im_conversation_members(conversation_id varchar(50) NOT NULL,"
                                     " user_id bigint(20));"
                                     "insert into t_im_conversation_members values('1_2', 1);"
                                   : "create table t_im_conversation_members(conversation_id varchar(50) NOT NULL,"
                                     " user_id bigint(20), nickname varchar(50));"
                                     "insert into t_im_conversation_members values('1_2', 1, 'a'), ('1_2', 2, 'b');")
                 + "PRAGMA user_version = 3");
}

// GoogleTest builds a new fixture object for each test, so every test gets its own folder and
// freshly set globals.
class DbVersionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Four different numbers, so a stamp taken from the wrong setting gives a wrong version
        // instead of passing by chance.
        auto& config = zemto::business::config;
        config.clientPriDatabaseVersionNo = "2";
        config.clientPubDatabaseVersionNo = "3";
        config.appPriDatabaseVersionNo = "4";
        config.appPubDatabaseVersionNo = "5";
        // __UpdateDbVersion receives no path and finds its files through these globals. The files
        // do not exist yet; a test creates the ones it needs.
        g_privateDatabasePath = folder / "private.db";
        g_passwordDatabasePath = folder / "publicPwd.db";
    }

    // Includes the CREATE text of each table, so comparing two results also reveals a changed
    // column, not just a missing or added table. The query helper joins columns with '|' and rows
    // with ';'.
    std::string tablesOf(const std::string& file)
    {
        return t::query(file, "select name, sql from sqlite_master where type = 'table' order by name");
    }

    t::TempFolder folder;
};

TEST_F(DbVersionTest, TheStampFollowsTheTerminalTypeAndTheFile)
{
    // In the third argument of UpdateDbVersion, 1 selects the private version and 0 the public
    // one.
    struct Case {
        short type;
        int which;
        int version; // what the file carries afterwards
    };
    // Types 0 and 4 take the client versions and types 1 and 2 the app versions: {4, 0, 3} is the
    // client public "3", {2, 1, 4} the app private "4". Another type, or a file selector such as
    // 2, leaves the file at 0 and still counts as success.
    const Case cases[] = {
        {0, 1, 2}, {0, 0, 3}, {4, 1, 2}, {4, 0, 3}, {1, 1, 4}, {1, 0, 5},
        {2, 1, 4}, {2, 0, 5}, {3, 1, 0}, {-1, 0, 0}, {0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.which));
        // Each case has its own file, because a new SQLite file reports version 0 and so an
        // expected 0 proves that nothing was stamped.
        const std::string file = folder / ("stamp" + std::to_string(c.type) + std::to_string(c.which) + ".db");
        zemto::DB::CDataBase db(file.c_str());
        EXPECT_EQ(UpdateDbVersion(db, c.type, c.which), 0);
        EXPECT_EQ(t::userVersion(file), c.version);
    }
}

TEST_F(DbVersionTest, AConfiguredVersionThatIsNotAWholeNumberIsRefused)
{
    const std::string file = folder / "stamp.db";
    // Starting from 7 separates a refusal, which keeps 7, from a failed conversion written as 0.
    t::sql(file, "create table t(x); PRAGMA user_version = 7");
    for (const char* text : {"", "abc", "2; DROP TABLE t", "-1", "2147483648", "1.5", "0x10", "+2"}) {
        SCOPED_TRACE(text);
        zemto::business::config.appPriDatabaseVersionNo = text;
        zemto::DB::CDataBase db(file.c_str());
        EXPECT_EQ(UpdateDbVersion(db, 1, 1), -200);
        EXPECT_EQ(t::userVersion(file), 7);
    }
    EXPECT_EQ(t::query(file, "select count(*) from sqlite_master where name = 't'"), "1");

    // The same refusal must also come out of the entry point that runs at login, here for the
    // client setting.
    zemto::business::config.clientPriDatabaseVersionNo = "one";
    EXPECT_EQ(__UpdateDbVersion(0), -200);
}

TEST_F(DbVersionTest, TheStoredVersionIsReadBack)
{
    const std::string file = folder / "read.db";
    {
        // The inner scope closes this connection before the version is changed, so the later read
        // goes through a new one.
        zemto::DB::CDataBase db(file.c_str());
        EXPECT_EQ(__GetDatabaseVersion(db, false), 0);
    }
    t::sql(file, "PRAGMA user_version = 12");
    zemto::DB::CDataBase db(file.c_str());
    EXPECT_EQ(__GetDatabaseVersion(db, false), 12);

    // SQLite creates a missing file but not a missing folder, so this open fails. The result must
    // be -200, since 0 would look like an unstamped database.
    zemto::DB::CDataBase missing((folder / "none/x.db").c_str());
    EXPECT_EQ(__GetDatabaseVersion(missing, true), -200);
}

TEST_F(DbVersionTest, AConfiguredPrivateVersionOfTwoOrMoreMigratesNothing)
{
    // The file itself is old and unversioned, yet nothing may change: for terminal type 0 the
    // configured version decides, not the one stored in the file. The file is not stamped either.
    makeOldPrivateFile(g_privateDatabasePath);
    makeSavedLogins(g_passwordDatabasePath, 0);
    const std::string before = tablesOf(g_privateDatabasePath);

    EXPECT_EQ(__UpdateDbVersion(0), 0);
    EXPECT_EQ(tablesOf(g_privateDatabasePath), before);
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 0);
    EXPECT_EQ(t::query(g_passwordDatabasePath, "select password from t_qv_login_infos"), "pw1;pw2;pw3");
}

TEST_F(DbVersionTest, AConfiguredPrivateVersionOfOneRebuildsTheCompanyMirrorAtEveryLogin)
{
    // The configuration stays at "1" for the whole test, so the second call rebuilds again
    // although the first has already stamped the file with 2.
    zemto::business::config.clientPriDatabaseVersionNo = "1";
    makeOldPrivateFile(g_privateDatabasePath);
    makeSavedLogins(g_passwordDatabasePath, 0);

    ASSERT_EQ(__UpdateDbVersion(0), 0);
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 2);
    // The rows are dropped together with their version numbers, which go back to 0 below. A kept
    // 50 would claim data that is no longer there.
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_qv_company"), "0");
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_qv_employee"), "0");
    // Dropping the employee table dropped its index; the rebuild restores it.
    EXPECT_EQ(t::query(g_privateDatabasePath,
                       "select tbl_name from sqlite_master where name = 'i_qv_employee_department'"),
              "t_qv_employee");
    // SQLite reports a column's type as it was declared, so the odd spelling DATATIME is exactly
    // what the rebuilt table contains, where the old one had DATETIME.
    EXPECT_EQ(t::query(g_privateDatabasePath,
                       "select type from pragma_table_xinfo('t_qv_company') where name in"
                       " ('tax_number', 'review_status', 'create_time') order by cid"),
              "VARCHAR(50);INT(2);DATATIME");
    EXPECT_EQ(t::query(g_privateDatabasePath, "select key, value from t_options order by id"),
              "qv_company_version|0;qv_employee_version|0;instances_version|70");
    // Only the remembered passwords of auto-login rows are cleared, once.
    EXPECT_EQ(t::query(g_passwordDatabasePath, "select id, password from t_qv_login_infos"), "1|;2|;3|pw3");
    // This stamp is what makes the clearing happen once: the second call finds 1 instead of 0 and
    // leaves the passwords alone.
    EXPECT_EQ(t::userVersion(g_passwordDatabasePath), 1);

    // The insert succeeds only if the rebuild added tax_number. The new row and the new password
    // then show the difference between the two steps: the row is wiped by the next call, the
    // password survives it.
    t::sql(g_privateDatabasePath, "insert into t_qv_company(id, user_id, tax_number, company_name) values(2, 1, 't', 'new')");
    t::sql(g_passwordDatabasePath, "update t_qv_login_infos set password = 'again' where id = 1");
    ASSERT_EQ(__UpdateDbVersion(0), 0);
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_qv_company"), "0");
    EXPECT_EQ(t::query(g_passwordDatabasePath, "select password from t_qv_login_infos where id = 1"), "again");
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 2);
}

TEST_F(DbVersionTest, AVersionedSavedLoginFileKeepsItsPasswords)
{
    zemto::business::config.clientPriDatabaseVersionNo = "1";
    makeOldPrivateFile(g_privateDatabasePath);
    // Any version other than 0 tested here keeps the passwords, but the stamp still becomes 1,
    // even though the file was at 3.
    makeSavedLogins(g_passwordDatabasePath, 3);

    ASSERT_EQ(__UpdateDbVersion(0), 0);
    EXPECT_EQ(t::query(g_passwordDatabasePath, "select password from t_qv_login_infos"), "pw1;pw2;pw3");
    EXPECT_EQ(t::userVersion(g_passwordDatabasePath), 1);
}

TEST_F(DbVersionTest, AFailedRebuildIsRolledBackAndReported)
{
    zemto::business::config.clientPriDatabaseVersionNo = "1";
    makeOldPrivateFile(g_privateDatabasePath, false); // no employee table: the rebuild fails half-way
    makeSavedLogins(g_passwordDatabasePath, 1);
    const std::string before = tablesOf(g_privateDatabasePath);

    EXPECT_EQ(__UpdateDbVersion(0), -200);
    // Schema, company row and version row must all be as before, which holds only if the whole
    // rebuild runs as one unit. The stamp must not be 2, or the file would pass for a rebuilt one.
    EXPECT_EQ(tablesOf(g_privateDatabasePath), before);
    EXPECT_EQ(t::query(g_privateDatabasePath, "select company_name from t_qv_company"), "old co");
    EXPECT_EQ(t::query(g_privateDatabasePath, "select value from t_options where id = 1"), "50");
    EXPECT_NE(t::userVersion(g_privateDatabasePath), 2);
}

TEST_F(DbVersionTest, AppTerminalsAtVersionThreeGainConversationTimes)
{
    struct Case {
        short type;
        int version;
        bool migrates;
    };
    // Both conditions are needed: an app terminal type (1 or 2) and a file at exactly version 3.
    // Versions 2 and 4 and the client types 0 and 4 must leave the file as it is.
    const Case cases[] = {{1, 3, true}, {2, 3, true}, {1, 4, false}, {1, 2, false}, {0, 3, false}, {4, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.version));
        g_privateDatabasePath = folder / ("conv" + std::to_string(c.type) + std::to_string(c.version) + ".db");
        makeVersion3Conversations(g_privateDatabasePath);
        // Replaces the 3 set by the helper, so the same tables can pose as version 2 or 4.
        t::sql(g_privateDatabasePath, "PRAGMA user_version = " + std::to_string(c.version));
        const std::string before = tablesOf(g_privateDatabasePath);

        const long long start = nowMillis();
        // Types 0 and 4 call the conversation step directly to reach its own check of the type.
        // Through __UpdateDbVersion, type 0 follows the client's company rebuild instead.
        const int status = c.type == 0 || c.type == 4 ? ConversationAddTimeKey_01(c.type) : __UpdateDbVersion(c.type);
        const long long end = nowMillis();
        ASSERT_EQ(status, 0);
        if (!c.migrates) {
            EXPECT_EQ(tablesOf(g_privateDatabasePath), before);
            EXPECT_EQ(t::userVersion(g_privateDatabasePath), c.version);
            continue;
        }
        EXPECT_EQ(t::userVersion(g_privateDatabasePath), 4);
        // ifnull turns a NULL nickname into '-', so the check can tell that NULL was copied as
        // NULL.
        EXPECT_EQ(t::query(g_privateDatabasePath, "select id, name, chat_type, user_id, ifnull(nickname, '-'), is_deleted"
                                                  " from t_im_conversation order by id"),
                  "1_2|chat|0|1|nick|0;g9|group|1|1|-|1");
        EXPECT_EQ(t::query(g_privateDatabasePath, "select conversation_id, user_id, nickname"
                                                  " from t_im_conversation_members order by user_id"),
                  "1_2|1|a;1_2|2|b");
        // Collects the times of both tables and keeps the distinct ones. A single value contains
        // no ';', which also makes it fit for stoll.
        const std::string times = t::query(
            g_privateDatabasePath, "select distinct x from (select last_visit_time x from t_im_conversation"
                                   " union all select join_time from t_im_conversation_members)");
        ASSERT_EQ(times.find(';'), std::string::npos) << times; // one time for every row
        EXPECT_GE(std::stoll(times), start);
        EXPECT_LE(std::stoll(times), end);
        EXPECT_EQ(t::query(g_privateDatabasePath,
                           "select type from pragma_table_xinfo('t_im_conversation_members') where name = 'join_time'"),
                  "timestamp");
        // No renamed copy of a table may remain. In LIKE the underscore matches any single
        // character, so the pattern covers a little more than the literal suffix.
        EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from sqlite_master where name like '%_old'"), "0");
    }
}

TEST_F(DbVersionTest, AnAppPrivateDatabaseOfTheCurrentSchemaMigratesFromVersionThree)
{
    // A file made by the client itself already has the time columns; its
    // migration keeps every row and gives every row the migration's time.
    zemto::business::config.appPriDatabaseVersionNo = "3";
    // CreateDB_01 points g_privateDatabasePath at the file it makes, replacing the path from
    // SetUp. The new file ends at 4 although the configuration says 3.
    ASSERT_EQ(CreateDB_01(folder / "data", "100001", 1, 0), 0);
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 4);

    // Mixes old times with NULL ones, all of which must be replaced, and sets the version back to
    // 3 so that the migration runs on this file.
    t::sql(g_privateDatabasePath,
           "insert into t_im_conversation(id, name, chat_type, user_id, nickname, last_visit_time, is_deleted)"
           " values('1_2', 'chat', 0, 1, 'nick', 5, 0), ('g9', 'group', 1, 1, NULL, NULL, 1);"
           "insert into t_im_conversation_members values('1_2', 1, 'a', '2020'), ('1_2', 2, 'b', NULL);"
           "PRAGMA user_version = 3");
    const long long start = nowMillis();
    EXPECT_EQ(__UpdateDbVersion(1), 0);
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 4);
    // The comparison yields 1 for a time written after start. An untouched 5 would give 0 and an
    // untouched NULL would not give 1, so both kinds of leftover are caught.
    EXPECT_EQ(t::query(g_privateDatabasePath, "select id, name, chat_type, user_id, ifnull(nickname, '-'), is_deleted,"
                                              " last_visit_time >= " + std::to_string(start) +
                                              " from t_im_conversation order by id"),
              "1_2|chat|0|1|nick|0|1;g9|group|1|1|-|1|1");
    EXPECT_EQ(t::query(g_privateDatabasePath, "select conversation_id, user_id, nickname, join_time >= " +
                                                  std::to_string(start) +
                                                  " from t_im_conversation_members order by user_id"),
              "1_2|1|a|1;1_2|2|b|1");
}

TEST_F(DbVersionTest, AFailedConversationScriptLeavesTheFileAtVersionThree)
{
    makeVersion3Conversations(g_privateDatabasePath, true); // a members table the script cannot copy
    const std::string before = tablesOf(g_privateDatabasePath);
    // The conversation table on its own could be migrated, so its rows are saved to show that it
    // is not left converted when the members table fails.
    const std::string rows = t::query(g_privateDatabasePath, "select * from t_im_conversation");

    EXPECT_EQ(__UpdateDbVersion(1), -200);
    EXPECT_EQ(tablesOf(g_privateDatabasePath), before);
    EXPECT_EQ(t::query(g_privateDatabasePath, "select * from t_im_conversation"), rows);
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 3);
}

} // namespace
