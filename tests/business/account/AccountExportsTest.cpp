#include "AccountFixture.h"

#include "account/AccountExports.h"
#include "common/CInterface.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;

namespace {

unsigned count(const std::string& text)
{
    return static_cast<unsigned>(text.size());
}

class AccountExports : public t::AccountFixture {
protected:
    void SetUp() override { startPlatform(); }

    // Fetches the stored result into a buffer of exactly `len` bytes.
    std::string fetch(int len)
    {
        std::vector<char> buffer(static_cast<size_t>(len) + 1, '#');
        EXPECT_EQ(_getJsonData(buffer.data(), len), 0);
        EXPECT_EQ(buffer.back(), '#');
        return std::string(buffer.data(), static_cast<size_t>(len));
    }
};

TEST_F(AccountExports, EachFunctionStoresItsMembersWithTheDescription)
{
    const std::string mobile = "18800000001";
    struct Case {
        const char* name;
        std::function<int(int*)> run;
        const char* json;
    };
    const std::vector<Case> cases = {
        {"_createAccount_01",
         [](int* len) { return _createAccount_01("18800000002", 11, "pw", 2, true, 1, len); },
         "{\"description\":\"注册成功\",\"userId\":100002}\n"},
        {"_createAccount_02",
         [](int* len) { return _createAccount_02("18800000003", 11, "pw", 2, nullptr, 0, false, 0, len); },
         "{\"description\":\"注册成功\",\"userId\":100003}\n"},
        {"_verifyMobileExisted_01",
         [&](int* len) { return _verifyMobileExisted_01(mobile.data(), count(mobile), len); },
         "{\"description\":\"手机号已注册\"}\n"},
        {"_getBackLoginPassword_01",
         [&](int* len) { return _getBackLoginPassword_01(mobile.data(), count(mobile), len); },
         "{\"description\":\"请验证手机号\"}\n"},
        {"_sendSMSVerifyCode_01",
         [&](int* len) { return _sendSMSVerifyCode_01(mobile.data(), count(mobile), true, len); },
         "{\"description\":\"验证码已发送\"}\n"},
        {"_verifySendSMS_01",
         [&](int* len) { return _verifySendSMS_01(mobile.data(), count(mobile), "246810", 6, false, len); },
         "{\"description\":\"验证成功\"}\n"},
        {"_verifyGetBackLoginPassword_01",
         [&](int* len) { return _verifyGetBackLoginPassword_01("246810", 6, "Np-1", 4, len); },
         "{\"description\":\"密码已重置\"}\n"},
        {"_addUserMobileUniqueIdentityRequest_01",
         [&](int* len) { return _addUserMobileUniqueIdentityRequest_01(mobile.data(), count(mobile), "d", 1, len); },
         "{\"description\":\"绑定成功\"}\n"},
        {"_setLoginPassword_01 before any login",
         [](int* len) { return _setLoginPassword_01("a", 1, "b", 1, len); }, "{\"description\":\"\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int len = -1;
        const int code = c.run(&len);
        EXPECT_EQ(code, std::strstr(c.name, "before") ? zb::kEmptyServerList : 0);
        EXPECT_EQ(len, static_cast<int>(std::strlen(c.json)));
        EXPECT_EQ(fetch(len), c.json);
    }
    EXPECT_EQ(platform->lastRequest("addUserMobileUniqueIdentity_01")->get<std::string>(1), "d");
}

TEST_F(AccountExports, SessionFunctionsStoreTheirResults)
{
    int len = 0;
    EXPECT_EQ(_refreshAccount_01(&len), zb::kEmptyServerList);
    EXPECT_EQ(fetch(len), "{\"description\":\"\"}\n");

    signIn();
    ASSERT_EQ(_refreshAccount_01(&len), 0);
    EXPECT_EQ(fetch(len), "{\"balance\":12.5,\"description\":\"查询成功\",\"email\":\"zhangsan@example.com\","
                          "\"headImage\":\"http://127.0.0.1/head/100001.png\",\"introduction\":\"你好\","
                          "\"mobile\":\"18800000001\",\"name\":\"张三\",\"userId\":100001}\n");

    EXPECT_EQ(_setUserHeadImage_01("http://h/1.png", 14, &len), 0);
    EXPECT_EQ(fetch(len), "{\"description\":\"头像已更新\"}\n");
    EXPECT_EQ(_editAccountInfo_01("李四", 6, "e@x.cn", 6, true, nullptr, 0, false, &len), 0);
    EXPECT_EQ(fetch(len), "{\"description\":\"资料已保存\"}\n");
    EXPECT_EQ(_editAccountIntroduction_01("hi", 2, &len), 0);
    EXPECT_EQ(fetch(len), "{\"description\":\"简介已保存\"}\n");

    // A refusal by the server: its description alone.
    EXPECT_EQ(_setLoginPassword_01("wrong", 5, "new", 3, &len), -3);
    EXPECT_EQ(fetch(len), "{\"description\":\"原密码错误\"}\n");
}

TEST_F(AccountExports, TextsThatCannotBeMadeAreRefusedBeforeAnythingRuns)
{
    zb::g_strJsonData = "earlier\n";
    int len = -7;
    EXPECT_EQ(_createAccount_01(nullptr, 3, "pw", 2, false, 0, &len), zb::kArgumentRefused);
    EXPECT_EQ(_editAccountInfo_01("a", 1, "b", 1, false, nullptr, 9, false, &len), zb::kArgumentRefused);
    EXPECT_EQ(_verifySendSMS_01("a", 1, nullptr, 1, false, &len), zb::kArgumentRefused);
    EXPECT_EQ(_setUserHeadImageUrl_01("/tmp/x", -1, "png", 3), zb::kArgumentRefused);
    EXPECT_EQ(_setUserHeadImageUrl_01(nullptr, 4, "png", 3), zb::kArgumentRefused);
    EXPECT_EQ(len, -7);
    EXPECT_EQ(zb::g_strJsonData, "earlier\n");
    EXPECT_TRUE(platform->requests().empty());
}

TEST_F(AccountExports, HeadImageFromAFileIsUploadedAndSetWithoutAJsonResult)
{
    startUploadServer();
    signIn();
    const std::string image = std::string("\xff\xd8\xff\xe0", 4) + std::string(3000, '\0') + "jpeg-end";
    const std::string path = folder / "head.jpg";
    t::writeText(path, image);
    zb::g_strJsonData = "earlier\n";

    EXPECT_EQ(_setUserHeadImageUrl_01(path.data(), static_cast<int>(path.size()), "jpg", 3), 0);

    ASSERT_EQ(upload->uploads().size(), 1u);
    EXPECT_EQ(upload->uploads()[0].body, image);
    EXPECT_EQ(upload->uploads()[0].extName, "jpg");
    const auto set = platform->lastRequest("setUserHeadImage_01");
    ASSERT_TRUE(set);
    EXPECT_NE(set->get<std::string>(2)->find(".jpg"), std::string::npos);
    EXPECT_EQ(zb::g_strJsonData, "earlier\n");
}

TEST_F(AccountExports, HeadImageFilesThatCannotBeUploadedAreRefusedWithoutAskingTheServer)
{
    startUploadServer();
    signIn();
    const std::string empty = folder / "empty.png";
    t::writeText(empty, "");
    const std::string tiny = folder / "tiny.png";
    t::writeText(tiny, "abc");
    const std::string good = folder / "good.png";
    t::writeText(good, "good-image");
    ::mkdir((folder / "sub").c_str(), 0700);
    struct Case {
        std::string path;
        std::string ext;
    };
    for (const Case& c : {Case{folder / "missing.png", "png"}, Case{folder / "sub", "png"}, Case{empty, "png"},
                          Case{tiny, "png"}, Case{good, "p g"}, Case{good, "png\r\nX-Evil: 1"}}) {
        SCOPED_TRACE(c.path + " " + c.ext);
        zb::g_strJsonData = "earlier\n";
        EXPECT_EQ(_setUserHeadImageUrl_01(c.path.data(), static_cast<int>(c.path.size()), c.ext.data(),
                                          static_cast<int>(c.ext.size())),
                  zb::kUploadFailed);
        EXPECT_EQ(zb::g_strJsonData, "earlier\n");
    }
    EXPECT_TRUE(upload->uploads().empty());
    EXPECT_FALSE(platform->lastRequest("setUserHeadImage_01"));
}

TEST_F(AccountExports, NoSecretReachesTheLog)
{
    startUploadServer();
    addSetting("client.local.key", t::kLocalKey);
    const std::string oldPassword = password();
    const std::string newPassword = "Secret-New-Pw9";
    const std::string token = "demo-token-5f1c9a";
    const std::string path = folder / "head.png";
    t::writeText(path, "image-bytes");

    ::testing::internal::CaptureStdout();
    signIn();
    int len = 0;
    _setLoginPassword_01("wrong-Pw", 8, newPassword.data(), count(newPassword), &len);
    _setLoginPassword_01(oldPassword.data(), count(oldPassword), newPassword.data(), count(newPassword), &len);
    _createAccount_01("18800000001", 11, newPassword.data(), count(newPassword), false, 0, &len);
    _setUserHeadImageUrl_01(path.data(), static_cast<int>(path.size()), "png", 3);
    upload->script({200, "<html>not json</html>", "text/html"});
    _setUserHeadImageUrl_01(path.data(), static_cast<int>(path.size()), "png", 3);
    platform->script("refreshAccount_01", Script::with(Script::Action::WrongClass));
    _refreshAccount_01(&len);
    const std::string log = ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(upload->uploads().size(), 2u);
    const std::string sign = upload->uploads()[0].sign;
    for (const std::string& secret : {oldPassword, newPassword, token, t::kUploadSecret, sign, t::kLocalKey}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

} // namespace
