// The mail-table access class beside other connections: two writers at once,
// and a connection that keeps a transaction open between its statements as a
// heartbeat pass does.
#include "myOperationDB.h"

#include "../support/MailTestSupport.h"

#include "database/DataBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Every insert commits, and a commit waits for the disk: two thousand of them
// on a disk take most of a minute. A memory file system, where there is one,
// keeps the suite quick without changing what is tested.
const bool kDatabasesInMemory = [] {
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored))
        ::setenv("TMPDIR", "/dev/shm", 1);
    return true;
}();

using Clock = std::chrono::steady_clock;
using Rows = std::vector<std::vector<std::string>>;

TEST(MailTablesThreads, TwoObjectsOnTwoThreadsInsertEveryRowOnce)
{
    mailtest::PrivateDatabase database;
    {
        myOperationDB db("");
        ASSERT_EQ(db.CreatTable(), 0);
    }
    constexpr int kRows = 1000;
    std::atomic<int> failures{0};
    auto writer = [&](const std::string& prefix) {
        myOperationDB db("");
        for (int i = 0; i < kRows; ++i) {
            std::string err;
            if (db.Insert("contacts", {prefix + std::to_string(i), "x@example.com"}, err) != 0)
                ++failures;
        }
    };
    testing::internal::CaptureStdout();
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mailtest::rowsOf(database.path(), "SELECT count(*), count(DISTINCT ID), count(DISTINCT NAME), "
                                                "min(ID), max(ID) FROM contacts"),
              Rows({{"2000", "2000", "2000", "1", "2000"}}));
}

// Holds a write transaction on a connection of its own for `hold`, running a
// statement every few milliseconds meanwhile, as a heartbeat pass does. It
// records the longest time one of those statements took, the wait for
// g_dbLock included.
class BusyPass {
public:
    BusyPass(const std::string& path, std::chrono::milliseconds hold)
        : thread_([this, path, hold] { run(path, hold); })
    {
        while (!holding_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BusyPass() { join(); }

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    std::chrono::milliseconds longestStatement() const { return longest_; }
    int commitResult() const { return commit_; }

private:
    void run(const std::string& path, std::chrono::milliseconds hold)
    {
        zemto::DB::CDataBase db(path.c_str());
        db.execSql("begin");
        db.execSql("INSERT INTO contacts(NAME) VALUES('pass')");
        holding_ = true;
        const auto until = Clock::now() + hold;
        while (Clock::now() < until) {
            const auto start = Clock::now();
            db.execSql("UPDATE contacts SET TIME = 'now' WHERE NAME = 'pass'");
            longest_ = std::max(longest_, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        commit_ = db.execSql("commit");
    }

    std::atomic<bool> holding_{false};
    std::chrono::milliseconds longest_{0};
    int commit_ = -1;
    std::thread thread_;
};

class MailTablesBusy : public ::testing::Test {
protected:
    void SetUp() override
    {
        myOperationDB db("");
        ASSERT_EQ(db.CreatTable(), 0);
    }

    static size_t count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    mailtest::PrivateDatabase database_;
};

TEST_F(MailTablesBusy, InsertAndStatementsWaitForAnOpenTransactionWithoutStallingIt)
{
    const std::string update = "UPDATE contacts SET MYGROUP = 'g'";
    int inserted = -1;
    int updated = -1;
    testing::internal::CaptureStdout();
    {
        BusyPass pass(database_.path(), std::chrono::milliseconds(400));
        std::thread insert([&] {
            myOperationDB db("");
            std::string err;
            inserted = db.Insert("contacts", {"late"}, err);
        });
        std::thread statement([&] {
            myOperationDB db("");
            updated = db.execuSql_AddSleep(update);
        });
        insert.join();
        statement.join();
        pass.join();
        EXPECT_EQ(pass.commitResult(), 0);
        EXPECT_LT(pass.longestStatement(), std::chrono::milliseconds(200));
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(count(output, "busy"), 0u) << output;
    // The update ran after the pass committed; the late insert may come
    // before or after it.
    EXPECT_EQ(mailtest::rowsOf(database_.path(), "SELECT NAME FROM contacts ORDER BY ID"),
              Rows({{"pass"}, {"late"}}));
    EXPECT_EQ(mailtest::rowsOf(database_.path(), "SELECT MYGROUP FROM contacts WHERE NAME = 'pass'"), Rows({{"g"}}));
}

TEST_F(MailTablesBusy, ATransactionHeldPastTheDeadlineEndsInBusyAndOneLineEach)
{
    const std::string update = "UPDATE contacts SET MYGROUP = 'g'";
    int inserted = -1;
    int updated = -1;
    std::string err;
    testing::internal::CaptureStdout();
    const auto start = Clock::now();
    {
        BusyPass pass(database_.path(), std::chrono::milliseconds(myOperationDB::kBusyDeadlineMs + 800));
        std::thread insert([&] {
            myOperationDB db("");
            inserted = db.Insert("contacts", {"late"}, err);
        });
        std::thread statement([&] {
            myOperationDB db("");
            updated = db.execuSql_AddSleep(update);
        });
        insert.join();
        statement.join();
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(myOperationDB::kBusyDeadlineMs));
        pass.join();
        EXPECT_LT(pass.longestStatement(), std::chrono::milliseconds(200));
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(inserted, SQLITE_BUSY);
    EXPECT_EQ(updated, SQLITE_BUSY);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(count(output, "the database is busy!"), 2u) << output;
    EXPECT_EQ(count(output, "\nWARNING " + update + " the database is busy!"), 1u) << output;
    EXPECT_EQ(mailtest::rowsOf(database_.path(), "SELECT NAME FROM contacts"), Rows({{"pass"}}));
}

} // namespace
