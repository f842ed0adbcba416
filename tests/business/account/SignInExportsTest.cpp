/*
 * Drives the exported C sign-in functions against the platform double and checks what each leaves
 * for the host. A call that produces JSON stores it in g_strJsonData and reports its length
 * through `len`; the test then collects it with _getJsonData. The fixture signs in with copies of
 * the seeded credentials, which a test can change to provoke a refusal. Other tests check which
 * functions replace the stored text, which leave it alone, and that refused arguments cause no
 * request.
 */
#include "PlatformFixture.h"

#include "account/SignInExports.h"
#include "common/CInterface.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;

namespace {

class SignInExports : public t::PlatformFixture {
protected:
    void SetUp() override
    {
        // The platform has to run first, because account() and password() read the credentials
        // from its state. The copies remain usable after a test stops it.
        startPlatform();
        accountText = account();
        passwordText = password();
    }

    int login(int* len)
    {
        return _login_01(accountText.data(), static_cast<unsigned>(accountText.size()), passwordText.data(),
                         static_cast<unsigned>(passwordText.size()), nullptr, 0, 0, len);
    }

    // Fetches the stored result into a buffer of exactly `len` bytes.
    std::string fetch(int len)
    {
        // One place more than the announced length, filled with "#", reveals a write past the end.
        std::vector<char> buffer(static_cast<size_t>(len) + 1, '#');
        EXPECT_EQ(_getJsonData(buffer.data(), len), 0);
        EXPECT_EQ(buffer.back(), '#'); // no NUL after the text
        return std::string(buffer.data(), static_cast<size_t>(len));
    }

    std::string accountText;
    std::string passwordText;
};

TEST_F(SignInExports, LoginStoresTheCallsMembersWithTheDescription)
{
    int len = -1;
    EXPECT_EQ(login(&len), 0);
    // The members come in alphabetical order, and the closing newline is part of the length
    // reported to the host.
    const std::string expected = "{\"description\":\"登录成功\",\"key\":\"demo-key-8b27e4\","
                                 "\"mobile\":\"18800000001\",\"name\":\"张三\","
                                 "\"token\":\"demo-token-5f1c9a\",\"userId\":100001}\n";
    EXPECT_EQ(len, static_cast<int>(expected.size()));
    EXPECT_EQ(fetch(len), expected);
    // A null pointer with a count of 0 went out as an empty text.
    EXPECT_EQ(platform->lastRequest("login_01")->get<std::string>(3), "");
}

TEST_F(SignInExports, AFailedLoginStoresTheDescriptionAlone)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int code;
        const char* json;
    };
    // The order matters: the arrangements change shared state and nothing undoes them, so stopping
    // the platform has to come last.
    const std::vector<Case> cases = {
        {"refused", [&] { passwordText = "wrong"; }, -3, "{\"description\":\"密码错误\"}\n"},
        {"unreachable", [&] { platform->stop(); }, zb::kConnectFailed, "{\"description\":\"\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        int len = -1;
        EXPECT_EQ(login(&len), c.code);
        // strlen counts UTF-8 bytes, as the exported length does, not characters.
        EXPECT_EQ(len, static_cast<int>(std::strlen(c.json)));
        EXPECT_EQ(fetch(len), c.json);
    }
}

TEST_F(SignInExports, FunctionsWithoutJsonLeaveTheStoredResultAndWritersReplaceIt)
{
    int len = 0;
    ASSERT_EQ(login(&len), 0);
    // A copy, so that the comparison further down notices a change to the global.
    const std::string stored = zb::g_strJsonData;

    const std::string mobile = "18800000001";
    EXPECT_EQ(_getShareLoginVerifyCode_01(mobile.data(), static_cast<unsigned>(mobile.size())), 0);
    EXPECT_EQ(_updateScanCodeLoginUserId_01("code", 4, nullptr, 0), 0);
    EXPECT_EQ(zb::g_strJsonData, stored);

    int logoutLength = 0;
    EXPECT_EQ(_logout_01(1, &logoutLength), 0);
    EXPECT_EQ(fetch(logoutLength), "{\"description\":\"已断开\"}\n");
}

TEST_F(SignInExports, TextsThatCannotBeMadeAreRefusedBeforeAnythingRuns)
{
    // Recognisable values for the stored text and for `len` show that a refused call writes to
    // neither.
    zb::g_strJsonData = "earlier\n";
    int len = -7;
    EXPECT_EQ(_login_01(nullptr, 5, "pw", 2, nullptr, 0, 0, &len), zb::kArgumentRefused);
    EXPECT_EQ(_shareLogin_01(nullptr, 1, 0, 0, &len), zb::kArgumentRefused);
    EXPECT_EQ(_getShareLoginVerifyCode_01(nullptr, 3), zb::kArgumentRefused);
    EXPECT_EQ(len, -7);
    EXPECT_EQ(zb::g_strJsonData, "earlier\n");
    // The refusal comes before any network traffic, so the platform has seen nothing.
    EXPECT_TRUE(platform->requests().empty());
}

TEST_F(SignInExports, LogoutWithoutAMessagingServerStillReturnsZero)
{
    // Has to be set before the login, so that the session starts without the address that logout
    // needs.
    platform->setServerLists("127.0.0.1", "", "");
    int len = 0;
    ASSERT_EQ(login(&len), 0);
    EXPECT_EQ(_logout_01(0, &len), 0);
    EXPECT_EQ(fetch(len), "{\"description\":\"\"}\n");
    // Logout ends the session locally even though the empty description shows that no disconnect
    // was confirmed.
    EXPECT_FALSE(zb::g_isLogin);
}

TEST_F(SignInExports, LogoffReturnsTheCallsCode)
{
    int len = 0;
    // The fixture cleared the server lists and nobody has signed in yet, so there is no server to
    // ask.
    EXPECT_EQ(_logoffUser_01(), zb::kEmptyServerList);
    ASSERT_EQ(login(&len), 0);
    EXPECT_EQ(_logoffUser_01(), 0);
    EXPECT_FALSE(zb::g_isLogin);
    // Looks at the platform's own state, since a return code of 0 alone would not prove that the
    // account was removed there.
    EXPECT_TRUE(platform->withState([](auto& s) { return s.accountRemoved; }));
}

} // namespace
