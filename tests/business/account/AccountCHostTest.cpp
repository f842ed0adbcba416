// A C host of the account, key and address functions: it reaches
// libzemto.so only through dlopen, so a function that the library does not
// export is a failure here.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using RsaFn = long (*)(const char*, int, const char*, long, char*);

std::string demoKey(const std::string& name)
{
    std::ifstream in(std::string(ZEMTO_SOURCE_DIR) + "/tools/platform-double/demo/" + name);
    std::string text;
    in >> text;
    return text;
}

class AccountCHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = dlopen(ZEMTO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
    }
    // The library stays loaded: its globals may still be torn down at exit.

    void* library = nullptr;
};

TEST_F(AccountCHost, EveryFunctionIsExported)
{
    for (const char* name :
         {"_createAccount_01", "_createAccount_02", "_refreshAccount_01", "_setUserHeadImage_01",
          "_setUserHeadImageUrl_01", "_editAccountInfo_01", "_editAccountIntroduction_01", "_setLoginPassword_01",
          "_verifyMobileExisted_01", "_getBackLoginPassword_01", "_verifyGetBackLoginPassword_01",
          "_sendSMSVerifyCode_01", "_verifySendSMS_01", "_addUserMobileUniqueIdentityRequest_01",
          "_getApplicationURL", "rsaEncrypt", "rsaDecrypt"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    // The helpers behind them stay inside.
    EXPECT_EQ(dlsym(library, "_ZN5zemto8business9aesEncodeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
              nullptr);
}

TEST_F(AccountCHost, RsaTextsRoundTripThroughTheExportedFunctions)
{
    const auto encrypt = reinterpret_cast<RsaFn>(dlsym(library, "rsaEncrypt"));
    const auto decrypt = reinterpret_cast<RsaFn>(dlsym(library, "rsaDecrypt"));
    ASSERT_TRUE(encrypt && decrypt);
    const std::string pub = demoKey("public.key");
    const std::string priv = demoKey("private.key");
    const std::string data = "demo-Passw0rd";

    std::vector<char> cipher(1024, '#');
    const long written =
        encrypt(pub.data(), static_cast<int>(pub.size()), data.data(), static_cast<long>(data.size()), cipher.data());
    ASSERT_GT(written, 0);
    std::vector<char> plain(1024, '#');
    EXPECT_EQ(decrypt(priv.data(), static_cast<int>(priv.size()), cipher.data(), written, plain.data()),
              static_cast<long>(data.size()));
    EXPECT_EQ(std::string(plain.data(), data.size() + 1), data + "#");
}

} // namespace
