#include "HeartbeatFixture.h"

#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "heartbeat/ScanCodePoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;

namespace {

class ScanCodePollTest : public t::HeartbeatFixture {
protected:
    // Below 6000 ms the poll asks every second, the first time at once.
    void SetUp() override
    {
        HeartbeatFixture::SetUp();
        setInterval(1000);
    }

    void confirm(const std::string& code)
    {
        platform->withState([&](platform_double::PlatformState& s) { return s.confirmedScanCodes.insert(code).second; });
    }

    static bool pollsEnded() { return zb::detail::runningScanCodePolls() == 0; }

    // The codes of the scan-code questions the double got, in order.
    std::vector<std::string> askedCodes() const
    {
        std::vector<std::string> codes;
        for (const platform_double::Request& request : platform->requests())
            if (request.callName == "scanCodeLogin_01")
                codes.push_back(request.get<std::string>(0).value_or(""));
        return codes;
    }

    size_t asked(const std::string& code) const
    {
        const std::vector<std::string> codes = askedCodes();
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }

    // Waits until `code` was asked about `count` times, noting the most poll
    // threads seen running meanwhile in `mostPolls`.
    bool waitForQuestions(const std::string& code, size_t count, int& mostPolls) const
    {
        return t::eventually([&] {
            mostPolls = std::max(mostPolls, zb::detail::runningScanCodePolls());
            return asked(code) >= count;
        });
    }
};

// A window that answers a takeover at once: the login window it shows starts
// the poll of a new scan code while the heartbeat thread that posted the
// event has not run on, as on a loaded machine where that thread is
// preempted right after its post. The post returns once the poll has asked
// about the code or given up on it.
class LoginShownAtOnce : public t::RecordingSink {
public:
    static constexpr const char* kNewCode = "mac-after-takeover";

    std::function<bool()> pollMovedOn;

    void post(zb::EventWindow window, int id, int number, const std::string& text) override
    {
        RecordingSink::post(window, id, number, text);
        if (id != zb::kEventOtherClientLogin)
            return;
        zb::listenScanCodeData_01(kNewCode);
        t::eventually(pollMovedOn, std::chrono::seconds(3));
    }
};

} // namespace

TEST_F(ScanCodePollTest, TheCodeShownAfterATakeoverIsAskedAbout)
{
    const auto window = std::make_shared<LoginShownAtOnce>();
    window->pollMovedOn = [this] { return asked(LoginShownAtOnce::kNewCode) > 0 || pollsEnded(); };
    zb::setThreadEventSink(window);
    signIn();
    // A pass every tick; the poll still asks every second.
    setInterval(10);
    zb::synchrodata_03();
    ASSERT_TRUE(platform->waitForRequests("heart_09", 1));
    platform->withState([](platform_double::PlatformState& s) { return ++s.user.loginCount; });

    ASSERT_TRUE(window->waitForEvents(1));
    // Below 6000 ms the poll asks at once and then every second; a second
    // more leaves room for a loaded machine.
    EXPECT_TRUE(t::eventually([this] { return asked(LoginShownAtOnce::kNewCode) > 0; },
                              std::chrono::seconds(2)));
    EXPECT_FALSE(zb::g_isLogin);
    EXPECT_EQ(zb::detail::runningScanCodePolls(), 1);
}

TEST_F(ScanCodePollTest, AConfirmedCodeHandsTheUserToTheLoginWindow)
{
    confirm("mac-1700000000000");
    zb::listenScanCodeData_01("mac-1700000000000");

    ASSERT_TRUE(sink->waitForEvents(1));
    const auto events = sink->events();
    EXPECT_EQ(events[0].window, zb::EventWindow::Login);
    EXPECT_EQ(events[0].id, zb::kEventScanCodeLogin);
    EXPECT_EQ(events[0].number, 0);
    EXPECT_EQ(events[0].text, "");
    const auto users = sink->users();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].zemtoId, "100001");
    EXPECT_EQ(users[0].userName, "张三");
    EXPECT_EQ(users[0].key, "demo-key-8b27e4");
    EXPECT_TRUE(zb::g_isLogin);
    EXPECT_TRUE(t::eventually(pollsEnded));
}

TEST_F(ScanCodePollTest, KeepsAskingUntilThePhoneConfirms)
{
    zb::listenScanCodeData_01("mac-2");
    ASSERT_TRUE(platform->waitForRequests("scanCodeLogin_01", 1));
    EXPECT_TRUE(sink->events().empty());
    confirm("mac-2");
    ASSERT_TRUE(sink->waitForEvents(1));
    EXPECT_TRUE(t::eventually(pollsEnded));
}

TEST_F(ScanCodePollTest, AnOpenSessionEndsThePollWithoutAsking)
{
    zb::g_isLogin = true;
    zb::listenScanCodeData_01("mac-3");
    EXPECT_TRUE(t::eventually(pollsEnded));
    EXPECT_FALSE(platform->lastRequest("scanCodeLogin_01"));
}

TEST_F(ScanCodePollTest, OnlyResultZeroCountsAsConfirmed)
{
    // The account service opens the session on -9 as well, so the poll ends,
    // but the login window hears nothing.
    platform->script("scanCodeLogin_01", Script::answer(-9, "请稍后"));
    zb::listenScanCodeData_01("mac-4");
    EXPECT_TRUE(t::eventually(pollsEnded));
    EXPECT_TRUE(zb::g_isLogin);
    EXPECT_TRUE(sink->events().empty());
}

// A scan-code question on its way while the user signed in by another road
// is answered once that session is open: the answer is dropped with its own
// code, and the session, its heartbeat and the JSON text stay as they were.
TEST_F(ScanCodePollTest, AnAnswerThatComesOnceASessionIsOpenLeavesThatSession)
{
    signIn();
    // No heartbeat pass during the case: a pass would see the login the
    // server counted for the confirmed code and end the session.
    setInterval(60000);
    zb::synchrodata_03();
    const zb::UserState shown = zb::sessionSnapshot();
    confirm("mac-5");

    std::string json = "untouched";
    std::string message;
    EXPECT_EQ(zb::scanCodeLogin_01("mac-5", 0, json, message), zb::kSessionAlreadyOpen);
    EXPECT_EQ(asked("mac-5"), 1u);
    EXPECT_TRUE(zb::detail::sameSession(zb::sessionSnapshot(), shown));
    EXPECT_TRUE(zb::g_isLogin);
    EXPECT_TRUE(zb::g_heartbeatRunning);
    EXPECT_EQ(json, "untouched");
}

// The login window ends the session of a confirmed code whose first
// synchronisation failed and shows a new code at once. The used code is not
// asked about again, not even when it is handed over once more, and one poll
// runs: the new code's.
TEST_F(ScanCodePollTest, AUsedCodeIsNotAskedAboutAgainOnceItsSessionEnds)
{
    confirm("mac-6");
    zb::listenScanCodeData_01("mac-6");
    ASSERT_TRUE(sink->waitForEvents(1));
    zb::g_isLogin = false;
    zb::listenScanCodeData_01("mac-7");

    // The poll asks every second.
    int mostPolls = 0;
    ASSERT_TRUE(waitForQuestions("mac-7", 3, mostPolls));
    zb::listenScanCodeData_01("mac-6");
    ASSERT_TRUE(waitForQuestions("mac-7", 5, mostPolls));
    EXPECT_EQ(asked("mac-6"), 1u);
    EXPECT_EQ(mostPolls, 1);
    EXPECT_EQ(sink->events().size(), 1u);
}

// One poll at a time: a new code ends the poll of the code before, the same
// code again changes nothing, and once the poll is ended nothing is asked.
TEST_F(ScanCodePollTest, ANewCodeEndsThePollOfTheCodeBefore)
{
    zb::listenScanCodeData_01("mac-8");
    ASSERT_TRUE(platform->waitForRequests("scanCodeLogin_01", 1));
    zb::listenScanCodeData_01("mac-9");
    int mostPolls = 0;
    ASSERT_TRUE(waitForQuestions("mac-9", 1, mostPolls));
    const size_t older = asked("mac-8");
    zb::listenScanCodeData_01("mac-9");
    ASSERT_TRUE(waitForQuestions("mac-9", 4, mostPolls));
    EXPECT_EQ(asked("mac-8"), older);
    EXPECT_EQ(mostPolls, 1);

    zb::endScanCodePoll();
    EXPECT_TRUE(t::eventually(pollsEnded));
    const size_t all = askedCodes().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(askedCodes().size(), all);
    EXPECT_FALSE(zb::g_isLogin);
}
