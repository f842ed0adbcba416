// Threads save into one conversation while a heartbeat-like writer changes
// the employee mirror of the same database. A save waits a few seconds for
// a busy database; a call that still fails must have stored nothing, and a
// retry stores it.
#include "SaveFixture.h"

#include "database/Transaction.h"
#include "message/SaveExports.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

constexpr int kSavers = 2;
constexpr int kSavesPerThread = 30;
constexpr int kMessagesPerSave = 4;

// One try at the number of messages among `ids`; -1 when the read failed.
int countAmong(const std::string& file, const std::string& ids)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "select count(*) from t_im_message where id in (" + ids + ")";
    int count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// The number of messages among `ids`, read with a patient connection of the
// test's own. A read can still meet SQLITE_BUSY at once, without waiting (a
// writer's journal in the way): it is read again, for about a second at most.
int storedAmong(const std::string& file, const std::string& ids)
{
    int count = -1;
    for (int attempt = 0; attempt < 100 && count < 0; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = countAmong(file, ids);
    }
    return count;
}

class ConcurrentSaves : public t::SaveDatabases {};

TEST_F(ConcurrentSaves, EachCallIsWholeOrAbsentAndARetryStores)
{
    std::atomic<bool> saving{true};
    std::atomic<int> heartbeatPasses{0};
    // The heartbeat keeps one connection and applies rows in transactions.
    std::thread heartbeat([&] {
        zemto::DB::CDataBase db(privateDb.c_str());
        int64_t row = 1000;
        while (saving) {
            zemto::DB::Transaction pass(db);
            bool ok = pass.beginResult() == 0;
            for (int i = 0; ok && i < 5; ++i) {
                ok = db.execSql("insert or replace into t_qv_employee(id, user_id, user_name) values(?, ?, 'h')",
                                {row + i % 3, row}) == 0;
            }
            if (ok && pass.commit() == 0)
                ++heartbeatPasses;
            ++row;
            std::this_thread::yield();
        }
    });

    std::atomic<int> failures{0};
    std::atomic<int> brokenCalls{0};
    std::vector<std::thread> savers;
    for (int s = 0; s < kSavers; ++s) {
        savers.emplace_back([&, s] {
            for (int n = 0; n < kSavesPerThread; ++n) {
                Json::Value batch(Json::arrayValue);
                std::string ids;
                for (int m = 0; m < kMessagesPerSave; ++m) {
                    const std::string id = std::to_string((s + 1) * 100000 + n * 10 + m);
                    batch.append(t::message(id, s == 0 ? "100" : "200", s == 0 ? "200" : "100"));
                    ids += (ids.empty() ? "" : ",") + id;
                }
                const std::string json = b::compactJson(t::conversation("100_200", "0", batch));
                for (int attempt = 0; attempt < 10000; ++attempt) {
                    std::string out;
                    const int result = b::SaveMessge_01(json, "", "", "", false, 0, out, false);
                    if (result == 0)
                        break;
                    ++failures;
                    if (result != -200 || storedAmong(privateDb, ids) != 0)
                        ++brokenCalls;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
        });
    }
    for (std::thread& saver : savers)
        saver.join();
    saving = false;
    heartbeat.join();

    EXPECT_EQ(brokenCalls.load(), 0);
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_message"),
              std::to_string(kSavers * kSavesPerThread * kMessagesPerSave));
    EXPECT_EQ(conversations(), "100_200|0|100|hundred|0");
    EXPECT_EQ(members("100_200"), "100|hundred;200|two hundred");
    EXPECT_GT(heartbeatPasses.load(), 0);
    // Not a bound, only what the run met.
    std::printf("calls that met a busy database: %d\n", failures.load());
}

// Four savers at once through the C interface, each call a new message:
// every call waits its turn instead of failing, and each message is there
// exactly once.
TEST_F(ConcurrentSaves, SaversWaitForEachOtherInsteadOfFailing)
{
    constexpr int kThreads = 4;
    constexpr int kSaves = 50;
    std::atomic<int> failed{0};
    std::vector<std::thread> savers;
    for (int s = 0; s < kThreads; ++s) {
        savers.emplace_back([&, s] {
            for (int n = 0; n < kSaves; ++n) {
                const std::string id = std::to_string((s + 1) * 1000 + n);
                const std::string json =
                    b::compactJson(t::conversation("100_200", "0", t::message(id, "100", "200")));
                int length = 0;
                if (_SaveMessge_01(json.data(), static_cast<int>(json.size()), 0, 0, &length, 0) != 0)
                    ++failed;
            }
        });
    }
    for (std::thread& saver : savers)
        saver.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(t::query(privateDb, "select count(*), count(distinct id) from t_im_message"),
              std::to_string(kThreads * kSaves) + "|" + std::to_string(kThreads * kSaves));
}

} // namespace
