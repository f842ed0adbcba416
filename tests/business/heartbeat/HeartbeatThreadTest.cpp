/*
 * Drives the background heartbeat thread and checks how it starts, repeats, stops and gets on with
 * sign-ins, installs and account calls beside it. synchrodata_03 starts the light stream, which
 * the platform double records as heart_09; synchrodata_02 and _synchrodata start the full one,
 * recorded as heart_08. Cases set the interval before the start and then wait for a number of
 * recorded requests or for a state. Where the mirror is compared with the double at the end,
 * shutdownHeartbeat comes first, so that no pass is still writing.
 */
#include "HeartbeatFixture.h"

#include "account/Account.h"
#include "applications/AppInstall.h"
#include "common/Globals.h"
#include "common/Session.h"
#include "heartbeat/Heartbeat.h"
#include "heartbeat/HeartbeatExports.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Company;
using platform_double::Script;
using Clock = std::chrono::steady_clock;

namespace {

// Passes every tick, so that the cases wait for conditions, not for time.
constexpr unsigned kFast = 10;
// No pass within any case's lifetime.
constexpr unsigned kNever = 3600000;

class HeartbeatThreadTest : public t::HeartbeatFixture {
protected:
    // While a thread runs, the number can be out of date as soon as it is returned, so cases use
    // it as a floor and wait for more.
    size_t count(const std::string& callName)
    {
        size_t n = 0;
        for (const auto& request : platform->requests())
            n += request.callName == callName ? 1 : 0;
        return n;
    }

    std::vector<unsigned long long> sequences(const std::string& callName)
    {
        std::vector<unsigned long long> numbers;
        for (const auto& request : platform->requests()) {
            // A request without a readable number counts as 0, which fails the order checks, since
            // a stream starts at 1.
            if (request.callName == callName)
                numbers.push_back(request.get<unsigned long long>(2).value_or(0));
        }
        return numbers;
    }

    static bool stopped() { return !zb::g_heartbeatRunning; }

    void otherTerminalSignsIn()
    {
        // The next reply then carries a login count that differs from the session's, which is how
        // a heartbeat learns of the other sign-in.
        platform->withState([](platform_double::PlatformState& s) { return ++s.user.loginCount; });
    }

    // Starts the light heartbeat against a server that never answers it and
    // returns once a pass waits for that answer.
    void startStuckHeartbeat()
    {
        // Scripted before the thread starts, so that its very first pass is the one that hangs.
        platform->script("heart_09", Script::with(Script::Action::Silence));
        setInterval(kFast);
        zb::synchrodata_03();
        ASSERT_TRUE(platform->waitForRequests("heart_09", 1));
    }

    static double secondsSince(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

} // namespace

TEST_F(HeartbeatThreadTest, RunsLightPassesOnOneConnectionUntilShutDown)
{
    signIn();
    setInterval(kFast);
    zb::synchrodata_03();
    ASSERT_TRUE(platform->waitForRequests("heart_09", 3));
    zb::shutdownHeartbeat();
    EXPECT_TRUE(stopped());
    EXPECT_FALSE(zb::g_isLogin);

    // Read after the shutdown, when the thread can add nothing more. Three passes give 1, 2, 3; a
    // second stream would repeat a number.
    const auto numbers = sequences("heart_09");
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], i + 1);
    EXPECT_EQ(count("heart_08"), 0u);
    EXPECT_EQ(mirrored("t_applications"), expected("t_applications"));
    EXPECT_EQ(mirrored("t_qv_employee"), "");
}

TEST_F(HeartbeatThreadTest, TheFullThreadKeepsTheWholeMirrorInStep)
{
    signIn();
    setInterval(kFast);
    _synchrodata();
    ASSERT_TRUE(platform->waitForRequests("heart_08", 1));
    const size_t seen = count("heart_08");
    company([](Company& c) { return c.put("t_qv_department", 9, {{"name", "新部门"}, {"company_id", 1LL},
                                                                 {"parent_id", 1LL}, {"create_time", ""}}); });
    // Passes of one thread follow each other, so the arrival of request seen + 2 means that seen +
    // 1 has been dealt with. Waiting for one request would show that it came, not that its rows
    // were stored.
    ASSERT_TRUE(platform->waitForRequests("heart_08", seen + 2));
    zb::shutdownHeartbeat();
    EXPECT_EQ(mirrored("t_qv_department"), expected("t_qv_department"));
}

TEST_F(HeartbeatThreadTest, AStopIsSeenBetweenTicks)
{
    signIn();
    // The thread stays in its wait between passes, so it can end in time only by looking at
    // g_isLogin during that wait.
    setInterval(kNever);
    zb::synchrodata_03();
    EXPECT_TRUE(zb::g_heartbeatRunning);
    zb::g_isLogin = false;
    EXPECT_TRUE(t::eventually(stopped));
    // The first pass waits for the interval as well, so none was sent.
    EXPECT_EQ(count("heart_09"), 0u);
}

TEST_F(HeartbeatThreadTest, ALoginElsewhereStopsTheThreadAndPostsOnce)
{
    signIn();
    setInterval(kFast);
    zb::synchrodata_03();
    ASSERT_TRUE(platform->waitForRequests("heart_09", 1));
    otherTerminalSignsIn();

    ASSERT_TRUE(t::eventually(stopped));
    EXPECT_FALSE(zb::g_isLogin);
    EXPECT_TRUE(zb::_heartbeatStoping);
    // Read after the thread has ended, so that a second event from it could not arrive later
    // unseen.
    const auto events = sink->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, zb::EventWindow::Main);
    EXPECT_EQ(events[0].id, zb::kEventOtherClientLogin);
}

TEST_F(HeartbeatThreadTest, ALoginElsewhereSeenByAFullPassReturnsAfterTheThreadEnded)
{
    signIn();
    // With no pass of its own due, the thread cannot notice the other sign-in; only the full pass
    // below can.
    setInterval(kNever);
    zb::synchrodata_03();
    otherTerminalSignsIn();

    // The pass applies the rows and waits for the heartbeat thread.
    EXPECT_EQ(zb::heart_02(0, false), 0);
    // Checked at once and not with eventually, because heart_02 itself has to wait for the
    // thread's end.
    EXPECT_TRUE(stopped());
    EXPECT_EQ(mirrored("t_qv_employee"), expected("t_qv_employee"));
    EXPECT_EQ(sink->events().size(), 1u);
}

TEST_F(HeartbeatThreadTest, ANewSignInRetiresTheThreadOfTheEarlierSession)
{
    signIn();
    // The old thread sends nothing at this interval, so each heart_09 checked at the end belongs
    // to the new session.
    setInterval(kNever);
    zb::synchrodata_03();
    std::string json;
    std::string message;
    ASSERT_EQ(zb::login_01(account(), password(), "", 0, json, message), 0);
    // Already ended when the sign-in returns: the old thread never sees the
    // new session.
    EXPECT_TRUE(stopped());
    EXPECT_TRUE(zb::g_isLogin);

    // The new session's thread speaks for the new session.
    setInterval(kFast);
    zb::synchrodata_03();
    ASSERT_TRUE(platform->waitForRequests("heart_09", 1));
    zb::shutdownHeartbeat();
    const unsigned long long loginCount = zb::sessionSnapshot().loginCount;
    for (const auto& request : platform->requests()) {
        if (request.callName == "heart_09") {
            EXPECT_EQ(request.get<unsigned long long>(3), loginCount);
        }
    }
}

TEST_F(HeartbeatThreadTest, StartingAgainLeavesOneStream)
{
    signIn();
    setInterval(kFast);
    zb::synchrodata_03();
    ASSERT_TRUE(platform->waitForRequests("heart_09", 2));
    // No shutdown comes before it: the second start has to end the first thread itself.
    zb::synchrodata_03();
    const size_t before = count("heart_09");
    ASSERT_TRUE(platform->waitForRequests("heart_09", before + 3));
    zb::shutdownHeartbeat();

    // One stream numbers its passes 1, 2, 3...; the restart begins again at 1.
    // Two streams at once would repeat numbers before the restart point.
    const auto numbers = sequences("heart_09");
    // The numbers 1, 2, 3, 1, 2 hold one restart; the leading 1 is not counted, as the loop begins
    // at the second element. Two streams side by side might give 1, 2, 3, 1, 4, where the 4 after
    // 1 fails.
    size_t restarts = 0;
    for (size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] == 1) {
            ++restarts;
        } else {
            EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << "at " << i;
        }
    }
    EXPECT_EQ(restarts, 1u);
}

TEST_F(HeartbeatThreadTest, OverlappingPassesLoseNoRow)
{
    signIn();
    ASSERT_EQ(zb::heart_02(0, false), 0);
    setInterval(kFast);
    zb::synchrodata_02();

    // Passes after installs run beside the thread while rows keep changing.
    for (int round = 0; round < 20; ++round) {
        company([round](Company& c) {
            c.put("t_qv_department", 100 + round, {{"name", "部门" + std::to_string(round)}, {"company_id", 1LL},
                                                   {"parent_id", 1LL}, {"create_time", ""}});
            c.change("t_qv_employee", 200002, "job", "岗位" + std::to_string(round));
            // Removes a row of an earlier round, or in round 0 the one just added: round 3 takes
            // id 101, round 18 id 109. Deletions thus mix with rows that the thread may or may not
            // have stored yet.
            if (round % 3 == 0)
                c.remove("t_qv_department", 100 + round / 2);
            return 0;
        });
        // Called with true, this pass stores rows but leaves the versions for the thread to raise.
        EXPECT_GE(zb::heart_02(50, true), 0);
    }
    // One more pass of the thread after the last change.
    ASSERT_TRUE(platform->waitForRequests("heart_08", count("heart_08") + 2));
    zb::shutdownHeartbeat();
    for (const std::string& table : Company::tableNames()) {
        // A version raised past a row that no pass stored would show here as a lasting difference,
        // since no later pass would ask for that row.
        EXPECT_EQ(mirrored(table), expected(table)) << table;
        EXPECT_EQ(storedVersion(table), std::to_string(newest(table))) << table;
    }
}

TEST_F(HeartbeatThreadTest, TheLinkIsReopenedAfterAFailedPass)
{
    signIn();
    setInterval(kFast);
    zb::synchrodata_03();
    ASSERT_TRUE(platform->waitForRequests("heart_09", 1));
    platform->dropConnections();
    // Counted after the drop, so that requests from before it do not help to reach the number.
    const size_t seen = count("heart_09");
    EXPECT_TRUE(platform->waitForRequests("heart_09", seen + 3));
}

TEST_F(HeartbeatThreadTest, ASignInBesideAStuckHeartbeatDoesNotWaitForIt)
{
    signIn();
    startStuckHeartbeat();

    std::string json;
    std::string message;
    const auto start = Clock::now();
    ASSERT_EQ(zb::login_01(account(), password(), "", 0, json, message), 0);
    // The scripted server never answers, so a sign-in that waited for the old pass to get its
    // reply would be held up here.
    EXPECT_LT(secondsSince(start), 2.0);
    // Its network wait cut short, the old thread is gone as well.
    EXPECT_TRUE(t::eventually([] { return stopped(); }, std::chrono::seconds(2)));

    // A thread for the new session gets the link and runs.
    platform->clearScripts();
    zb::synchrodata_03();
    const size_t seen = count("heart_09");
    EXPECT_TRUE(platform->waitForRequests("heart_09", seen + 2));
}

TEST_F(HeartbeatThreadTest, AnInstallBesideAStuckPassNeitherWaitsNorLosesARow)
{
    signIn();
    // Brings the mirror up to date first, so that the install is the only change the stuck thread
    // could lose.
    ASSERT_EQ(zb::heart_02(0, false), 0);
    startStuckHeartbeat();

    std::string message;
    const auto start = Clock::now();
    EXPECT_EQ(zb::installationApp_01(2, message), 0);
    EXPECT_LT(secondsSince(start), 2.0);
    // Compares rows only; the versions are left for the heartbeat to raise and are checked at the
    // end.
    for (const char* table : {"t_instances", "t_instance_auth", "t_applications"})
        EXPECT_EQ(mirrored(table), expected(table)) << table;

    // Once the server answers again, the thread's passes bring the versions
    // up to the newest rows.
    platform->clearScripts();
    // The stuck pass still waits for the reply to its old request. Dropping the link ends that
    // wait, and the next request finds the script gone.
    platform->dropConnections();
    const size_t seen = count("heart_09");
    ASSERT_TRUE(platform->waitForRequests("heart_09", seen + 2));
    zb::shutdownHeartbeat();
    for (const char* table : {"t_instances", "t_instance_auth", "t_applications", "t_application_types",
                              "t_app_private_user_id_list"}) {
        EXPECT_EQ(mirrored(table), expected(table)) << table;
        EXPECT_EQ(storedVersion(table), std::to_string(newest(table))) << table;
    }
}

TEST_F(HeartbeatThreadTest, StoppingCutsTheNetworkWaitOfAStuckPassShort)
{
    signIn();
    startStuckHeartbeat();
    const auto start = Clock::now();
    // The script stays in place, so only the shutdown itself can end the wait.
    zb::shutdownHeartbeat();
    EXPECT_LT(secondsSince(start), 2.0);
    EXPECT_TRUE(stopped());
}

TEST_F(HeartbeatThreadTest, AccountCallsDuringASessionLeaveItAndItsHeartbeatAlone)
{
    signIn();
    setInterval(kFast);
    zb::synchrodata_03();
    ASSERT_TRUE(platform->waitForRequests("heart_09", 1));
    // A copy from before the account calls, to compare the session with afterwards.
    const zb::UserState session = zb::sessionSnapshot();

    std::string json;
    std::string message;
    ASSERT_EQ(zb::getBackLoginPassword_01("18800000001", message), 0);
    ASSERT_EQ(zb::createAccount_02("18800000003", "pw", "x", false, 0, json, message), 0);
    ASSERT_EQ(zb::createAccount_01("18800000002", "pw", false, 0, json, message), 0);
    // Takes the digits after the first colon; stoull stops at the first other character, so "42}"
    // gives 42.
    const unsigned long long created = std::stoull(json.substr(json.find(':') + 1));
    EXPECT_NE(created, session.userId);
    // The later steps of the flow still send the id it left.
    ASSERT_EQ(zb::sendSMSVerifyCode_01("18800000002", false, message), 0);
    EXPECT_EQ(platform->lastRequest("sendSMSVerifyCode_01")->get<unsigned long long>(0), created);

    EXPECT_TRUE(zb::detail::sameSession(zb::sessionSnapshot(), session));
    EXPECT_TRUE(zb::g_isLogin);
    // An unchanged flag alone would not show that the thread still works, so three more requests
    // have to arrive after the calls.
    const size_t seen = count("heart_09");
    ASSERT_TRUE(platform->waitForRequests("heart_09", seen + 3));
    EXPECT_FALSE(stopped());
    // Includes the passes sent while the calls ran, when the id of a new account could have got
    // into a request.
    for (const auto& request : platform->requests()) {
        if (request.callName == "heart_09") {
            EXPECT_EQ(request.get<unsigned long long>(0), session.userId);
        }
    }
}
