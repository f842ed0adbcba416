/*
 * Runs the account calls against the platform double and checks what the caller can observe: the
 * recorded request, the return code, the output strings, the session state in g_userState and the
 * recorded completions. Tests start the platform first, then the upload server where head images
 * are involved, and sign in last if the call needs a session. Signing in clears the completions,
 * so later counts cover the tested calls alone. Outputs and state are often preset to marker
 * values such as "kept", "old" or 42, which tells an untouched value from one that was rewritten.
 */
#include "AccountFixture.h"

#include "account/Account.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Request;
using platform_double::Script;
using platform_double::Server;
using platform_double::UploadReply;

namespace {

// Compared as a whole string, so the alphabetical key order, the absence of spaces and the closing
// newline all count. The reply's code and description have no place in it.
const std::string kAccountJson = "{\"balance\":12.5,\"email\":\"zhangsan@example.com\","
                                 "\"headImage\":\"http://127.0.0.1/head/100001.png\",\"introduction\":\"你好\","
                                 "\"mobile\":\"18800000001\",\"name\":\"张三\",\"userId\":100001}\n";

class AccountTest : public t::AccountFixture {};

TEST_F(AccountTest, EveryCallSendsItsFieldsToItsServer)
{
    using U = unsigned long long;
    // Must equal the token that the double hands out at login, because the checks below look for
    // it in the session calls.
    const std::string token = "demo-token-5f1c9a";
    // The call is split into run and check so that one loop can put the same steps around each of
    // them. Some lambdas capture the token or the fixture by reference, which holds because the
    // table is used up inside this test.
    struct Case {
        const char* call;
        std::function<int16_t(std::string& message)> run;
        Server server;
        std::function<void(const Request&)> check;
    };
    const std::vector<Case> cases = {
        {"createAccount_01",
         [](auto& m) {
             std::string json;
             return zb::createAccount_01("18800000009", "pw1", true, 3, json, m);
         },
         Server::Authentication,
         [](const Request& r) {
             // The count is asserted before the fields are read by index. A failed ASSERT leaves
             // only this lambda, so the loop still goes on to the next call.
             ASSERT_EQ(r.fields.size(), 5u);
             EXPECT_EQ(r.get<std::string>(0), "18800000009");
             EXPECT_EQ(r.get<std::string>(1), "pw1");
             EXPECT_EQ(r.get<bool>(2), true);
             EXPECT_EQ(r.get<short>(3), short{3});
             // The call passes four values, yet five fields travel: the last is an empty text that
             // the caller has no say in.
             EXPECT_EQ(r.get<std::string>(4), "");
         }},
        {"createAccount_02",
         [](auto& m) {
             std::string json;
             // The negative number shows that the sign of the short survives the trip.
             return zb::createAccount_02("a", "b", "c", false, -2, json, m);
         },
         Server::Authentication,
         [](const Request& r) {
             ASSERT_EQ(r.fields.size(), 6u);
             EXPECT_EQ(r.get<std::string>(2), "c");
             EXPECT_EQ(r.get<bool>(3), false);
             EXPECT_EQ(r.get<short>(4), short{-2});
             EXPECT_EQ(r.get<std::string>(5), "");
         }},
        {"refreshAccount_01",
         [](auto& m) {
             std::string json;
             return zb::refreshAccount_01(json, m);
         },
         Server::Cloud,
         [&](const Request& r) {
             ASSERT_EQ(r.fields.size(), 2u);
             // Neither value is an argument of the call; both come from the session that signIn
             // set up.
             EXPECT_EQ(r.get<U>(0), 100001u);
             EXPECT_EQ(r.get<std::string>(1), token);
         }},
        {"setUserHeadImage_01", [](auto& m) { return zb::setUserHeadImage_01("http://h/x.png", m); },
         Server::Cloud,
         [&](const Request& r) {
             ASSERT_EQ(r.fields.size(), 3u);
             EXPECT_EQ(r.get<U>(0), 100001u);
             EXPECT_EQ(r.get<std::string>(1), token);
             EXPECT_EQ(r.get<std::string>(2), "http://h/x.png");
         }},
        {"editAccountInfo_01", [](auto& m) { return zb::editAccountInfo_01("李四", "l@s.cn", true, "t3", false, m); },
         Server::Cloud,
         [&](const Request& r) {
             // User id and token come first, so the five arguments start at index 2.
             ASSERT_EQ(r.fields.size(), 7u);
             EXPECT_EQ(r.get<std::string>(1), token);
             EXPECT_EQ(r.get<std::string>(2), "李四");
             EXPECT_EQ(r.get<std::string>(3), "l@s.cn");
             EXPECT_EQ(r.get<bool>(4), true);
             EXPECT_EQ(r.get<std::string>(5), "t3");
             EXPECT_EQ(r.get<bool>(6), false);
         }},
        {"editAccountIntroduction_01", [](auto& m) { return zb::editAccountIntroduction_01("简介", m); },
         Server::Cloud,
         [&](const Request& r) {
             ASSERT_EQ(r.fields.size(), 3u);
             EXPECT_EQ(r.get<U>(0), 100001u);
             EXPECT_EQ(r.get<std::string>(2), "简介");
         }},
        // To the authentication host recorded at login, on the authentication port.
        {"setLoginPassword_01", [&](auto& m) { return zb::setLoginPassword_01(password(), "newPw", m); },
         Server::Authentication,
         [&](const Request& r) {
             ASSERT_EQ(r.fields.size(), 4u);
             EXPECT_EQ(r.get<U>(0), 100001u);
             EXPECT_EQ(r.get<std::string>(1), token);
             EXPECT_EQ(r.get<std::string>(3), "newPw");
         }},
        // 0 as the first field although a user is signed in.
        {"verifyMobileExisted_01", [](auto& m) { return zb::verifyMobileExisted_01("18800000001", m); },
         Server::Authentication,
         [](const Request& r) {
             ASSERT_EQ(r.fields.size(), 2u);
             EXPECT_EQ(r.get<U>(0), 0u);
             EXPECT_EQ(r.get<std::string>(1), "18800000001");
         }},
        {"getBackLoginPassword_01", [](auto& m) { return zb::getBackLoginPassword_01("18800000001", m); },
         Server::Authentication,
         [](const Request& r) {
             ASSERT_EQ(r.fields.size(), 2u);
             EXPECT_EQ(r.get<U>(0), 0u);
         }},
        // The recovery steps send the stored user id and no token.
        {"sendSMSVerifyCode_01", [](auto& m) { return zb::sendSMSVerifyCode_01("18800000001", true, m); },
         Server::Authentication,
         [](const Request& r) {
             ASSERT_EQ(r.fields.size(), 3u);
             EXPECT_EQ(r.get<U>(0), 100001u);
             EXPECT_EQ(r.get<std::string>(1), "18800000001");
             EXPECT_EQ(r.get<bool>(2), true);
         }},
        {"verifySendSMS_01", [](auto& m) { return zb::verifySendSMS_01("18800000001", "246810", false, m); },
         Server::Authentication,
         [](const Request& r) {
             ASSERT_EQ(r.fields.size(), 4u);
             EXPECT_EQ(r.get<U>(0), 100001u);
             EXPECT_EQ(r.get<std::string>(2), "246810");
             EXPECT_EQ(r.get<bool>(3), false);
         }},
        {"verifyGetBackLoginPassword_01",
         [](auto& m) { return zb::verifyGetBackLoginPassword_01("246810", "np", m); }, Server::Authentication,
         [](const Request& r) {
             ASSERT_EQ(r.fields.size(), 3u);
             EXPECT_EQ(r.get<U>(0), 100001u);
             EXPECT_EQ(r.get<std::string>(1), "246810");
             EXPECT_EQ(r.get<std::string>(2), "np");
         }},
        {"addUserMobileUniqueIdentity_01",
         [](auto& m) { return zb::addUserMobileUniqueIdentity_01("18800000001", "device-1", m); },
         Server::Authentication,
         [](const Request& r) {
             // Two texts and nothing else: neither the user id nor the token is sent, even though
             // a session exists.
             ASSERT_EQ(r.fields.size(), 2u);
             EXPECT_EQ(r.get<std::string>(0), "18800000001");
             EXPECT_EQ(r.get<std::string>(1), "device-1");
         }},
    };
    startPlatform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh session for each case is needed because the calls alter shared state.
        // createAccount_01, for one, stores the id of the new account, and without a new login the
        // following cases would send that id where 100001 is expected.
        resetSession();
        signIn();
        std::string message = "old";
        EXPECT_EQ(c.run(message), 0);
        EXPECT_NE(message, "old");
        // Looked up by call name, so the login made by signIn is not mistaken for the call under
        // test.
        const auto request = platform->lastRequest(c.call);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->server, c.server);
        c.check(*request);
    }
}

TEST_F(AccountTest, CreateAccountStoresTheNewIdAndWritesItsJson)
{
    startPlatform();
    std::string json = "kept";
    std::string message;

    // The seeded user has id 100001, so the double gives the first new account 100002 and the next
    // 100003. Creating an account overwrites the session's user id without any login.
    EXPECT_EQ(zb::createAccount_01("18800000002", "pw", false, 0, json, message, t::recordCompletion), 0);
    EXPECT_EQ(json, "{\"userId\":100002}\n");
    EXPECT_EQ(message, "注册成功");
    EXPECT_EQ(zb::g_userState.userId, 100002u);

    EXPECT_EQ(zb::createAccount_02("18800000003", "pw", "x", false, 0, json, message, t::recordCompletion), 0);
    EXPECT_EQ(json, "{\"userId\":100003}\n");
    EXPECT_EQ(zb::g_userState.userId, 100003u);

    // Refused: nothing changes but the message.
    json = "kept";
    // The seeded account name is taken, which the double answers with -10. Both the JSON output
    // and the id of the last successful creation must survive this.
    EXPECT_EQ(zb::createAccount_01(account(), "pw", false, 0, json, message, t::recordCompletion), -10);
    EXPECT_EQ(json, "kept");
    EXPECT_EQ(message, "账号已存在");
    EXPECT_EQ(zb::g_userState.userId, 100003u);

    // The refused call counts as well: a completion is recorded for failure just as for success,
    // with the same code and message that the caller received.
    ASSERT_EQ(t::completions().size(), 3u);
    EXPECT_EQ(t::completions()[1].command, "createAccount_02");
    EXPECT_EQ(t::completions()[2].code, -10);
    EXPECT_EQ(t::completions()[2].message, "账号已存在");
}

TEST_F(AccountTest, RecoveryStepsCarryTheIdThatGetBackLoginPasswordStored)
{
    startPlatform();
    std::string message;
    // A marker that is no real account, so that a call which wrongly stores an id from its reply
    // is noticed.
    zb::g_userState.userId = 5;

    // A user id in these replies is not the session's.
    ASSERT_EQ(zb::verifyMobileExisted_01("18800000001", message), 0);
    // A code other than 246810 is answered with -8, and such a failure must leave the id alone
    // too.
    ASSERT_EQ(zb::verifySendSMS_01("18800000001", "000000", false, message), -8);
    EXPECT_EQ(zb::g_userState.userId, 5u);

    // The one recovery step that writes the user id. It has to run before the steps below, since
    // they send the stored id and would otherwise go out with 5.
    ASSERT_EQ(zb::getBackLoginPassword_01("18800000001", message), 0);
    EXPECT_EQ(zb::g_userState.userId, 100001u);
    ASSERT_EQ(zb::sendSMSVerifyCode_01("18800000001", false, message), 0);
    EXPECT_EQ(platform->lastRequest("sendSMSVerifyCode_01")->get<unsigned long long>(0), 100001ULL);
    ASSERT_EQ(zb::verifySendSMS_01("18800000001", "246810", false, message), 0);
    EXPECT_EQ(zb::verifyGetBackLoginPassword_01("246810", "recovered-Pw1", message), 0);
    EXPECT_EQ(message, "密码已重置");

    // Logging in with the new password proves that the reset took effect on the server, beyond the
    // success code of the last step.
    std::string json;
    EXPECT_EQ(zb::login_01(account(), "recovered-Pw1", "", 0, json, message), 0);
}

TEST_F(AccountTest, RefreshAccountTakesTheSuccessPathForZeroAndMinusNine)
{
    struct Case {
        short code;
        bool successPath;
    };
    // Success here is neither "zero" nor "not negative": 0, -9 and 4 all fill in the JSON and the
    // balance, while -5 leaves both as they were. Code that branches on the result must keep this
    // distinction.
    for (const Case c : {Case{0, true}, Case{-9, true}, Case{4, true}, Case{-5, false}}) {
        SCOPED_TRACE(c.code);
        startPlatform();
        signIn();
        // Set after signing in, so that it replaces whatever the login left there. The balance
        // then becomes 12.5 on the success path and stays 1.0 on the other.
        zb::g_userState.balance = 1.0f;
        // Only the code and the description are scripted; the account fields are still expected to
        // be those of the seeded user.
        platform->script("refreshAccount_01", Script::answer(c.code, "说明"));
        std::string json = "kept";
        std::string message;

        // The code is handed back unchanged, so a caller sees -9 or 4 even though the account was
        // refreshed.
        EXPECT_EQ(zb::refreshAccount_01(json, message, t::recordCompletion), c.code);

        EXPECT_EQ(message, "说明");
        EXPECT_EQ(json, c.successPath ? kAccountJson : "kept");
        EXPECT_FLOAT_EQ(zb::g_userState.balance, c.successPath ? 12.5f : 1.0f);
        ASSERT_EQ(t::completions().size(), 1u);
        EXPECT_EQ(t::completions()[0].command, "refreshAccount_01");
        EXPECT_EQ(t::completions()[0].code, c.code);
        // Each round starts a platform of its own, so the current one is stopped before the next
        // begins.
        platform->stop();
    }
}

TEST_F(AccountTest, EditsShowInTheNextRefresh)
{
    startPlatform();
    signIn();
    std::string message, json;
    ASSERT_EQ(zb::setUserHeadImage_01("http://h/new.png", message), 0);
    ASSERT_EQ(zb::editAccountInfo_01("李四", "ls@example.com", false, "", false, message), 0);
    ASSERT_EQ(zb::editAccountIntroduction_01("新简介", message), 0);
    ASSERT_EQ(zb::refreshAccount_01(json, message), 0);
    // Balance, mobile and user id are untouched by the three edits. The empty third text and the
    // two flags of editAccountInfo_01 leave no trace in this JSON.
    EXPECT_EQ(json, "{\"balance\":12.5,\"email\":\"ls@example.com\",\"headImage\":\"http://h/new.png\","
                    "\"introduction\":\"新简介\",\"mobile\":\"18800000001\",\"name\":\"李四\",\"userId\":100001}\n");
}

TEST_F(AccountTest, PostLoginCallsBeforeAnyLoginFailWithAnEmptyServerList)
{
    startPlatform();
    std::string json = "kept";
    // These calls depend on what a login records. setLoginPassword_01 belongs here although it
    // goes to the authentication server, because it uses the host noted at login and not the
    // configured one.
    const std::vector<std::pair<const char*, std::function<int16_t(std::string&)>>> calls = {
        {"refreshAccount_01", [&](auto& m) { return zb::refreshAccount_01(json, m, t::recordCompletion); }},
        {"setUserHeadImage_01", [](auto& m) { return zb::setUserHeadImage_01("u", m, t::recordCompletion); }},
        {"editAccountInfo_01",
         [](auto& m) { return zb::editAccountInfo_01("a", "b", true, "c", true, m, t::recordCompletion); }},
        {"editAccountIntroduction_01",
         [](auto& m) { return zb::editAccountIntroduction_01("i", m, t::recordCompletion); }},
        {"setLoginPassword_01", [](auto& m) { return zb::setLoginPassword_01("a", "b", m, t::recordCompletion); }},
    };
    for (const auto& [name, run] : calls) {
        SCOPED_TRACE(name);
        // Completions are shared by all rounds, so they are emptied to let each call be checked
        // for exactly one.
        t::completions().clear();
        std::string message = "old";
        // The failure is reported in three ways that must agree: the return code, a message
        // cleared from "old" to empty, and a completion carrying both.
        EXPECT_EQ(run(message), zb::kEmptyServerList);
        EXPECT_EQ(message, "");
        ASSERT_EQ(t::completions().size(), 1u);
        EXPECT_EQ(t::completions()[0].command, name);
        EXPECT_EQ(t::completions()[0].code, zb::kEmptyServerList);
        EXPECT_EQ(t::completions()[0].message, "");
    }
    EXPECT_EQ(json, "kept");
    // The platform is running, so an empty request list shows that the calls gave up before
    // sending anything.
    EXPECT_TRUE(platform->requests().empty());
}

TEST_F(AccountTest, ServerRefusalsAndBrokenRepliesChangeNothing)
{
    struct Case {
        Script script;
        int16_t code;
        const char* message;
    };
    // One refusal by the server and two replies that cannot be used. The refusal passes on the
    // server's own code and text; for the other two the code comes from the client and the message
    // is emptied, as there is no server text to show.
    const std::vector<Case> cases = {
        {Script::answer(-4, "拒绝"), -4, "拒绝"},
        {Script::with(Script::Action::WrongClass), zb::kUndecodableReply, ""},
        {Script::with(Script::Action::Truncate), zb::kReceiveFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        startPlatform();
        // Both calls are scripted because both store a user id when they succeed, and neither may
        // do so here.
        platform->script("createAccount_01", c.script);
        platform->script("getBackLoginPassword_01", c.script);
        // No login is needed for these two calls. The id is set by hand so that any write to it
        // would show.
        zb::g_userState.userId = 42;
        std::string json = "kept";
        std::string message = "old";

        EXPECT_EQ(zb::createAccount_01("1", "2", false, 0, json, message, t::recordCompletion), c.code);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(zb::getBackLoginPassword_01("18800000001", message, t::recordCompletion), c.code);

        EXPECT_EQ(json, "kept");
        EXPECT_EQ(zb::g_userState.userId, 42u);
        ASSERT_EQ(t::completions().size(), 2u);
        EXPECT_EQ(t::completions()[1].command, "getBackLoginPassword_01");
        EXPECT_EQ(t::completions()[1].code, c.code);
        platform->stop();
    }
}

TEST_F(AccountTest, AnUnreachableAuthenticationServerIsAConnectFailureWithAnEmptyMessage)
{
    startPlatform();
    // Must outlive the call below, since the port is only meant to refuse connections while this
    // object holds it.
    const t::RefusingPort refusing;
    // Changed after the platform has started, so that starting it cannot put the working port
    // back. The call needs no login, which makes the connection itself the step that fails, not an
    // empty server list.
    zb::config.authPort = refusing.port();
    std::string message = "old";

    EXPECT_EQ(zb::addUserMobileUniqueIdentity_01("m", "id", message, t::recordCompletion), zb::kConnectFailed);

    EXPECT_EQ(message, "");
    ASSERT_EQ(t::completions().size(), 1u);
    EXPECT_EQ(t::completions()[0].command, "addUserMobileUniqueIdentity_01");
    EXPECT_EQ(t::completions()[0].code, zb::kConnectFailed);
}

TEST_F(AccountTest, HeadImageFromMemoryIsUploadedThenSetOnTheCloudServer)
{
    startPlatform();
    startUploadServer();
    signIn();
    // Starts with the PNG signature, whose first byte is above 127 and which contains line breaks,
    // so a body treated as text on the way would no longer match. It holds no zero byte, so the
    // string takes in the whole literal.
    const std::string image = "\x89PNG\r\n\x1a\n-image-bytes";
    std::string address = "old";
    std::string message;

    EXPECT_EQ(zb::setUserHeadImageUrl_01(image.data(), static_cast<int>(image.size()), "png", address, message), 0);

    ASSERT_EQ(upload->uploads().size(), 1u);
    EXPECT_EQ(upload->uploads()[0].body, image);
    EXPECT_TRUE(upload->uploads()[0].signatureValid);
    // The port of the upload server is not fixed, so only the ends of the address are compared.
    // The ending comes from the "png" argument.
    EXPECT_THAT(address, ::testing::StartsWith("http://127.0.0.1:"));
    EXPECT_THAT(address, ::testing::EndsWith(".png"));
    EXPECT_EQ(message, "头像已更新");
    const auto set = platform->lastRequest("setUserHeadImage_01");
    ASSERT_TRUE(set);
    // The address returned to the caller and the one sent to the cloud server must be the same,
    // which ties the two steps together.
    EXPECT_EQ(set->get<std::string>(2), address);
}

TEST_F(AccountTest, HeadImageIsNotSetWhenTheUploadGivesNoAddress)
{
    struct Case {
        const char* name;
        std::string data;
        std::function<void(platform_double::UploadServer&)> arrange;
        const char* message;
    };
    // An upload counts only if the code is 0 and an address is present. The first case has code 0
    // but no address, the second an address but code -7, and both fail with the server's text as
    // message. The third is turned down for its three bytes of data, with a fixed message and no
    // scripted reply.
    const std::vector<Case> cases = {
        {"no address", "image-bytes",
         [](auto& server) { server.script({200, "{\"code\":0,\"msg\":\"无地址\"}"}); }, "无地址"},
        {"refused", "image-bytes",
         [](auto& server) { server.script({200, "{\"code\":-7,\"msg\":\"太大\",\"url\":\"http://x/y\"}"}); }, "太大"},
        {"too short", "abc", [](auto&) {}, "data is invalid."},
    };
    startPlatform();
    startUploadServer();
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what an earlier case may have left queued, so that each case meets only its own
        // reply.
        upload->clearScript();
        c.arrange(*upload);
        std::string address = "old";
        std::string message;

        EXPECT_EQ(zb::setUserHeadImageUrl_01(c.data.data(), static_cast<int>(c.data.size()), "png", address, message),
                  zb::kUploadFailed);

        // Holds for the refused case too, where the reply does contain an address: it must not
        // leak out to the caller.
        EXPECT_EQ(address, "old");
        EXPECT_EQ(message, c.message);
    }
    // Checked once after the loop, which covers all the cases: a failed upload must never lead to
    // the second step.
    EXPECT_FALSE(platform->lastRequest("setUserHeadImage_01"));
}

TEST_F(AccountTest, AFailedSetAfterAGoodUploadReturnsItsCodeWithTheAddressFilledIn)
{
    // The upload server is reached through its settings alone, so the first step works without a
    // login and the second is the one that fails.
    startPlatform();
    startUploadServer();
    const std::string image = "image-bytes";
    std::string address, message;

    // No login: the cloud server list is empty.
    EXPECT_EQ(zb::setUserHeadImageUrl_01(image.data(), static_cast<int>(image.size()), "jpg", address, message),
              zb::kEmptyServerList);

    // The caller gets an error together with a filled address: the image is on the upload server
    // but not set as head image. A non-zero result therefore does not mean that nothing was
    // uploaded.
    EXPECT_THAT(address, ::testing::EndsWith(".jpg"));
    EXPECT_EQ(upload->uploads().size(), 1u);
}

} // namespace
