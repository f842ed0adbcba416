// A C host: loads libzemto.so with dlopen, as a front end written in another
// language would, and signs in through the exported functions only.

#include "ClientConfig.h"
#include "PlatformDouble.h"

#include "../support/DbTestSupport.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace t = zemto::test;
using platform_double::Script;

namespace {

using InitFn = void (*)(const char*, int);
using LoginFn = int (*)(const char*, unsigned, const char*, unsigned, const char*, unsigned, short, int*);
using GetJsonDataFn = int (*)(char*, int);
using LogoutFn = int (*)(int, int*);

std::string demoKey(const std::string& name)
{
    std::ifstream in(std::string(ZEMTO_SOURCE_DIR) + "/tools/platform-double/demo/" + name);
    std::string text;
    in >> text;
    return text;
}

class CHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = dlopen(ZEMTO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        init = reinterpret_cast<InitFn>(dlsym(library, "init"));
        login = reinterpret_cast<LoginFn>(dlsym(library, "_login_01"));
        getJsonData = reinterpret_cast<GetJsonDataFn>(dlsym(library, "_getJsonData"));
        logout = reinterpret_cast<LogoutFn>(dlsym(library, "_logout_01"));
        ASSERT_TRUE(init && login && getJsonData && logout);
        // Nothing but the C interface leaves the library.
        EXPECT_EQ(dlsym(library, "_ZN5zemto8business6configE"), nullptr); // zemto::business::config
    }
    void TearDown() override
    {
        if (platform) {
            platform->stop();
        }
        // The library stays loaded: its globals may still be torn down at exit.
    }

    void start(bool crypt)
    {
        platform_double::PlatformDouble::Options options;
        platform_double::ClientConfig conf;
        if (crypt) {
            // The double's packet layer is its own; only the key text is needed here.
            options.privateKey = decodePrivateKey();
            conf.crypt = true;
        }
        platform = std::make_unique<platform_double::PlatformDouble>(options);
        ASSERT_TRUE(platform->start());
        conf.authPort = platform->authPort();
        conf.cloudPort = platform->cloudPort();
        conf.imPort = platform->imPort();
        conf.publicKey = demoKey("public.key");
        t::writeText(folder / "zemto.client.conf", platform_double::clientConfigText(conf));
        init(folder.path().data(), static_cast<int>(folder.path().size()));
    }

    static std::shared_ptr<const mivat::crypto::RSAKeyInfo> decodePrivateKey();

    int signIn(const std::string& password, int* len)
    {
        return login(account.data(), static_cast<unsigned>(account.size()), password.data(),
                     static_cast<unsigned>(password.size()), "", 0, 0, len);
    }

    std::string fetch(int len)
    {
        std::vector<char> buffer(static_cast<size_t>(len));
        EXPECT_EQ(getJsonData(buffer.data(), len), 0);
        return std::string(buffer.begin(), buffer.end());
    }

    void* library = nullptr;
    InitFn init = nullptr;
    LoginFn login = nullptr;
    GetJsonDataFn getJsonData = nullptr;
    LogoutFn logout = nullptr;
    t::TempFolder folder;
    std::unique_ptr<platform_double::PlatformDouble> platform;
    const std::string account = platform_double::SeedUser().account;
    const std::string password = platform_double::SeedUser().password;
};

} // namespace

#include "buffer/BodyCipher.h"

std::shared_ptr<const mivat::crypto::RSAKeyInfo> CHost::decodePrivateKey()
{
    return mivat::buffer::decodeRsaKey(demoKey("private.key"));
}

namespace {

class CHostCrypt : public CHost, public ::testing::WithParamInterface<bool> {};

TEST_P(CHostCrypt, SignsInAndFetchesTheResultUnderTheBufferRules)
{
    start(GetParam());
    int len = 0;
    ASSERT_EQ(signIn(password, &len), 0);
    const std::string expected = "{\"description\":\"登录成功\",\"key\":\"demo-key-8b27e4\","
                                 "\"mobile\":\"18800000001\",\"name\":\"张三\","
                                 "\"token\":\"demo-token-5f1c9a\",\"userId\":100001}\n";
    ASSERT_EQ(len, static_cast<int>(expected.size()));

    std::vector<char> small(static_cast<size_t>(len) - 1);
    EXPECT_EQ(getJsonData(small.data(), len - 1), -200);
    EXPECT_EQ(fetch(len), expected);
    EXPECT_EQ(getJsonData(small.data(), 0), 0); // nothing left

    ASSERT_EQ(logout(0, &len), 0);
    EXPECT_EQ(fetch(len), "{\"description\":\"已断开\"}\n");
}

INSTANTIATE_TEST_SUITE_P(CryptOffAndOn, CHostCrypt, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Crypt" : "Plain"; });

TEST_F(CHost, NoSecretReachesStandardOutputDuringALogin)
{
    start(false);
    const platform_double::SeedUser user;
    int len = 0;

    ::testing::internal::CaptureStdout();
    // A refused login, an undecodable reply (the codec reports it) and a good one.
    signIn("wrong-" + password, &len);
    platform->script("login_01", Script::with(Script::Action::WrongClass));
    signIn(password, &len);
    platform->clearScripts();
    const int code = signIn(password, &len);
    const std::string output = ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(code, 0);
    EXPECT_NE(output.find("UnexpectedResponse_01"), std::string::npos) << output;
    for (const std::string& secret : {user.password, user.token, user.key}) {
        EXPECT_EQ(output.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(fetch(len).find(user.token), std::string::npos);
}

// A count of 2^31 or more is -1 or another negative int on the host's side,
// never the length of its buffer: refused before a byte is read.
TEST_F(CHost, CountsOfTwoToTheThirtyFirstOrMoreAreRefused)
{
    start(false);
    const std::vector<char> text(account.begin(), account.end()); // on the heap, exactly this long
    const auto n = static_cast<unsigned>(text.size());
    for (const unsigned count : {0x80000000u, 0xFFFFFFFFu}) {
        int len = -7;
        EXPECT_EQ(login(text.data(), count, text.data(), n, "", 0, 0, &len), -1005) << count;
        EXPECT_EQ(login(text.data(), n, text.data(), count, "", 0, 0, &len), -1005) << count;
        EXPECT_EQ(login(text.data(), n, text.data(), n, text.data(), count, 0, &len), -1005) << count;
        EXPECT_EQ(len, -7) << "nothing stored";
    }
}

// Server texts go into the answer as they came; ill-formed UTF-8 among them
// becomes U+FFFD so that a strict JSON parser on the host still reads it.
TEST_F(CHost, IllFormedUtf8FromTheServerBecomesReplacementCharacters)
{
    start(false);
    platform->withState([](platform_double::PlatformState& s) { s.user.name = "A\xff" "B\xe5\xbc" "张三"; });
    int len = 0;
    ASSERT_EQ(signIn(password, &len), 0);
    const std::string json = fetch(len);
    EXPECT_NE(json.find("\"name\":\"A\xEF\xBF\xBD" "B\xEF\xBF\xBD" "张三\""), std::string::npos) << json;
    EXPECT_EQ(len, static_cast<int>(json.size()));
}

} // namespace
