// The remembered account against a saved-login database in a temporary
// folder: what two starts of the login window see and what logins store.
#include "LoginForm.h"
#include "RememberedAccount.h"

#include "../../business/support/DbTestSupport.h"

#include "account/PasswordKeys.h"
#include "common/Globals.h"
#include "common/Init.h"
#include "database/CreateDB.h"
#include "database/LoginInfos.h"

#include <gtest/gtest.h>

namespace t = zemto::test;
namespace za = zemto::app;
namespace zb = zemto::business;

namespace {

const std::string kPlaceholder = za::PasswordPlaceholder;

Json::Value loginReply()
{
    Json::Value reply;
    reply["userId"] = Json::UInt64(100001);
    reply["name"] = "张三";
    reply["mobile"] = "18800000001";
    reply["token"] = "demo-token";
    reply["key"] = "demo-key";
    return reply;
}

class RememberedAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo configuration carries the local key of stored passwords.
        t::writeText(folder / "zemto.client.conf",
                     t::readText(std::string(ZEMTO_SOURCE_DIR) + "/resources/zemto.client.conf"));
        zb::init(folder.path());
        ASSERT_EQ(zb::CreateDB_01(folder / "data", "", 0, 1), 0);
    }

    // A successful login as the window hands it to the storing thread.
    int login(const std::string& boxText, bool remember, const za::RememberedAccount& start)
    {
        za::SaveLoginRequest request;
        request.reply = loginReply();
        request.boxText = boxText;
        request.placeholder = kPlaceholder;
        request.rememberedPassword = start.rememberedPassword;
        request.remember = remember;
        request.rowId = start.rowId;
        return za::saveLoginInfo(request);
    }

    std::string column(const std::string& name)
    {
        return t::query(g_passwordDatabasePath, "select ifnull(" + name + ", 'NULL') from t_qv_login_infos");
    }

    t::TempFolder folder;
};

} // namespace

TEST_F(RememberedAccountTest, FirstStartShowsNothingAndTheFirstLoginRemembersTheAccount)
{
    const za::RememberedAccount first = za::readRememberedAccount(kPlaceholder);
    EXPECT_EQ(first.account, "");
    EXPECT_EQ(first.passwordBoxText, "");
    EXPECT_TRUE(first.remember);
    EXPECT_EQ(first.rowId, "");

    ASSERT_EQ(login("demo-Passw0rd", true, first), 0);
    EXPECT_EQ(column("count(*)"), "1");
    EXPECT_EQ(column("user_id"), "100001");
    EXPECT_EQ(column("name"), "张三");
    EXPECT_EQ(column("phone"), "18800000001");
    EXPECT_EQ(column("is_auto_login"), "1");
    // Stored enciphered, never in the clear.
    EXPECT_EQ(column("password"), zb::aesEncode("demo-Passw0rd"));
    EXPECT_EQ(t::readText(g_passwordDatabasePath).find("demo-Passw0rd"), std::string::npos);
    // The file holding it is the user's alone.
    EXPECT_EQ(t::permissions(g_passwordDatabasePath), 0600u);

    // The next start shows the account and the placeholder, which stands for
    // the password.
    const za::RememberedAccount second = za::readRememberedAccount(kPlaceholder);
    EXPECT_EQ(second.account, "100001");
    EXPECT_EQ(second.passwordBoxText, kPlaceholder);
    EXPECT_EQ(second.rememberedPassword, "demo-Passw0rd");
    EXPECT_TRUE(second.remember);
    EXPECT_EQ(second.rowId, "1");
}

TEST_F(RememberedAccountTest, LoginsStoreThePasswordThatWasSent)
{
    ASSERT_EQ(login("old-pass", true, za::readRememberedAccount(kPlaceholder)), 0);

    struct Case {
        const char* boxText; // as the password box held it
        const char* stored;  // what the next start remembers
    };
    const Case cases[] = {
        {kPlaceholder.c_str(), "old-pass"}, // the placeholder keeps the remembered password
        {"new-pass", "new-pass"},           // typing over it stores the new one
        {kPlaceholder.c_str(), "new-pass"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(login(c.boxText, true, za::readRememberedAccount(kPlaceholder)), 0);
        EXPECT_EQ(za::readRememberedAccount(kPlaceholder).rememberedPassword, c.stored) << c.boxText;
    }
    EXPECT_EQ(column("count(*)"), "1");
}

TEST_F(RememberedAccountTest, LaterLoginsOfOneRunUpdateTheRowTheFirstInserted)
{
    // The window read no row id at start; every login of the run hands "".
    const za::RememberedAccount start = za::readRememberedAccount(kPlaceholder);
    ASSERT_EQ(login("first-pass", true, start), 0);
    ASSERT_EQ(login("second-pass", true, start), 0);
    EXPECT_EQ(column("count(*)"), "1");
    EXPECT_EQ(za::readRememberedAccount(kPlaceholder).rememberedPassword, "second-pass");

    // Unticking therefore forgets the only stored password.
    std::string rowId;
    EXPECT_EQ(za::applyRememberFlag(false, rowId), 0);
    EXPECT_EQ(column("password"), "NULL");
}

TEST_F(RememberedAccountTest, UntickingForgetsAccountAndPasswordAtTheNextStart)
{
    ASSERT_EQ(login("demo-Passw0rd", true, za::readRememberedAccount(kPlaceholder)), 0);

    std::string rowId;
    EXPECT_EQ(za::applyRememberFlag(false, rowId), 0);
    EXPECT_EQ(rowId, "1");
    EXPECT_EQ(column("password"), "NULL");
    EXPECT_EQ(column("is_auto_login"), "0");

    const za::RememberedAccount next = za::readRememberedAccount(kPlaceholder);
    EXPECT_EQ(next.account, "");
    EXPECT_EQ(next.passwordBoxText, "");
    EXPECT_FALSE(next.remember);

    // A login with the box unticked keeps nothing; ticking again remembers
    // the account, whose password must be typed once more.
    ASSERT_EQ(login("demo-Passw0rd", false, next), 0);
    EXPECT_EQ(column("password"), "NULL");
    EXPECT_EQ(za::applyRememberFlag(true, rowId), 0);
    const za::RememberedAccount ticked = za::readRememberedAccount(kPlaceholder);
    EXPECT_EQ(ticked.account, "100001");
    EXPECT_EQ(ticked.passwordBoxText, "");
    EXPECT_TRUE(ticked.remember);
}

TEST_F(RememberedAccountTest, ARowWithoutAUsablePasswordShowsOnlyTheAccount)
{
    // "" stores NULL.
    for (const char* stored : {"", "not-base64!", "AAAAAAAAAAAAAAAAAAAAAA=="}) {
        t::sql(g_passwordDatabasePath, "delete from t_qv_login_infos");
        t::sql(g_passwordDatabasePath,
               std::string("insert into t_qv_login_infos(user_id, name, phone, password, is_auto_login) "
                           "values (100001, 'n', 'p', ")
                   + (*stored ? "'" + std::string(stored) + "'" : "NULL") + ", 1)");
        const za::RememberedAccount start = za::readRememberedAccount(kPlaceholder);
        EXPECT_EQ(start.account, "100001") << stored;
        EXPECT_EQ(start.passwordBoxText, "") << stored;
        EXPECT_EQ(start.rememberedPassword, "") << stored;
        EXPECT_TRUE(start.remember) << stored;
    }
}

TEST_F(RememberedAccountTest, TheBoxWithNoSavedRowWritesNothing)
{
    std::string rowId;
    EXPECT_EQ(za::applyRememberFlag(false, rowId), -200);
    EXPECT_EQ(column("count(*)"), "0");
    EXPECT_EQ(rowId, "");
}
