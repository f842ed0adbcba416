/*
 * Checks when a login count reported as JSON text ends the open session, and how heartbeat
 * sequence numbers advance. The reported count is compared with the one in g_userState; a
 * difference clears g_isLogin, sets _heartbeatStoping and posts one event to the sink, if one is
 * installed. These are process-wide globals, so a test has to open its session before it feeds in
 * a reply.
 */
#include "common/Globals.h"
#include "common/Session.h"
#include "heartbeat/HeartbeatThread.h"

#include "RecordingSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

using namespace zemto::business;

namespace {

class ForceLogoutTest : public ::testing::Test {
protected:
    void SetUp() override { setThreadEventSink(sink); }
    void TearDown() override
    {
        // The sink and the platform number outlive the fixture, so both go back to their defaults
        // here, or the next test would inherit them.
        setThreadEventSink(nullptr);
        g_clientPlatform = 1;
    }

    // Also reopens a session that an earlier call ended, which lets one test run many cases. The
    // user state is filled under the session lock, and the flags flip only once it is complete.
    void openSession(int16_t clientType, uint64_t loginCount)
    {
        {
            std::lock_guard<std::mutex> lock(sessionLock());
            g_userState.userId = 100001;
            g_userState.token = "tok";
            g_userState.clientType = clientType;
            g_userState.loginCount = loginCount;
        }
        g_isLogin = true;
        _heartbeatStoping = false;
    }

    // Both flags must have changed; a session that is merely signed out does not count as ended.
    bool ended() const { return !g_isLogin && _heartbeatStoping; }

    std::shared_ptr<zemto::test::RecordingSink> sink = std::make_shared<zemto::test::RecordingSink>();
};

} // namespace

TEST_F(ForceLogoutTest, EndsTheSessionOnlyWhenTheCountsDiffer)
{
    struct Case {
        const char* what;
        unsigned long long platform;
        int16_t clientType;
        uint64_t loginCount;
        const char* info;
        bool ends;
    };
    // A missing count, or text that is not JSON, is taken as 0, so it ends a session with count 7
    // but not one with count 0. A count of the wrong type, a negative one or a top-level array is
    // ignored, whatever the session holds.
    const Case cases[] = {
        {"empty text", 1, 0, 7, "", false},
        {"same count", 1, 0, 7, "{\"login_count\":7,\"login_count_wexla\":9}", false},
        {"other count", 1, 0, 7, "{\"login_count\":8}", true},
        {"other count, client type 4", 1, 4, 7, "{\"login_count\":8}", true},
        {"client type 1 is never ended", 1, 1, 7, "{\"login_count\":8}", false},
        {"client type 2 is never ended", 1, 2, 7, "{\"login_count\":8}", false},
        {"missing count against 7", 1, 0, 7, "{\"login_count_pad\":7}", true},
        {"missing count against 0", 1, 0, 0, "{}", false},
        {"platform 2 reads the second brand's count", 2, 0, 7,
         "{\"login_count\":8,\"login_count_wexla\":7}", false},
        {"platform 2, second brand's count differs", 2, 0, 7,
         "{\"login_count\":7,\"login_count_wexla\":8}", true},
        {"comments are allowed", 1, 0, 7, "{/* now */ \"login_count\":7}", false},
        {"not JSON counts as 0", 1, 0, 7, "login_count=7", true},
        {"not JSON against 0", 1, 0, 0, "login_count=7", false},
        {"an array is ignored", 1, 0, 7, "[8]", false},
        {"a count as text is ignored", 1, 0, 7, "{\"login_count\":\"8\"}", false},
        {"a negative count is ignored", 1, 0, 7, "{\"login_count\":-1}", false},
    };
    for (const Case& c : cases) {
        g_clientPlatform = c.platform;
        openSession(c.clientType, c.loginCount);
        // The sink keeps the events of earlier cases, so only the growth across this call is
        // compared.
        const size_t before = sink->events().size();
        forceLogout(c.info);
        EXPECT_EQ(ended(), c.ends) << c.what;
        EXPECT_EQ(sink->events().size() - before, c.ends ? 1u : 0u) << c.what;
    }
}

TEST_F(ForceLogoutTest, TextNestedTooDeepIsReadAsTextThatIsNotJson)
{
    // The nesting makes the parser give up on the whole text, so the matching 7 at its front is
    // lost and the count becomes 0. The session with count 7 therefore ends and the one with 0
    // stays.
    const std::string tooDeep = "{\"login_count\":7,\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    for (const uint64_t loginCount : {uint64_t{7}, uint64_t{0}}) {
        openSession(0, loginCount);
        forceLogout(tooDeep);
        EXPECT_EQ(ended(), loginCount != 0) << loginCount;
    }
}

TEST_F(ForceLogoutTest, PostsEventOneToTheMainWindowOnce)
{
    openSession(0, 7);
    forceLogout("{\"login_count\":8}");
    // This count differs as well, but the first call has already ended the session, so no second
    // event may follow.
    forceLogout("{\"login_count\":9}");
    const auto events = sink->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, EventWindow::Main);
    EXPECT_EQ(events[0].id, kEventOtherClientLogin);
    EXPECT_EQ(events[0].number, 0);
    EXPECT_EQ(events[0].text, "");
}

TEST_F(ForceLogoutTest, AReplyOfAnEarlierSessionEndsNothing)
{
    openSession(0, 7);
    const UserState earlier = sessionSnapshot();
    // User and token stay the same, so the login count alone tells the two sessions apart. The
    // reported 9 differs from both 7 and 8; the session survives only because the snapshot is out
    // of date.
    openSession(0, 8);
    detail::forceLogoutFor("{\"login_count\":9}", earlier);
    EXPECT_TRUE(g_isLogin);
    EXPECT_TRUE(sink->events().empty());
}

TEST_F(ForceLogoutTest, WithoutASinkTheSessionStillEnds)
{
    // Ending the session must not depend on a window being there to hear of it.
    setThreadEventSink(nullptr);
    openSession(0, 7);
    forceLogout("{\"login_count\":8}");
    EXPECT_TRUE(ended());
}

TEST(HeartbeatSequenceTest, RunsFromOneToTheLargestButOneAndStartsAgain)
{
    // Neither 0 nor the largest value is ever handed out as the next number: after 4294967294
    // comes 1.
    const uint32_t top = std::numeric_limits<uint32_t>::max();
    const struct {
        uint32_t current;
        uint32_t next;
    } cases[] = {{0, 1}, {1, 2}, {top - 2, top - 1}, {top - 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(nextHeartbeatSequence(c.current), c.next) << c.current;
}
