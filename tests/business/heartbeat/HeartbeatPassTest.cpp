/*
 * Runs single heartbeat passes against a scripted platform double and compares the public and the
 * private SQLite database with the double's rows. A case usually signs in, changes the double's
 * data or scripts its reply, runs a pass, and then checks rows, stored versions, status and the
 * recorded request. The versions in t_options link one pass to the next: a request sends them and
 * the reply brings only newer rows, so a version stored ahead of its rows would lose those rows
 * for good.
 */
#include "HeartbeatFixture.h"
#include "../support/FullDiskVfs.h"

#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "database/DataBase.h"
#include "heartbeat/Heartbeat.h"
#include "heartbeat/HeartbeatExports.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Company;
using platform_double::Script;

namespace {

class HeartbeatPassTest : public t::HeartbeatFixture {
protected:
    // Compares contents and version, since either can be wrong alone: right rows under version 0
    // would be fetched again, and a version moved past absent rows would hide them.
    void expectMirrorMatches(const std::vector<std::string>& tables)
    {
        for (const std::string& table : tables) {
            EXPECT_EQ(mirrored(table), expected(table)) << table;
            EXPECT_EQ(storedVersion(table), std::to_string(newest(table))) << table;
        }
    }

    const std::vector<std::string>& allTables() { return Company::tableNames(); }

    // The ids of the double's rows that the table's stored version covers
    // (so that no later pass asks for them again) but that the mirror does
    // not hold as the double has them; "" when there is none.
    std::string coveredButMissing(const std::string& table)
    {
        // With a stored version of 7, a row of version 6 has to be here with version 6, or its id
        // is reported; a row of version 8 is left out, because the next pass will still ask for
        // it.
        const long long stored = std::stoll(storedVersion(table));
        std::map<long long, long long> local;
        for (const std::string& row : t::rows(databaseOf(table), "select id, data_version from " + table)) {
            // Each row is text with a bar between the columns, so "12|7" becomes id 12 at version
            // 7.
            const size_t bar = row.find('|');
            local[std::stoll(row.substr(0, bar))] = std::stoll(row.substr(bar + 1));
        }
        return company([&](Company& c) {
            std::string missing;
            for (const auto& [id, row] : c.rows(table)) {
                if (row.deleted || row.dataVersion > stored)
                    continue;
                const auto found = local.find(id);
                // An older local copy counts as missing too, because the stored version no longer
                // asks for the update.
                if (found == local.end() || found->second != row.dataVersion)
                    missing += (missing.empty() ? "" : ",") + std::to_string(id);
            }
            return missing;
        });
    }

    std::vector<std::string> applicationTables()
    {
        return {"t_applications", "t_application_types", "t_instances", "t_instance_auth",
                "t_app_private_user_id_list"};
    }

    // A pass through heart_08 on connections of the test, for its message.
    int16_t fullPass(std::string& message)
    {
        zemto::DB::CDataBase publicDb(g_publicDatabasePath.c_str());
        zemto::DB::CDataBase privateDb(g_privateDatabasePath.c_str());
        zb::PubVersions pub;
        zb::PriVersions pri;
        // The versions have to be read before the call, since heart_08 is handed them and asks the
        // server with them.
        zb::getPubTablesVersion(publicDb, pub);
        zb::getPriTablesVersion(privateDb, pri);
        mivat::net::Client client(0, false);
        return zb::heart_08(client, 0, false, publicDb, privateDb, pub, pri, 1, message, t::recordCompletion);
    }
};

} // namespace

TEST_F(HeartbeatPassTest, AFirstFullPassFillsEveryTable)
{
    signIn();
    EXPECT_EQ(zb::heart_02(0, false), 0);
    expectMirrorMatches(allTables());

    const auto request = platform->lastRequest("heart_08");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->get<unsigned long long>(2), 0u); // sequence
    // Positions 4 to 15 hold the twelve table versions.
    for (size_t i = 4; i < 16; ++i)
        EXPECT_EQ(request->get<unsigned long long>(i), 0u) << "a fresh mirror sends version 0";
    // The two e-mail keys exist as well, though no heartbeat carries them.
    EXPECT_EQ(t::query(g_privateDatabasePath,
                       "select count(*) from t_options where key like 'qv_email_%_version'"),
              "2");
}

TEST_F(HeartbeatPassTest, ALaterPassAppliesUpdatesAndDeletions)
{
    signIn();
    ASSERT_EQ(zb::heart_02(0, false), 0);
    company([](Company& c) {
        c.change("t_qv_department", 3, "name", std::string("品牌部"));
        c.put("t_qv_department", 4, {{"name", "财务部"}, {"company_id", 1LL}, {"parent_id", 1LL},
                                     {"create_time", "2021-01-01 00:00:00"}});
        // The double keeps a removed row with a deleted mark, which coveredButMissing skips; the
        // mirror has to drop the row altogether.
        c.remove("t_qv_employee", 200002);
        c.change("t_applications", 3, "version", std::string("2.0"));
        c.put("t_users", 100003, {{"name", "王五"}});
        return 0;
    });

    EXPECT_EQ(zb::heart_02(0, false), 0);
    expectMirrorMatches(allTables());
    EXPECT_EQ(t::query(g_privateDatabasePath, "select name from t_qv_department where id = 3"), "品牌部");
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_qv_employee where id = 200002"), "0");
    // The request carried the versions the first pass left.
    const auto request = platform->lastRequest("heart_08");
    ASSERT_TRUE(request);
    // A version above 0 shows that the second pass asked for changes and not for everything once
    // more.
    EXPECT_GT(*request->get<unsigned long long>(13), 0u);
}

TEST_F(HeartbeatPassTest, ALightPassCoversTheApplicationTablesOnly)
{
    signIn();
    EXPECT_EQ(zb::heart_03(0, false), 0);
    expectMirrorMatches(applicationTables());
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_qv_employee"), "0");
    // A version above 0 without its rows would make a later full pass ask from too far on.
    EXPECT_EQ(storedVersion("t_qv_employee"), "0");
}

TEST_F(HeartbeatPassTest, Outcomes)
{
    struct Case {
        const char* what;
        // Left empty where no exchange takes place, as with the empty server list.
        std::optional<Script> script;
        bool emptyServerList;
        int16_t result;
        // Whether the reply's rows must be stored, which does not follow from the sign of the
        // result: -9 and 3 both apply, -5 does not.
        bool applied;
    };
    const Case cases[] = {
        {"empty server list", std::nullopt, true, zb::kEmptyServerList, false},
        {"link closed without a reply", Script::with(Script::Action::Close), false, zb::kReceiveFailed, false},
        {"reply of another class", Script::with(Script::Action::WrongClass), false, zb::kUndecodableReply, false},
        {"truncated reply", Script::with(Script::Action::Truncate), false, zb::kReceiveFailed, false},
        {"negative server status", Script::answer(-5, "登录已失效"), false, -5, false},
        {"status -9 counts as success", Script::answer(-9, "请稍后"), false, -9, true},
        {"positive status", Script::answer(3, "ok"), false, 3, true},
    };
    signIn();
    // Copied before the loop, because the first case empties the shared list and the later ones
    // need it back.
    const std::vector<std::string> servers = zb::serverListSnapshot(zb::g_serverList_cloud);
    for (const Case& c : cases) {
        // Each case starts without rows and without versions. Rows deleted under a kept version
        // would not be sent again, and a case that applies its reply would look as if it had not.
        t::sql(g_privateDatabasePath, "delete from t_qv_employee; delete from t_options");
        t::sql(g_publicDatabasePath, "delete from t_applications; delete from t_options");
        platform->clearScripts();
        if (c.script)
            platform->script("heart_08", *c.script);
        {
            // The session lock guards the list; the block ends before the pass, so that the test
            // does not hold the lock while heart_02 runs.
            std::lock_guard<std::mutex> lock(zb::sessionLock());
            zb::g_serverList_cloud = c.emptyServerList ? std::vector<std::string>() : servers;
        }
        EXPECT_EQ(zb::heart_02(0, false), c.result) << c.what;
        // The version keys are made sure of before any exchange.
        EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_options"), "10") << c.what;
        // The ten private keys are eight table versions and the two e-mail keys; with the four
        // here that makes the twelve versions of a request.
        EXPECT_EQ(t::query(g_publicDatabasePath, "select count(*) from t_options"), "4") << c.what;
        const std::string employees = t::query(g_privateDatabasePath, "select count(*) from t_qv_employee");
        // Checked in both directions: rows and version have to appear together or not at all.
        EXPECT_EQ(employees != "0", c.applied) << c.what;
        EXPECT_EQ(storedVersion("t_qv_employee") != "0", c.applied) << c.what;
    }
}

TEST_F(HeartbeatPassTest, NoServerReachable)
{
    signIn();
    {
        std::lock_guard<std::mutex> lock(zb::sessionLock());
        // The list has an entry, so the pass gets as far as connecting; an empty one would end it
        // earlier with kEmptyServerList.
        zb::g_serverList_cloud = {"127.0.0.1"};
    }
    platform->stop();
    EXPECT_EQ(zb::heart_02(0, false), zb::kConnectFailed);
}

TEST_F(HeartbeatPassTest, TheMessageAndTheCallbackCarryTheServersText)
{
    signIn();
    platform->script("heart_08", Script::answer(-5, "登录已失效"));
    // Starts with text, so that a message the pass left untouched would show.
    std::string message = "old";
    EXPECT_EQ(fullPass(message), -5);
    EXPECT_EQ(message, "登录已失效");

    platform->clearScripts();
    EXPECT_EQ(fullPass(message), 0);
    EXPECT_EQ(message, "成功");
    // One completion for each pass, the failed one included. The size is asserted because the
    // indexing below relies on it.
    ASSERT_EQ(t::completions().size(), 2u);
    EXPECT_EQ(t::completions()[0].command, "heart_08");
    EXPECT_EQ(t::completions()[0].code, -5);
    EXPECT_EQ(t::completions()[1].message, "成功");
}

TEST_F(HeartbeatPassTest, AFailedCommitIsReportedAndItsRowsComeAgain)
{
    signIn();
    // A pass without a server makes the version keys and nothing else.
    const std::vector<std::string> servers = zb::serverListSnapshot(zb::g_serverList_cloud);
    {
        std::lock_guard<std::mutex> lock(zb::sessionLock());
        zb::g_serverList_cloud.clear();
    }
    // The keys have to be made before the reader starts: making them writes to the private file as
    // well and would run into the same lock.
    ASSERT_EQ(zb::heart_02(0, false), zb::kEmptyServerList);
    {
        std::lock_guard<std::mutex> lock(zb::sessionLock());
        zb::g_serverList_cloud = servers;
    }
    // Another connection keeps a read transaction open on the private file,
    // so the pass can write but not commit.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(g_privateDatabasePath.c_str(), &reader), SQLITE_OK);
    // A plain begin takes no lock in SQLite; the select takes the shared lock, and the open
    // transaction keeps it after the statement has ended.
    ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from t_options;", nullptr, nullptr, nullptr), SQLITE_OK);

    // The two files commit separately, so one can succeed while the other fails, and the pass
    // still reports the failure.
    EXPECT_EQ(zb::heart_02(0, false), zb::kLocalError);
    // The public database committed; the private one kept nothing.
    expectMirrorMatches({"t_applications", "t_application_types", "t_head_image", "t_users"});
    EXPECT_EQ(mirrored("t_qv_employee"), "");
    EXPECT_EQ(storedVersion("t_qv_employee"), "0");

    sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // The private versions are still 0, so the same rows are requested again, while the public
    // ones go on from what was committed.
    EXPECT_EQ(zb::heart_02(0, false), 0);
    expectMirrorMatches(allTables());
}

TEST_F(HeartbeatPassTest, KeptVersionsLeaveTheRowsForTheNextPass)
{
    signIn();
    // With true the pass stores the rows but leaves the versions alone; 50 goes out as the
    // sequence number.
    EXPECT_EQ(zb::heart_02(50, true), 0);
    EXPECT_EQ(mirrored("t_qv_employee"), expected("t_qv_employee"));
    for (const std::string& table : allTables())
        EXPECT_EQ(storedVersion(table), "0") << table;
    EXPECT_EQ(platform->lastRequest("heart_08")->get<unsigned long long>(2), 50u);
}

TEST_F(HeartbeatPassTest, APassWaitsForThePassInProgress)
{
    signIn();
    // The test thread plays the pass in progress by holding the lock itself.
    std::unique_lock<zb::PassLock> inProgress(zb::heartbeatPassLock());
    // Starts at 1, so that the 0 checked at the end can only come from a finished pass.
    std::atomic<int> result{1};
    std::thread second([&] { result = zb::heart_02(0, false); });
    // Nothing of the second pass may happen while the first holds the lock:
    // not even its version reads, which would be stale by the time it applies.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // EXPECT rather than ASSERT, because returning here would destroy a std::thread that is still
    // joinable, which terminates the program.
    EXPECT_FALSE(platform->lastRequest("heart_08"));
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_options"), "0");
    // Released before the join, which would otherwise wait for ever on a pass that waits for this
    // lock.
    inProgress.unlock();
    second.join();
    EXPECT_EQ(result, 0);
    expectMirrorMatches(allTables());
}

TEST_F(HeartbeatPassTest, TheCEntryPointsReturnThePassStatus)
{
    EXPECT_EQ(_heart_02(), zb::kEmptyServerList) << "no session, no server list";
    signIn();
    EXPECT_EQ(_heart_03(), 0);
    expectMirrorMatches(applicationTables());
    EXPECT_EQ(_heart_02(), 0);
    expectMirrorMatches(allTables());
    EXPECT_EQ(platform->lastRequest("heart_08")->get<unsigned long long>(2), 0u);
}

// The disk fills up in the middle of applying a database's rows: SQLite
// takes back every row of that transaction, so the pass stores nothing more
// there, least of all a version, and the next pass with room asks again.
TEST_F(HeartbeatPassTest, ADiskThatFillsUpMidPassStoresNoVersionOverMissingRows)
{
    t::FullDisk::install();
    signIn();
    // Sixty rows with 1500 characters each make 90000 characters of icons, well beyond the 16 *
    // 1024 set as the limit below.
    const std::string icon(1500, 'A');
    company([&](Company& c) {
        c.addEmployees(300);
        const Company::Fields app = c.rows("t_applications").begin()->second.fields;
        for (long long id = 700001; id <= 700060; ++id) {
            Company::Fields fields = app;
            for (auto& [column, value] : fields)
                if (column == "icon")
                    value = icon;
            c.put("t_applications", id, fields);
        }
    });
    // Brings the mirror into step while there is room, so that the failing passes below have
    // stored rows to update and versions that could wrongly move on.
    ASSERT_EQ(zb::heart_02(0, false), 0);

    struct Case {
        const char* table; // one in each database
        const char* column;
        int code;
    };
    const Case cases[] = {
        {"t_qv_employee", "job", SQLITE_FULL},
        {"t_qv_employee", "job", SQLITE_IOERR_WRITE},
        {"t_applications", "icon", SQLITE_FULL},
        {"t_applications", "icon", SQLITE_IOERR_WRITE},
    };
    // Makes the new values differ from round to round: "job 1", then "job 2", and for the icons
    // 1500 times 'd' in round 3 and 'e' in round 4.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " failing with " + std::to_string(c.code));
        ++round;
        // Every row changes, so every page of the table is written again.
        company([&](Company& company) {
            // The ids are collected first, so that change does not run while the rows are being
            // iterated.
            std::vector<long long> ids;
            for (const auto& entry : company.rows(c.table))
                ids.push_back(entry.first);
            for (long long id : ids)
                company.change(c.table, id, c.column,
                               c.column == std::string("icon") ? std::string(1500, static_cast<char>('a' + round))
                                                               : "job " + std::to_string(round));
        });
        t::FullDisk::limit(16 * 1024, c.code);
        const int16_t result = zb::heart_02(0, false);
        // Lifted before any check, because a failed ASSERT leaves the case at once and would leave
        // the limit in force.
        t::FullDisk::lift();
        // Without a refused write the checks below would pass and prove nothing.
        ASSERT_GT(t::FullDisk::refused(), 0) << "the disk never filled up";
        EXPECT_EQ(result, zb::kLocalError);
        // Rows may be behind after the failure, but only those that the stored version still asks
        // for.
        EXPECT_EQ(coveredButMissing(c.table), "");

        // With room again one pass has to catch up, which also puts the mirror in step for the
        // next round.
        EXPECT_EQ(zb::heart_02(0, false), 0);
        expectMirrorMatches(allTables());
    }
}
