#include "HeartbeatFixture.h"

#include "common/Globals.h"
#include "heartbeat/ScanCodePoll.h"

#include <gtest/gtest.h>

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
};

} // namespace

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
