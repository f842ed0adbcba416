/*
 * Checks that installing or uninstalling an application is followed by a heartbeat that updates
 * the local mirror database before the call returns. A test makes the call, then compares the
 * private database with the double's data, and looks at the requests sent, the business data text
 * and the recorded completions. The fixture has to sign in and run a first heartbeat beforehand,
 * so that the mirror and its versions exist when a test starts. Tests depend on the double's
 * starting data, in which applications 1 and 3 are installed.
 */
#include "../heartbeat/HeartbeatFixture.h"

#include "applications/AppInstall.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "heartbeat/Heartbeat.h"

#include <gtest/gtest.h>

#include <mutex>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;

namespace {

class AppInstallTest : public t::HeartbeatFixture {
protected:
    // The order matters: the heartbeat needs the session, and it fills the mirror the tests
    // compare with. The business data and completions are reset last, because signing in and the
    // heartbeat may have written to them; "before" then marks the text as untouched.
    void SetUp() override
    {
        HeartbeatFixture::SetUp();
        signIn();
        ASSERT_EQ(zb::heart_02(0, false), 0);
        zb::bussinessData = "before";
        t::completions().clear();
    }

    size_t heartbeats() { return count("heart_08"); }

    // Walks through all requests the double has kept, so the number only has a meaning as a
    // difference between two moments.
    size_t count(const std::string& callName)
    {
        size_t n = 0;
        for (const auto& request : platform->requests())
            n += request.callName == callName ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(AppInstallTest, AnInstalledApplicationIsInTheMirrorAtOnce)
{
    const std::string versionBefore = storedVersion("t_instances");
    std::string message = "old";
    EXPECT_EQ(zb::installationApp_01(2, message, t::recordCompletion), 0);

    EXPECT_EQ(message, "安装成功");
    // Ordered by instance id, the new application 2 comes last, which fits the instance id 300003
    // in the business data below.
    EXPECT_EQ(t::query(g_privateDatabasePath, "select application_id from t_instances order by id"), "1;3;2");
    EXPECT_EQ(mirrored("t_instance_auth"), expected("t_instance_auth"));
    EXPECT_EQ(mirrored("t_applications"), expected("t_applications"));
    // The versions stay, so the heartbeat thread still asks for these rows.
    EXPECT_EQ(storedVersion("t_instances"), versionBefore);
    EXPECT_EQ(platform->lastRequest("heart_08")->get<unsigned long long>(2), 50u);
    EXPECT_EQ(zb::bussinessData, "{\"instanceId\":300003}");
    ASSERT_EQ(t::completions().size(), 1u);
    EXPECT_EQ(t::completions()[0].command, "installationApp_01");
    EXPECT_EQ(t::completions()[0].code, 0);
    EXPECT_EQ(t::completions()[0].message, "安装成功");

    // The next heartbeat brings the versions up.
    EXPECT_EQ(zb::heart_02(0, false), 0);
    EXPECT_EQ(storedVersion("t_instances"), std::to_string(newest("t_instances")));
}

TEST_F(AppInstallTest, AnUninstalledApplicationLeavesTheMirror)
{
    std::string message;
    // No callback is passed here, and the call succeeds without one.
    EXPECT_EQ(zb::uninstallApp_01(1, message), 0);
    EXPECT_EQ(message, "卸载成功");
    // The user's instance of 日程 is gone; the colleague's instance and the
    // user's authorisation for it stay.
    EXPECT_EQ(t::query(g_privateDatabasePath, "select application_id from t_instances order by id"), "3");
    EXPECT_EQ(mirrored("t_instances"), expected("t_instances"));
    EXPECT_EQ(mirrored("t_instance_auth"), expected("t_instance_auth"));
}

TEST_F(AppInstallTest, RequestsCarryTheApplicationIdAsTheirFieldTypeAllows)
{
    std::string message;
    // 4294967297, whose low 32 bits are 1. The install request has an int field, so the server
    // sees application 1; the uninstall request has a 64-bit field and carries the whole number,
    // which it refuses with -12.
    const uint64_t wide = (uint64_t{1} << 32) + 1;
    // Application 1 is installed already, which the double refuses.
    EXPECT_EQ(zb::installationApp_01(wide, message), -11);
    EXPECT_EQ(message, "应用已安装");
    auto request = platform->lastRequest("installationApp_01");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->typeName, "InstallationAppRequest_01");
    EXPECT_EQ(request->get<unsigned long long>(0), 100001u);
    EXPECT_EQ(request->get<std::string>(1), "demo-token-5f1c9a");
    EXPECT_EQ(request->get<int>(2), 1);

    EXPECT_EQ(zb::uninstallApp_02(wide, 3, message), -12);
    request = platform->lastRequest("uninstallApp_02");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->typeName, "UninstallAppRequest_02");
    EXPECT_EQ(request->get<unsigned long long>(2), wide);
    EXPECT_EQ(request->get<short>(3), 3);
}

TEST_F(AppInstallTest, ThePlatformPicksTheInstallCall)
{
    std::string message;
    // Platform 2 goes through installationApp_02, which also sends the platform as a short;
    // platform 1 goes through installationApp_01. Application 7 is refused, but its request is
    // still recorded and shows the route.
    g_clientPlatform = 2;
    EXPECT_EQ(zb::installationApp(7, message), -10);
    g_clientPlatform = 1;
    EXPECT_EQ(zb::installationApp(3, message), 0);

    const auto second = platform->lastRequest("installationApp_02");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->typeName, "InstallationAppRequest_02");
    EXPECT_EQ(second->get<int>(2), 7);
    EXPECT_EQ(second->get<short>(3), 2);
    const auto first = platform->lastRequest("installationApp_01");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get<int>(2), 3);
}

TEST_F(AppInstallTest, Outcomes)
{
    struct Case {
        const char* what;
        std::optional<Script> script;
        bool emptyServerList;
        int16_t result;
        const char* message;
        // Says whether the result counts as success. It stands for three things at once: a
        // heartbeat was sent, the business data changed, and the application must be uninstalled
        // again.
        bool heartbeat;
    };
    const Case cases[] = {
        {"-9 is handled like success", Script::answer(-9, "稍后生效"), false, -9, "稍后生效", true},
        {"a positive code", Script::answer(2, "已受理"), false, 2, "已受理", true},
        {"a refusal", Script::answer(-3, "无权安装"), false, -3, "无权安装", false},
        {"a reply of another class", Script::with(Script::Action::WrongClass), false, zb::kUndecodableReply, "", false},
        {"no reply", Script::with(Script::Action::Close), false, zb::kReceiveFailed, "", false},
        {"no server in the list", std::nullopt, true, zb::kEmptyServerList, "", false},
    };
    // Taken before the loop, because the last case empties the list and every other case needs the
    // real one.
    const std::vector<std::string> servers = zb::serverListSnapshot(zb::g_serverList_cloud);
    for (const Case& c : cases) {
        platform->clearScripts();
        if (c.script)
            platform->script("installationApp_01", *c.script);
        {
            // The inner block ends the lock before installationApp_01 runs.
            std::lock_guard<std::mutex> lock(zb::sessionLock());
            zb::g_serverList_cloud = c.emptyServerList ? std::vector<std::string>() : servers;
        }
        zb::bussinessData = "before";
        t::completions().clear();
        const size_t calls = count("installationApp_01");
        // Earlier passes leave their requests behind, so both counts are taken right before the
        // call and compared with greater-than.
        const size_t before = heartbeats();
        std::string message = "old";

        EXPECT_EQ(zb::installationApp_01(4, message, t::recordCompletion), c.result) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(heartbeats() > before, c.heartbeat) << c.what;
        EXPECT_EQ(zb::bussinessData != "before", c.heartbeat) << c.what;
        // With an empty server list no request may leave; in the other cases, failures included,
        // one must have been sent.
        EXPECT_EQ(count("installationApp_01") > calls, !c.emptyServerList) << c.what;
        // Each outcome runs the callback once, the failures that never reached a server as well.
        ASSERT_EQ(t::completions().size(), 1u) << c.what;
        EXPECT_EQ(t::completions()[0].code, c.result) << c.what;
        EXPECT_EQ(t::completions()[0].message, c.message) << c.what;
        // Uninstall what a successful case installed.
        if (c.heartbeat) {
            platform->clearScripts();
            zb::uninstallApp_01(4, message);
        }
    }
}
