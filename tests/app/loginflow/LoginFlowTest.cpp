// The texts and small decisions of the login road, without a display.
#include "LoginFlow.h"
#include "LoginForm.h"

#include <gtest/gtest.h>

namespace za = zemto::app;

TEST(LoginFailureText, EachResultHasItsText)
{
    struct Case {
        short code;
        const char* message;
        const char* text;
    };
    const Case cases[] = {
        {-1003, "", "登录失败,请稍后重试!(-1003)"},
        {-1001, "ignored", "登录失败,请稍后重试!(-1001)"},
        {-4, "ignored", "没有找到用户，请重试！"},
        {-3, "ignored", "账号或密码错误，请重试！"},
        // Only -2 shows the server's own text, unchanged.
        {-2, "账号已冻结,请联系管理员", "账号已冻结,请联系管理员"},
        {-2, "", "登录失败,请稍后重试!(-2)"},
        // Everything else empties the error line.
        {-1002, "x", ""},
        {-10002, "x", ""},
        {-1004, "x", ""},
        {-9, "请稍后", ""},
        {-5, "token", ""},
        {1, "x", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(za::loginFailureText(c.code, c.message), c.text) << c.code;
    EXPECT_EQ(za::firstSyncFailureText(), "登录失败,请稍后重试!(-1099)");
    EXPECT_EQ(za::otherTerminalNotice(), "检测到该账号在另一终端登录！");
}

TEST(LoginFailureKeyboard, TheBoxToRetype)
{
    struct Case {
        const char* account;
        za::RetypeBox box;
    };
    const Case cases[] = {
        {"18800000001", za::RetypeBox::Password},
        {"0", za::RetypeBox::Password},
        // Nothing to sign in with, or what the local check refuses: the
        // account is what the user types again.
        {"", za::RetypeBox::Account},
        {"1.5e3", za::RetypeBox::Account},
        {"12 3", za::RetypeBox::Account},
        {"１２３", za::RetypeBox::Account},
    };
    for (const Case& c : cases)
        EXPECT_EQ(za::boxToRetype(c.account), c.box) << c.account;
}

TEST(LoginPassword, ThePlaceholderStandsForTheRememberedPassword)
{
    const std::string placeholder = za::PasswordPlaceholder;
    EXPECT_EQ(za::passwordToSend(placeholder, placeholder, "remembered"), "remembered");
    EXPECT_EQ(za::passwordToSend("typed", placeholder, "remembered"), "typed");
    // A prefix or an extension of the placeholder is a typed password.
    EXPECT_EQ(za::passwordToSend(placeholder.substr(0, 17), placeholder, "remembered"), placeholder.substr(0, 17));
    EXPECT_EQ(za::passwordToSend(placeholder + "x", placeholder, "remembered"), placeholder + "x");
    // Nothing remembered: the placeholder is never sent.
    EXPECT_EQ(za::passwordToSend(placeholder, placeholder, ""), "");
}

TEST(LoginReply, MembersReadAsText)
{
    const Json::Value reply = za::parseLoginReply(
        R"({"userId":18446744073709551615,"name":"张三","key":"k","mobile":"188","token":"t","odd":[1]})");
    EXPECT_EQ(za::replyMemberText(reply, "userId"), "18446744073709551615");
    EXPECT_EQ(za::replyMemberText(reply, "name"), "张三");
    EXPECT_EQ(za::replyMemberText(reply, "key"), "k");
    EXPECT_EQ(za::replyMemberText(reply, "odd"), "");
    EXPECT_EQ(za::replyMemberText(reply, "missing"), "");

    for (const char* text : {"", "not json", "[1,2]", "\"userId\""}) {
        const Json::Value bad = za::parseLoginReply(text);
        EXPECT_TRUE(bad.isNull()) << text;
        EXPECT_EQ(za::replyMemberText(bad, "userId"), "") << text;
    }
}

TEST(LoginSecrets, WipeEmptiesTheText)
{
    std::string secret = "demo-Passw0rd";
    za::wipe(secret);
    EXPECT_TRUE(secret.empty());
}
