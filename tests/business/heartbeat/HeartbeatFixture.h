#pragma once

// A signed-in session against the platform double, with its local databases
// created and a recording event sink installed. Tear-down ends every thread
// the case started before the double and the folder go away.

#include "../account/PlatformFixture.h"
#include "RecordingSink.h"

#include "account/SignIn.h"
#include "database/CreateDB.h"
#include "heartbeat/HeartbeatThread.h"
#include "heartbeat/ScanCodePoll.h"
#include "heartbeat/ThreadEventSink.h"

#include "Company.h"

#include <chrono>
#include <functional>
#include <thread>

namespace zemto::test {

// Waits until `condition` holds; false after `limit`.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class HeartbeatFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        startPlatform();
        auto& settings = zemto::business::config;
        // Set before any thread runs; later changes go through setInterval.
        settings.appPriDatabaseVersionNo = "2";
        settings.appPubDatabaseVersionNo = "2";
        zemto::business::setThreadEventSink(sink);
    }

    void TearDown() override
    {
        zemto::business::shutdownHeartbeat();
        // Poll threads end once a session is open.
        zemto::business::g_isLogin = true;
        EXPECT_TRUE(eventually([] { return zemto::business::detail::runningScanCodePolls() == 0; }));
        zemto::business::g_isLogin = false;
        zemto::business::setThreadEventSink(nullptr);
        PlatformFixture::TearDown();
    }

    // Signs the seeded user in and creates its databases below the folder.
    void signIn()
    {
        std::string json;
        std::string message;
        ASSERT_EQ(zemto::business::login_01(account(), password(), "", 0, json, message), 0);
        ASSERT_EQ(zemto::business::CreateDB_01(folder / "data", "100001", 0, 0), 0);
    }

    // Rewrites the configuration with another heartbeat interval and reloads
    // it; safe while threads run.
    void setInterval(unsigned milliseconds)
    {
        const std::string path = folder / "zemto.client.conf";
        std::string text = readText(path);
        const std::string key = "clinet.synchrodata.interval=";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        const size_t end = text.find('\n', at);
        text.replace(at, end - at, key + std::to_string(milliseconds));
        writeText(path, text);
        zemto::business::loadConfig(folder.path());
    }

    template <typename F>
    auto company(F&& f)
    {
        return platform->withState([&](platform_double::PlatformState& s) { return f(s.company); });
    }

    // "id|data_version" of every live row of the double's table, by id.
    std::string expected(const std::string& table)
    {
        return company([&](platform_double::Company& c) {
            std::string text;
            for (const auto& [id, row] : c.rows(table)) {
                if (row.deleted)
                    continue;
                text += (text.empty() ? "" : ";") + std::to_string(id) + "|" + std::to_string(row.dataVersion);
            }
            return text;
        });
    }

    // The same of the local mirror.
    std::string mirrored(const std::string& table)
    {
        return query(databaseOf(table), "select id, data_version from \"" + table + "\" order by id");
    }

    // The newest data version of the double's table (0 when it has no row).
    long long newest(const std::string& table)
    {
        return company([&](platform_double::Company& c) {
            long long version = 0;
            for (const auto& entry : c.rows(table))
                version = std::max(version, entry.second.dataVersion);
            return version;
        });
    }

    static std::string versionKey(const std::string& table)
    {
        return table.substr(2) + "_version";
    }

    std::string storedVersion(const std::string& table)
    {
        return query(databaseOf(table),
                     "select value from t_options where key = '" + versionKey(table) + "'");
    }

    static bool isPublic(const std::string& table)
    {
        return table == "t_applications" || table == "t_application_types" || table == "t_head_image"
               || table == "t_users";
    }

    static std::string databaseOf(const std::string& table)
    {
        return isPublic(table) ? g_publicDatabasePath : g_privateDatabasePath;
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

} // namespace zemto::test
