// Heartbeat replies a hostile cloud server could send: texts nested deeper
// than the JSON reader allows, and rows refused because another connection
// holds the database.
#include "HeartbeatFixture.h"

#include "LoopbackServer.h"

#include "buffer/Message.h"
#include "common/Globals.h"
#include "common/Session.h"
#include "heartbeat/Heartbeat.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>

namespace t = zemto::test;
namespace zb = zemto::business;

namespace {

std::string nested(size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

// Table texts in the reply's order: applications, application types,
// instances, instance authorisations, private user lists, company, domains,
// managers, departments, employees, head images, users.
using TableTexts = std::array<std::string, 12>;

// A cloud server on loopback that answers every heartbeat with one fixed
// HeartResponse_08 of status 0.
class HostileCloud {
public:
    HostileCloud(std::string loginInfo, TableTexts tables)
        : loginInfo_(std::move(loginInfo)), tables_(std::move(tables)),
          server_([this](platform_double::Connection& link, const std::vector<uint8_t>&) { answer(link); })
    {
    }

    bool start() { return server_.start(0); }
    uint16_t port() const { return server_.port(); }
    size_t requests() const { return requests_; }

private:
    void answer(platform_double::Connection& link)
    {
        ++requests_;
        const TableTexts& t = tables_;
        std::vector<uint8_t> packet;
        if (mivat::buffer::Message::serialize(packet, "HeartResponse_08", "heart_08", short{0},
                                              std::string("成功"), loginInfo_, std::string(), t[0], t[1], t[2],
                                              t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]))
            link.send(packet);
    }

    const std::string loginInfo_;
    const TableTexts tables_;
    std::atomic<size_t> requests_{0};
    platform_double::LoopbackServer server_;
};

class HostileReplyTest : public t::HeartbeatFixture {
protected:
    // Points the cloud server list at `cloud`.
    void turnTo(HostileCloud& cloud)
    {
        ASSERT_TRUE(cloud.start());
        zb::config.cloudPort = cloud.port();
        std::lock_guard<std::mutex> lock(zb::sessionLock());
        zb::g_serverList_cloud = {"127.0.0.1"};
    }

    static std::string sessionLoginInfo()
    {
        return "{\"login_count\":" + std::to_string(zb::sessionSnapshot().loginCount) + "}";
    }

    // Good rows of one public and one private table, the others as given.
    static TableTexts withGoodRows(const std::string& others)
    {
        TableTexts tables;
        tables.fill(others);
        tables[6] = R"({"t_qv_company_domain":[{"id":9,"company_id":1,"company_domain":"x.example","data_version":4}]})";
        tables[11] = R"({"t_users":[{"id":7,"name":"kept","data_version":5}]})";
        return tables;
    }

    void expectGoodRowsApplied()
    {
        EXPECT_EQ(t::query(g_publicDatabasePath, "select id, name from t_users"), "7|kept");
        EXPECT_EQ(storedVersion("t_users"), "5");
        EXPECT_EQ(t::query(g_privateDatabasePath, "select id, company_domain from t_qv_company_domain"),
                  "9|x.example");
        EXPECT_EQ(storedVersion("t_qv_company_domain"), "4");
    }
};

} // namespace

TEST_F(HostileReplyTest, TableTextsTooDeepAreSkippedAndTheOtherTablesApply)
{
    // Too deep as a whole, too deep inside the table's member, and too deep
    // inside one row after a good one.
    const std::string shapes[] = {
        nested(5000),
        R"({"t_qv_department":)" + nested(5000) + "}",
        R"({"t_qv_employee":[{"id":1,"user_id":2,"data_version":3},)" + nested(5000) + "]}",
    };
    signIn();
    for (const std::string& shape : shapes) {
        HostileCloud cloud(sessionLoginInfo(), withGoodRows(shape));
        turnTo(cloud);
        EXPECT_EQ(zb::heart_02(0, false), 0) << shape.substr(0, 40);
        expectGoodRowsApplied();
        EXPECT_TRUE(zb::g_isLogin);
        t::sql(g_publicDatabasePath, "delete from t_users");
        t::sql(g_privateDatabasePath, "delete from t_qv_company_domain");
    }
}

TEST_F(HostileReplyTest, LoginInformationTooDeepCountsAsTextThatIsNotJson)
{
    signIn();
    HostileCloud cloud("{\"login_count\":" + nested(5000) + "}", withGoodRows(""));
    turnTo(cloud);
    const uint64_t loginCount = zb::sessionSnapshot().loginCount;
    ASSERT_NE(loginCount, 0u) << "the check below needs a count that 0 differs from";
    EXPECT_EQ(zb::heart_02(0, false), 0);
    expectGoodRowsApplied();
    // Not JSON gives a count of 0, which differs from the session's.
    EXPECT_FALSE(zb::g_isLogin);
}

TEST_F(HostileReplyTest, ARowStampedMinusOneDoesNotStopItsTable)
{
    signIn();
    TableTexts tables = withGoodRows("");
    tables[11] = R"({"t_users":[{"id":7,"name":"stamped","data_version":-1}]})";
    HostileCloud cloud(sessionLoginInfo(), tables);
    turnTo(cloud);
    ASSERT_EQ(zb::heart_02(0, false), 0);
    ASSERT_EQ(storedVersion("t_users"), "-1");

    // Back to the double, which sends the rows changed since the version asked
    // for: a stored "-1" must not read as the largest version there is.
    zb::config.cloudPort = platform->cloudPort();
    company([](platform_double::Company& c) { return c.put("t_users", 100009, {{"name", "later"}}); });
    ASSERT_EQ(zb::heart_02(0, false), 0);
    EXPECT_EQ(t::query(g_publicDatabasePath, "select name from t_users where id = 100009"), "later");
    EXPECT_EQ(storedVersion("t_users"), std::to_string(newest("t_users")));
}

TEST_F(HostileReplyTest, TheHeartbeatThreadGoesOnAfterATooDeepReply)
{
    setInterval(100); // a pass at every tick
    signIn();
    HostileCloud cloud(sessionLoginInfo(), withGoodRows(nested(5000)));
    turnTo(cloud);
    zb::synchrodata_02();
    EXPECT_TRUE(t::eventually([&] { return cloud.requests() >= 4; })) << cloud.requests();
    EXPECT_TRUE(zb::g_heartbeatRunning);
    zb::shutdownHeartbeat();
    // The thread applies the good tables of every reply (it makes no version
    // keys; a pass of heart_02 does).
    EXPECT_EQ(t::query(g_publicDatabasePath, "select id, name from t_users"), "7|kept");
    EXPECT_EQ(t::query(g_privateDatabasePath, "select id from t_qv_company_domain"), "9");
}

TEST_F(HostileReplyTest, RowsRefusedForABusyDatabaseAreLoggedOncePerTable)
{
    signIn();
    // Another connection holds the write lock of the private file, and no
    // busy time-out waits for it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(g_privateDatabasePath.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);

    ::testing::internal::CaptureStdout();
    zb::heart_02(0, false);
    const std::string log = ::testing::internal::GetCapturedStdout();
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const std::string line = "rows of t_qv_employee skipped, SQLite code 5 (database is locked)";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "one line per table and pass";
    EXPECT_EQ(log.find("rows of t_users skipped"), std::string::npos) << "the public file was free";
    EXPECT_EQ(mirrored("t_qv_employee"), "");
}
