/*
 * Runs SetLoginInfos and GetLoginInfos on a saved-login table created anew for each test. Neither
 * takes a path: the tests steer them through the global g_passwordDatabasePath, which has to be
 * set before the table is created. An empty row id adds an account and any other one updates the
 * row with that id; the results are read back with SQL or as the JSON text of GetLoginInfos.
 */
#include "database/CreateDB.h"
#include "database/LoginInfos.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

namespace t = zemto::test;
using zemto::business::GetLoginInfos;
using zemto::business::SetLoginInfos;

namespace {

class LoginInfosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global outlives the test and its folder, so each SetUp has to point it at the new
        // folder.
        g_passwordDatabasePath = folder / "publicPwd.db";
        ASSERT_EQ(zemto::business::CreateTableLoginInfoTable(true, 0), 0);
    }

    // Gives the row as its columns joined by |. A NULL password is spelled NULL, so it cannot be
    // mistaken for an empty one.
    std::string row(const std::string& id)
    {
        return t::query(g_passwordDatabasePath,
                        "select id, user_id, name, phone, ifnull(password, 'NULL'), is_auto_login "
                        "from t_qv_login_infos where id = " + id);
    }

    t::TempFolder folder;
};

TEST_F(LoginInfosTest, ANewAccountRoundTripsAsJsonTextMembers)
{
    ASSERT_EQ(SetLoginInfos("", "1001", "张三", "13800000000", "c2VjcmV0", true), 0);
    // Filled beforehand to show that the call replaces the text and does not append to it.
    std::string out = "untouched";
    ASSERT_EQ(GetLoginInfos(out), 0);
    EXPECT_EQ(out, "[{\"id\":\"1\",\"is_auto_login\":\"1\",\"name\":\"张三\",\"password\":\"c2VjcmV0\","
                   "\"phone\":\"13800000000\",\"user_id\":\"1001\"}]\n");
    // The file holds saved passwords, so only its owner may read or write it.
    EXPECT_EQ(t::permissions(g_passwordDatabasePath), 0600u);
}

TEST_F(LoginInfosTest, AnUpdateChangesOnlyWhatItIsGiven)
{
    struct Case {
        const char* what;
        const char* userId;
        const char* name;
        const char* phone;
        const char* password;
        bool remember;
        const char* expected; // id|user_id|name|phone|password|is_auto_login
    };
    // An empty text leaves its column alone, but the remember flag is written each time: "only the
    // phone" passes false and so turns is_auto_login from 1 to 0. A given password is stored only
    // together with remember and otherwise becomes NULL; without one, pw stays even when the flag
    // drops to 0.
    const Case cases[] = {
        {"row id only, remember", "", "", "", "", true, "1|1001|old|111|pw|1"},
        {"row id only, forget", "", "", "", "", false, "1|1001|old|111|pw|0"},
        {"password without remember clears it", "", "", "", "new", false, "1|1001|old|111|NULL|0"},
        {"password with remember stores it", "", "", "", "new", true, "1|1001|old|111|new|1"},
        {"only the phone", "", "", "222", "", false, "1|1001|old|222|pw|0"},
        {"every column", "2002", "新", "333", "p2", true, "1|2002|新|333|p2|1"},
        {"quotes stay values", "", "O'Brien\"; --", "", "", true, "1|1001|O'Brien\"; --|111|pw|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the same row back before each case, so that no case builds on the one before.
        t::sql(g_passwordDatabasePath, "delete from t_qv_login_infos; insert into t_qv_login_infos"
                                       "(id, user_id, name, phone, password, is_auto_login) "
                                       "values(1, 1001, 'old', '111', 'pw', 1)");
        ASSERT_EQ(SetLoginInfos("1", c.userId, c.name, c.phone, c.password, c.remember), 0);
        EXPECT_EQ(row("1"), c.expected);
    }
}

TEST_F(LoginInfosTest, AClearedPasswordIsLeftOutOfTheJson)
{
    ASSERT_EQ(SetLoginInfos("", "1001", "a", "1", "pw", true), 0);
    ASSERT_EQ(SetLoginInfos("1", "", "", "", "pw", false), 0);
    std::string out;
    ASSERT_EQ(GetLoginInfos(out), 0);
    EXPECT_EQ(out.find("password"), std::string::npos);
}

TEST_F(LoginInfosTest, RowIdsThatMatchNothingChangeNothing)
{
    ASSERT_EQ(SetLoginInfos("", "1001", "a", "1", "pw", true), 0);
    // Pasted into the SQL, "1 or 1=1" would match every row; as a value it equals no id. A row id
    // without a match still returns 0, so the caller cannot tell from the result whether a row
    // changed.
    for (const char* rowId : {"7", "1 or 1=1", "abc"}) {
        SCOPED_TRACE(rowId);
        EXPECT_EQ(SetLoginInfos(rowId, "", "changed", "", "", false), 0);
    }
    EXPECT_EQ(row("1"), "1|1001|a|1|pw|1");
}

TEST_F(LoginInfosTest, AnAccountIsStoredAsTheTextItIs)
{
    // Only a new row without an account is refused; any account text is a
    // bound value, decimal or not.
    EXPECT_EQ(SetLoginInfos("", "", "a", "1", "pw", true), -200);
    EXPECT_EQ(t::query(g_passwordDatabasePath, "select count(*) from t_qv_login_infos"), "0");

    ASSERT_EQ(SetLoginInfos("", "user@example.com", "a", "1", "pw", true), 0);
    EXPECT_EQ(row("1"), "1|user@example.com|a|1|pw|1");
    ASSERT_EQ(SetLoginInfos("1", "+86 13800000000", "", "", "", true), 0);
    EXPECT_EQ(row("1"), "1|+86 13800000000|a|1|pw|1");
    ASSERT_EQ(SetLoginInfos("1", "12; drop table t_qv_login_infos", "", "", "", true), 0);
    EXPECT_EQ(row("1"), "1|12; drop table t_qv_login_infos|a|1|pw|1");
    // A decimal account still reads back as its number.
    ASSERT_EQ(SetLoginInfos("1", "1001", "", "", "", true), 0);
    // The column is declared int(20), which gives it integer affinity in SQLite: the text 1001 is
    // stored as a number, while the accounts above, which are no numbers, stay text.
    EXPECT_EQ(t::query(g_passwordDatabasePath, "select typeof(user_id) from t_qv_login_infos"), "integer");
}

TEST_F(LoginInfosTest, AnEmptyTableGivesTheEmptyText)
{
    std::string out = "untouched";
    EXPECT_EQ(GetLoginInfos(out), 0);
    // An empty table succeeds and empties the text; it does not give an empty JSON array.
    EXPECT_EQ(out, "");
}

TEST_F(LoginInfosTest, ADatabaseErrorLeavesTheTextAlone)
{
    // The folder does not exist, so the file cannot be opened. Unlike with an empty table, the
    // caller's text must stay as it was.
    g_passwordDatabasePath = folder / "missing/publicPwd.db";
    std::string out = "untouched";
    EXPECT_EQ(GetLoginInfos(out), -200);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(SetLoginInfos("", "1", "a", "1", "pw", true), -200);
}

} // namespace
