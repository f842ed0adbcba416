/*
 * Runs the sign-in, scan-code, logoff and logout calls against a platform double and checks all
 * they leave behind. A test starts the double with startPlatform, may script an answer or set
 * server lists, makes the call, and then compares the return value, the JSON and message texts,
 * the session globals in zb, the recorded completions and the request the double received. Those
 * globals and the completion record are shared by the calls of a test, so tests that make several
 * calls clear the record or reset the session in between.
 */
#include "PlatformFixture.h"

#include "account/SignIn.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "im/ImLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The members stand in alphabetical order and the text ends with a line feed; comparisons are made
// on the whole string, so a changed order or a lost line feed fails them.
const std::string kLogin01Json =
    "{\"key\":\"demo-key-8b27e4\",\"mobile\":\"18800000001\",\"name\":\"张三\","
    "\"token\":\"demo-token-5f1c9a\",\"userId\":100001}\n";

class SignInTest : public t::PlatformFixture {
protected:
    // Signs in with client type 0 and records the completion, so a test that counts completions
    // has to allow for one entry from this call.
    int16_t login(std::string& json, std::string& message)
    {
        return zb::login_01(account(), password(), "", 0, json, message, t::recordCompletion);
    }

    // A clientType of -1 marks the missing session, because 0 is a real client type that these
    // tests sign in with. The heartbeat flag runs opposite to g_isLogin here: true without a
    // session, false once one is open.
    void expectNoSession()
    {
        EXPECT_EQ(zb::g_userState.userId, 0u);
        EXPECT_EQ(zb::g_userState.token, "");
        EXPECT_EQ(zb::g_userState.clientType, -1);
        EXPECT_THAT(zb::g_serverList_auth, IsEmpty());
        EXPECT_THAT(zb::g_serverList_cloud, IsEmpty());
        EXPECT_FALSE(zb::g_isLogin);
        EXPECT_TRUE(zb::_heartbeatStoping);
    }
};

// The parameter goes straight to startPlatform and switches encryption, so the whole test runs
// once on plain and once on encrypted packets.
class PasswordLogin : public SignInTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PasswordLogin, OpensTheSessionAndWritesTheJsonText)
{
    startPlatform(GetParam());
    // Both texts start with old content, so the comparisons below also prove that the call
    // replaces it instead of appending.
    std::string json = "left by the caller";
    std::string message = "old";

    EXPECT_EQ(zb::login_01(account(), password(), "extra", 0, json, message, t::recordCompletion), 0);

    EXPECT_EQ(message, "登录成功");
    EXPECT_EQ(json, kLogin01Json);
    EXPECT_EQ(json.size(), 109u); // "张三" is six bytes; the line feed counts
    EXPECT_EQ(zb::g_userState.userId, 100001u);
    EXPECT_EQ(zb::g_userState.token, "demo-token-5f1c9a");
    EXPECT_FLOAT_EQ(zb::g_userState.balance, 12.5f);
    EXPECT_EQ(zb::g_userState.clientType, 0);
    EXPECT_EQ(zb::g_userState.loginCount, 8u);
    EXPECT_THAT(zb::g_serverList_auth, ElementsAre("127.0.0.1"));
    EXPECT_THAT(zb::g_serverList_cloud, ElementsAre("127.0.0.1"));
    EXPECT_THAT(zb::g_serverList_im, ElementsAre("127.0.0.1"));
    EXPECT_THAT(zb::g_serverList_file, ElementsAre("127.0.0.1"));
    EXPECT_TRUE(zb::g_isLogin);
    EXPECT_FALSE(zb::_heartbeatStoping);
    ASSERT_EQ(t::completions().size(), 1u);
    EXPECT_EQ(t::completions()[0].command, "login_01");
    EXPECT_EQ(t::completions()[0].code, 0);
    EXPECT_EQ(t::completions()[0].message, "登录成功");

    // What went out: the password unchanged, the extra text, an empty last text.
    const auto request = platform->lastRequest("login_01");
    // ASSERT is needed because request is an optional that the following lines dereference.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->server, platform_double::Server::Authentication);
    EXPECT_EQ(request->typeName, "LoginRequest_01");
    ASSERT_EQ(request->fields.size(), 5u);
    EXPECT_EQ(request->get<std::string>(0), account());
    EXPECT_EQ(request->get<std::string>(1), password());
    EXPECT_EQ(request->get<short>(2), short{0});
    EXPECT_EQ(request->get<std::string>(3), "extra");
    EXPECT_EQ(request->get<std::string>(4), "");
    // With encryption on, the body hides the password; names stay in the clear.
    const std::string wire(request->packet.begin(), request->packet.end());
    // One comparison covers both runs: the password must be absent when encryption is on and must
    // be present when it is off. The second half shows that the search would find it.
    EXPECT_EQ(wire.find(password()) == std::string::npos, GetParam());
    EXPECT_NE(wire.find("login_01"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CryptOffAndOn, PasswordLogin, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Crypt" : "Plain"; });

TEST_F(SignInTest, TheAccountNumberSignsInLikeThePhoneNumber)
{
    // The login window remembers the account number (the user id).
    struct Case {
        const char* account;
        int16_t result;
    };
    // "1000010" begins with the valid id 100001 and "100002" has its length, so neither a prefix
    // match nor a length match is enough to sign in.
    for (const Case c : {Case{"18800000001", 0}, Case{"100001", 0}, Case{"100002", -2}, Case{"1000010", -2}}) {
        SCOPED_TRACE(c.account);
        startPlatform();
        std::string json;
        std::string message;
        EXPECT_EQ(zb::login_01(c.account, password(), "", 0, json, message), c.result);
        if (c.result == 0) {
            // The JSON is the same for both accounts: signing in with 100001 still reports the
            // phone number as mobile.
            EXPECT_EQ(json, kLogin01Json);
        }
        // Every pass starts its own platform, so the current one is stopped before the next
        // startPlatform.
        platform->stop();
    }
}

TEST_F(SignInTest, ServerCodesTakeTheSuccessPathWhenNotNegativeOrMinusNine)
{
    struct Case {
        short code;
        bool successPath;
    };
    // The sign alone does not decide: -9 opens a session like 0 and 7 do, while -2, -3 and -4
    // leave none. In each case the server's code is returned unchanged.
    for (const Case c : {Case{0, true}, Case{-9, true}, Case{7, true}, Case{-2, false}, Case{-3, false},
                         Case{-4, false}}) {
        SCOPED_TRACE(c.code);
        startPlatform();
        // The code is part of the text, so a message left over from an earlier pass cannot match.
        platform->script("login_01", Script::answer(c.code, "说明 " + std::to_string(c.code)));
        std::string json = "kept";
        std::string message;

        EXPECT_EQ(login(json, message), c.code);

        EXPECT_EQ(message, "说明 " + std::to_string(c.code));
        ASSERT_EQ(t::completions().size(), 1u);
        EXPECT_EQ(t::completions()[0].code, c.code);
        EXPECT_EQ(t::completions()[0].message, message);
        if (c.successPath) {
            EXPECT_EQ(json, kLogin01Json);
            EXPECT_EQ(zb::g_userState.userId, 100001u);
            EXPECT_EQ(zb::g_userState.clientType, 0);
            EXPECT_THAT(zb::g_serverList_auth, ElementsAre("127.0.0.1"));
            EXPECT_TRUE(zb::g_isLogin);
            EXPECT_FALSE(zb::_heartbeatStoping);
        } else {
            // A refusal leaves the caller's JSON text as it was, although the message is replaced
            // by the server's.
            EXPECT_EQ(json, "kept");
            expectNoSession();
        }
        platform->stop();
    }
}

TEST_F(SignInTest, RepliesThatDoNotArriveWholeOrDecodeFailLocally)
{
    struct Case {
        Script::Action action;
        int16_t code;
    };
    // A reply that arrives complete but belongs to another class fails in decoding; one that is
    // cut short, or never comes because the connection closes, fails in receiving. The two kinds
    // keep separate codes.
    for (const Case c : {Case{Script::Action::WrongClass, zb::kUndecodableReply},
                         Case{Script::Action::Truncate, zb::kReceiveFailed},
                         Case{Script::Action::Close, zb::kReceiveFailed}}) {
        SCOPED_TRACE(static_cast<int>(c.action));
        startPlatform();
        platform->script("login_01", Script::with(c.action));
        std::string json = "kept";
        std::string message = "old";

        EXPECT_EQ(login(json, message), c.code);

        // With no server text to pass on, the message is emptied rather than left at "old", while
        // the JSON text is not touched. A caller can tell a local failure from a refusal by this
        // empty message and the code.
        EXPECT_EQ(message, "");
        EXPECT_EQ(json, "kept");
        expectNoSession();
        ASSERT_EQ(t::completions().size(), 1u);
        EXPECT_EQ(t::completions()[0].code, c.code);
        platform->stop();
    }
}

TEST_F(SignInTest, ASilentServerFailsTheReceiveWhenTheLinkDrops)
{
    startPlatform();
    platform->script("login_01", Script::with(Script::Action::Silence));
    std::string json, message;
    int16_t code = 0;
    // The login blocks while the server is silent, so it needs a thread of its own. Waiting for
    // the request makes sure that the connection is dropped during the receive and not during the
    // connect, which would give another code. `code`, `json` and `message` belong to that thread
    // until join returns.
    std::thread caller([&] { code = login(json, message); });
    ASSERT_TRUE(platform->waitForRequests("login_01", 1));
    platform->dropConnections();
    caller.join();

    EXPECT_EQ(code, zb::kReceiveFailed);
    expectNoSession();
}

TEST_F(SignInTest, NoServerListeningIsAConnectFailure)
{
    startPlatform();
    // The port is put into the configuration after startPlatform, and the object is kept to the
    // end of the test so that it outlives the login.
    const t::RefusingPort refusing;
    zb::config.authPort = refusing.port();
    std::string json, message;

    EXPECT_EQ(login(json, message), zb::kConnectFailed);

    EXPECT_EQ(message, "");
    expectNoSession();
    ASSERT_EQ(t::completions().size(), 1u);
    EXPECT_EQ(t::completions()[0].code, zb::kConnectFailed);
}

TEST_F(SignInTest, ServerListsFollowTheLastLoginAndAuthHostsAccumulate)
{
    startPlatform();
    std::string json, message;
    // The three texts are the cloud, im and file lists, separated by commas; an empty text gives
    // an empty list, not a list with one empty host.
    platform->setServerLists("10.0.0.1,10.0.0.2", "10.0.1.1", "");
    ASSERT_EQ(login(json, message), 0);
    EXPECT_THAT(zb::g_serverList_cloud, ElementsAre("10.0.0.1", "10.0.0.2"));
    EXPECT_THAT(zb::g_serverList_im, ElementsAre("10.0.1.1"));
    EXPECT_THAT(zb::g_serverList_file, IsEmpty());

    platform->setServerLists("10.0.0.3", "", "10.0.2.1");
    // The second login replaces the lists, including im, which had a host before and is now empty.
    // The third login repeats the same lists, and the cloud list still holds one host, so nothing
    // is appended.
    ASSERT_EQ(login(json, message), 0);
    ASSERT_EQ(login(json, message), 0);
    EXPECT_THAT(zb::g_serverList_cloud, ElementsAre("10.0.0.3"));
    EXPECT_THAT(zb::g_serverList_im, IsEmpty());
    EXPECT_THAT(zb::g_serverList_file, ElementsAre("10.0.2.1"));
    // One entry is added for each successful login, duplicates included: three logins, three times
    // the same host.
    EXPECT_THAT(zb::g_serverList_auth, ElementsAre("127.0.0.1", "127.0.0.1", "127.0.0.1"));
    // The first login of a fresh platform reports 8, as the PasswordLogin test shows, so the third
    // one reports 10.
    EXPECT_EQ(zb::g_userState.loginCount, 10u);

    // Logging out does not take the collected hosts away.
    zb::logout_01(0, message);
    EXPECT_EQ(zb::g_serverList_auth.size(), 3u);
}

TEST_F(SignInTest, LongServerListsKeepTheirFirstHostsAndSaySo)
{
    startPlatform();
    std::string hosts;
    for (int i = 0; i < 200; ++i)
        hosts += (i == 0 ? "" : ",") + std::string("10.1.") + std::to_string(i / 256) + "." + std::to_string(i % 256);
    platform->setServerLists(hosts, hosts, "10.0.2.1");
    std::string json, message;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(login(json, message), 0);
    const std::string log = ::testing::internal::GetCapturedStdout();

    for (const auto* list : {&zb::g_serverList_cloud, &zb::g_serverList_im}) {
        ASSERT_EQ(list->size(), 64u);
        EXPECT_EQ(list->front(), "10.1.0.0");
        EXPECT_EQ(list->back(), "10.1.0.63");
    }
    EXPECT_THAT(zb::g_serverList_file, ElementsAre("10.0.2.1"));
    EXPECT_NE(log.find("WARNING the cloud server list holds 200 hosts; the first 64 are kept"), std::string::npos)
        << log;
    EXPECT_NE(log.find("WARNING the im server list holds 200 hosts"), std::string::npos) << log;
    // A single host is below the limit, so the file list must not appear in the log at all.
    EXPECT_EQ(log.find("the file server list"), std::string::npos) << log;
}

// Every login call but login_01: its request's names and the "headImg" member.
TEST_F(SignInTest, TheOtherLoginCallsSendTheirOwnMessagesAndReportTheHeadImage)
{
    // 65538 is 65536 + 2, so cutting it to a short leaves 2, which the table's platformIdField
    // check looks for.
    startPlatform(false, "65538");
    const std::string mobile = "18800000001";
    std::string json, message;
    // Asks for the text message code once, before the two calls in the table that send "246810".
    ASSERT_EQ(zb::getShareLoginVerifyCode_01(mobile, message), 0);
    EXPECT_EQ(message, "验证码已发送");

    struct Case {
        const char* call;
        const char* typeName;
        std::function<int16_t(std::string&, std::string&)> run;
        int platformIdField; // -1: none
    };
    // The last value is the index of the platform id in the request: 5 in LoginRequest_03 and 4 in
    // ShareLoginRequest_01, in both the last field. The lambdas capture by reference, which holds
    // because they run inside this test.
    const std::vector<Case> cases = {
        {"login_02", "LoginRequest_01",
         [&](auto& j, auto& m) { return zb::login_02(account(), password(), "", 4, j, m); }, -1},
        {"login_03", "LoginRequest_03",
         [&](auto& j, auto& m) { return zb::login_03(account(), password(), "", 4, j, m); }, 5},
        {"shareLogin_01", "ShareLoginRequest_01",
         [&](auto& j, auto& m) { return zb::shareLogin_01("share-100001", 3, 4, j, m); }, 4},
        {"verifyShareLoginSMS_01", "VerifyShareLoginSMSRequest_01",
         [&](auto& j, auto& m) { return zb::verifyShareLoginSMS_01("share-100001", mobile, "246810", 3, 4, j, m); },
         -1},
        {"shareLoginCreateAccount_01", "ShareLoginCreateAccountRequest_01",
         [&](auto& j, auto& m) {
             return zb::shareLoginCreateAccount_01("share-100001", mobile, "246810", "pw", 3, 4, j, m);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Without the reset, clientType 4 and g_isLogin would still be set from the previous row,
        // and a call that opened no session would pass.
        resetSession();
        json.clear();
        ASSERT_EQ(c.run(json, message), 0);
        EXPECT_EQ(json, "{\"headImg\":\"http://127.0.0.1/head/100001.png\",\"key\":\"demo-key-8b27e4\","
                        "\"mobile\":\"18800000001\",\"name\":\"张三\",\"token\":\"demo-token-5f1c9a\","
                        "\"userId\":100001}\n");
        EXPECT_EQ(zb::g_userState.clientType, 4);
        EXPECT_TRUE(zb::g_isLogin);
        const auto request = platform->lastRequest(c.call);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->typeName, c.typeName);
        if (c.platformIdField >= 0) {
            // Only the low 16 bits of 65538 travel.
            EXPECT_EQ(request->get<short>(c.platformIdField), short{2});
        }
    }
}

TEST_F(SignInTest, ScanCodeLoginSucceedsOnceThePhoneConfirmed)
{
    startPlatform();
    std::string json, message;
    // Nobody has confirmed the code yet, so the server refuses it and no session is opened.
    EXPECT_EQ(zb::scanCodeLogin_01("AA-1700000000000", 0, json, message), -7);
    EXPECT_FALSE(zb::g_isLogin);

    // The phone, signed in, confirms the code on a cloud server.
    ASSERT_EQ(login(json, message), 0);
    EXPECT_EQ(zb::updateScanCodeLoginUserId_01("AA-1700000000000", "", message, t::recordCompletion), 0);
    EXPECT_EQ(message, "扫码成功");
    const auto confirm = platform->lastRequest("updateScanCodeLoginUserId_01");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->server, platform_double::Server::Cloud);
    EXPECT_EQ(confirm->get<unsigned long long>(0), 100001ULL);
    EXPECT_EQ(confirm->get<std::string>(1), "demo-token-5f1c9a");

    // Drops the phone's session, so that g_isLogin afterwards can only come from the scan-code
    // login itself.
    resetSession();
    EXPECT_EQ(zb::scanCodeLogin_01("AA-1700000000000", 0, json, message), 0);
    EXPECT_TRUE(zb::g_isLogin);
    const auto request = platform->lastRequest("scanCodeLogin_01");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->get<std::string>(2), "");
    EXPECT_EQ(request->get<short>(3), short{1});
}

TEST_F(SignInTest, PostLoginCallsWithAnEmptyServerListFailWithoutAConnect)
{
    startPlatform();
    // The login still succeeds, since it goes to the authentication server from the configuration;
    // only the calls after it depend on the lists it delivered.
    platform->setServerLists("", "", "");
    std::string json, message;
    ASSERT_EQ(login(json, message), 0);
    // Removes the login's own entry, so index 0 below is the logoff.
    t::completions().clear();

    EXPECT_EQ(zb::logoffUser_01(message, t::recordCompletion), zb::kEmptyServerList);
    EXPECT_EQ(zb::updateScanCodeLoginUserId_01("code", "", message, t::recordCompletion),
              zb::kEmptyServerList);
    EXPECT_EQ(message, "");
    // Both failures are reported through the callback as well as by the return value, once per
    // call.
    ASSERT_EQ(t::completions().size(), 2u);
    EXPECT_EQ(t::completions()[0].command, "logoffUser_01");
    EXPECT_EQ(t::completions()[0].code, zb::kEmptyServerList);
    // A logoff that reached no server leaves the user signed in.
    EXPECT_TRUE(zb::g_isLogin);
}

TEST_F(SignInTest, LogoffOnTheSuccessPathReturnsZeroWithoutCallbackAndDisconnects)
{
    startPlatform();
    std::string json, message;
    ASSERT_EQ(login(json, message), 0);
    // An employee id different from user id 100001 shows which of the two the messaging disconnect
    // sends in field 2.
    g_employeeId = 200001;
    t::completions().clear();
    // A positive code takes the success path, but the caller gets 0 and not 3. The text "注销中" is
    // lost too, because the disconnect that follows writes its own message.
    platform->script("logoffUser_01", Script::answer(3, "注销中"));

    EXPECT_EQ(zb::logoffUser_01(message, t::recordCompletion), 0);

    EXPECT_TRUE(t::completions().empty());
    EXPECT_FALSE(zb::g_isLogin);
    EXPECT_TRUE(g_disconnectIM);
    // The message is what the messaging disconnect left.
    EXPECT_EQ(message, "已断开");
    const auto disconnect = platform->lastRequest("disConnectIM_01");
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(disconnect->server, platform_double::Server::Messaging);
    EXPECT_EQ(disconnect->get<unsigned long long>(2), 200001ULL);
    EXPECT_EQ(disconnect->get<short>(4), short{0});
}

TEST_F(SignInTest, LogoffRefusedByTheServerKeepsTheSession)
{
    startPlatform();
    std::string json, message;
    ASSERT_EQ(login(json, message), 0);
    t::completions().clear();
    // The counterpart of the previous test: a negative code is returned as it is and runs the
    // callback.
    platform->script("logoffUser_01", Script::answer(-5, "登录已失效"));

    EXPECT_EQ(zb::logoffUser_01(message, t::recordCompletion), -5);

    EXPECT_EQ(message, "登录已失效");
    EXPECT_TRUE(zb::g_isLogin);
    ASSERT_EQ(t::completions().size(), 1u);
    EXPECT_EQ(t::completions()[0].code, -5);
    // No disconnect request may have gone out, as the session is still in use.
    EXPECT_FALSE(platform->lastRequest("disConnectIM_01"));
}

TEST_F(SignInTest, LogoutAlwaysReturnsZeroAndKeepsTheSessionRecord)
{
    struct Case {
        const char* imServers;
        const char* message;
    };
    // With an empty im list there is no server to send the disconnect to; logout then sends no
    // such request and leaves an empty message, but still returns 0 and ends the login.
    for (const Case c : {Case{"127.0.0.1", "已断开"}, Case{"", ""}}) {
        SCOPED_TRACE(c.imServers);
        startPlatform();
        platform->setServerLists("127.0.0.1", c.imServers, "");
        std::string json, message;
        ASSERT_EQ(login(json, message), 0);
        t::completions().clear();

        EXPECT_EQ(zb::logout_01(5, message, t::recordCompletion), 0);

        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(t::completions().empty());
        EXPECT_FALSE(zb::g_isLogin);
        // Only g_isLogin changes. The user record stays filled and the heartbeat flag still reads
        // as running, so code that asks whether someone is signed in must look at g_isLogin and
        // not at the user id.
        EXPECT_EQ(zb::g_userState.userId, 100001u);
        EXPECT_FALSE(zb::_heartbeatStoping);
        const auto disconnect = platform->lastRequest("disConnectIM_01");
        // The request must exist exactly when the im list had a host.
        EXPECT_EQ(disconnect.has_value(), *c.imServers != '\0');
        if (disconnect) {
            // The first argument of logout_01 travels in field 4; the logoff test finds 0 in the
            // same place.
            EXPECT_EQ(disconnect->get<short>(4), short{5});
        }
        platform->stop();
    }
}

TEST_F(SignInTest, DisconnectWithoutAnyMessagingServerReturnsTheConnectCodeSilently)
{
    // There is no login in this test, so no server list has been delivered. The call returns the
    // code without running the callback, unlike logoffUser_01 in the same situation, and sets
    // g_disconnectIM even though nothing was sent.
    startPlatform();
    std::string message = "old";
    EXPECT_EQ(zb::disConnectIM_01(0, message, t::recordCompletion), zb::kEmptyServerList);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(t::completions().empty());
    EXPECT_TRUE(g_disconnectIM);
}

} // namespace
