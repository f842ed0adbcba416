// The password login worker's steps against the platform double, without a
// display: the sign-in, the first synchronisation, the texts the window shows
// for the results, and what reaches the log.
#include "LoginFlow.h"
#include "LoginWorker.h"

#include "../../business/account/PlatformFixture.h"

#include "common/Globals.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "heartbeat/HeartbeatThread.h"

#include <gtest/gtest.h>

namespace t = zemto::test;
namespace za = zemto::app;
namespace zb = zemto::business;
using platform_double::Script;

namespace {

class LoginWorkerTest : public t::PlatformFixture {
protected:
    // As at start-up: the business layer and the public databases first.
    void SetUp() override
    {
        startPlatform();
        ASSERT_EQ(zb::CreateDB_01(folder / "data", "", 0, 1), 0);
    }

    // The worker's steps; the log they write lands in `log`.
    LoginOutcome run(std::string password, std::string& message, std::string& log)
    {
        ::testing::internal::CaptureStdout();
        LoginOutcome outcome = LoginWorker::run(folder / "data", account(), password, message);
        log = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(password.empty()) << "the password is wiped once sent";
        return outcome;
    }
};

} // namespace

TEST_F(LoginWorkerTest, ASuccessfulLoginOpensThePrivateDatabaseAndSynchronises)
{
    std::string message;
    std::string log;
    const LoginOutcome outcome = run(password(), message, log);

    EXPECT_EQ(outcome.loginResult, 0);
    EXPECT_EQ(outcome.firstSyncResult, 0);
    EXPECT_EQ(outcome.zemtoId, "100001");
    EXPECT_EQ(outcome.key, "demo-key-8b27e4");
    EXPECT_EQ(za::replyMemberText(outcome.reply, "name"), "张三");
    EXPECT_EQ(g_privateDatabasePath, folder / "data/100001/private.db");
    EXPECT_TRUE(t::exists(g_privateDatabasePath));
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_qv_employee where user_id = 100001"), "1");
    EXPECT_TRUE(za::sessionStillOpen(outcome.session));

    EXPECT_NE(log.find("INFO begine login_01 result:0"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO begin heart_02"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO heart_02 result:0"), std::string::npos) << log;
    // Nothing secret reaches the log: not the password, the token, the key,
    // nor the reply that carries them.
    for (const std::string& secret : {password(), std::string("demo-token-5f1c9a"), outcome.key,
                                      std::string("jsondata:")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(LoginWorkerTest, FailedLoginsGiveTheirResultAndText)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string password;
        short result;
        const char* text;
    };
    const Case cases[] = {
        {"wrong password", [] {}, "wrong", -3, "账号或密码错误，请重试！"},
        {"server text", [&] { platform->script("login_01", Script::answer(-2, "账号已冻结")); }, password(), -2,
         "账号已冻结"},
        {"no reply", [&] { platform->script("login_01", Script::with(Script::Action::Close)); }, password(),
         -1003, "登录失败,请稍后重试!(-1003)"},
        {"no server", [&] { platform->stop(); }, password(), -1001, "登录失败,请稍后重试!(-1001)"},
    };
    for (const Case& c : cases) {
        c.arrange();
        std::string message;
        std::string log;
        const LoginOutcome outcome = run(c.password, message, log);
        EXPECT_EQ(outcome.loginResult, c.result) << c.name;
        EXPECT_EQ(za::loginFailureText(outcome.loginResult, message), c.text) << c.name;
        EXPECT_NE(log.find("WARNING login_01 errno:" + std::to_string(c.result)), std::string::npos) << log;
        EXPECT_EQ(log.find("heart_02"), std::string::npos) << c.name;
        EXPECT_FALSE(zb::g_isLogin) << c.name;
    }
}

TEST_F(LoginWorkerTest, AFailedFirstSynchronisationIsReported)
{
    platform->script("heart_08", Script::answer(-5, "登录已失效"));
    std::string message;
    std::string log;
    const LoginOutcome outcome = run(password(), message, log);
    EXPECT_EQ(outcome.loginResult, 0);
    EXPECT_EQ(outcome.firstSyncResult, -5);
    EXPECT_NE(log.find("INFO heart_02 result:-5"), std::string::npos) << log;
}

TEST_F(LoginWorkerTest, ASessionEndedOrReplacedIsNoLongerOpen)
{
    std::string message;
    std::string log;
    const LoginOutcome first = run(password(), message, log);
    ASSERT_EQ(first.loginResult, 0);

    // A login on another terminal reported during the first synchronisation.
    zb::forceLogout("{\"login_count\":0}");
    EXPECT_FALSE(za::sessionStillOpen(first.session));

    // A later sign-in opens a session of its own.
    const LoginOutcome second = run(password(), message, log);
    ASSERT_EQ(second.loginResult, 0);
    EXPECT_TRUE(za::sessionStillOpen(second.session));
    EXPECT_FALSE(za::sessionStillOpen(first.session));
}
