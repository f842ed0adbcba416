// The mail-table access class on a private database of its own: the rows it
// writes and reads, the names it refuses, and values that stay values.
#include "myOperationDB.h"

#include "../support/MailTestSupport.h"

#include "ClientConfig.h"
#include "account/PasswordKeys.h"
#include "common/Globals.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using mailtest::execRaw;
using mailtest::rowsOf;
using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

// Keeps a connection under test beside a private database file. `private_` is declared before
// `db_`, so it exists before the connection is opened in SetUp and is destroyed after the
// connection, not while it is in use.
class MailTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<myOperationDB>("database/user.db");
        ASSERT_FALSE(db_->openFailed());
        ASSERT_EQ(db_->CreatTable(), 0);
    }

    // A contact row as the CSV import hands it over.
    static Texts contact(const std::string& name, const std::string& mail, const std::string& group = "所有联系人")
    {
        // Ten values in the order of the table's columns after ID. The two empty ones fall on TIME
        // and ACCOUNTID and the group is the ninth, so a value left out here would shift all that
        // follow it.
        return {name, mail, "13800000000", "Acme", "Sales", "Clerk", "010-1", "", group, ""};
    }

    // Reads by the file's path and not through `db_`, so the checks do not depend on the class
    // under test. Sorting by ID gives a fixed order to compare with.
    Rows contacts(const std::string& columns = "ID,NAME,MAILACCOUNT,MYGROUP")
    {
        return rowsOf(private_.path(), "SELECT " + columns + " FROM contacts ORDER BY ID");
    }

    mailtest::PrivateDatabase private_;
    std::unique_ptr<myOperationDB> db_;
    std::string err_;
};

TEST_F(MailTables, CreatesTheContactTablesAndTheirJoinIndexes)
{
    const Rows tables = rowsOf(private_.path(),
                               "SELECT name FROM sqlite_master WHERE type IN ('table','index') "
                               "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    const Rows expected = {{"account"},
                           {"contacts"},
                           {"t_contacts_telephone_email"},
                           {"t_contacts_telephone_email_contacts_id"},
                           {"t_email"},
                           {"t_email_contacts"},
                           {"t_email_contacts_zemto_id"},
                           {"t_telephone"}};
    EXPECT_EQ(tables, expected);
    // The order of the columns matters as much as their names, because Insert assigns its values
    // by position.
    EXPECT_EQ(rowsOf(private_.path(), "SELECT group_concat(name) FROM pragma_table_info('contacts')"),
              Rows({{"ID,NAME,MAILACCOUNT,PHONENUMBER,COMPANY,DEPARTMENT,POSITION,PHONE,TIME,MYGROUP,ACCOUNTID"}}));
}

TEST_F(MailTables, InsertTakesTheImportsTenValuesInOrderAndLetsSqliteNumberTheRows)
{
    // An empty table answers 0, which differs from the -1 given when the query fails.
    EXPECT_EQ(db_->MaxId("contacts"), 0);
    ASSERT_EQ(db_->Insert("contacts", contact("Li", "li@example.com"), err_), 0) << err_;
    // The empty texts for TIME and ACCOUNTID are stored as NULL, not as empty texts.
    EXPECT_EQ(contacts("*"), Rows({{"1", "Li", "li@example.com", "13800000000", "Acme", "Sales", "Clerk", "010-1",
                                    "<NULL>", "所有联系人", "<NULL>"}}));

    // A row with ID 41 comes in from outside, and the next Insert must get 42. The number is
    // therefore taken from the table at that moment, not from a count kept in the class. The list
    // with the single value "Wang" leaves the remaining columns NULL.
    ASSERT_EQ(execRaw(private_.path(), "INSERT INTO contacts(ID,NAME) VALUES(41,'x')"), SQLITE_OK);
    EXPECT_EQ(db_->MaxId("contacts"), 41);
    ASSERT_EQ(db_->Insert("contacts", {"Wang"}, err_), 0) << err_;
    EXPECT_EQ(db_->MaxId("contacts"), 42);
    EXPECT_EQ(contacts().back(), Texts({"42", "Wang", "<NULL>", "<NULL>"}));
    EXPECT_EQ(err_, "");
}

TEST_F(MailTables, FailuresAppendTheReasonAndKeepTheCallersText)
{
    struct Case {
        const char* what;
        std::function<int(myOperationDB&, std::string&)> call;
        int code;
    };
    // Names outside the known tables and columns give SQLITE_MISUSE. A column name has to match as
    // a whole, so "NAME=1,TIME" is refused although both parts exist, and PASSWORD is refused for
    // contacts because it belongs to account. Eleven values are one more than the ten columns
    // after ID, which gives SQLITE_RANGE.
    const std::vector<Case> cases = {
        {"table outside the mail tables",
         [](myOperationDB& db, std::string& e) { return db.Insert("account; DROP TABLE account", {"a"}, e); },
         SQLITE_MISUSE},
        {"column outside the table",
         [](myOperationDB& db, std::string& e) { return db.Update("contacts", "1", "NAME=1,TIME", "x", e); },
         SQLITE_MISUSE},
        {"column of another table",
         [](myOperationDB& db, std::string& e) { return db.DeleteWhere("contacts", "PASSWORD", "x", e); },
         SQLITE_MISUSE},
        {"sqlite_master",
         [](myOperationDB& db, std::string& e) {
             Texts values, columns;
             return db.SelectAll("sqlite_master", values, columns, e);
         },
         SQLITE_MISUSE},
        {"more values than columns",
         [](myOperationDB& db, std::string& e) { return db.Insert("contacts", Texts(11, "v"), e); }, SQLITE_RANGE},
        {"constraint", [](myOperationDB& db, std::string& e) { return db.Insert("account", {"only@an.account"}, e); },
         SQLITE_CONSTRAINT},
    };
    for (const Case& c : cases) {
        std::string err = "earlier;";
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(*db_, err), c.code) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(err.rfind("earlier;", 0), 0u) << c.what;
        // "earlier;" is 8 characters long, so a longer text means that a reason was added behind
        // it.
        EXPECT_GT(err.size(), 8u) << c.what;
    }
    EXPECT_EQ(rowsOf(private_.path(), "SELECT count(*) FROM account"), Rows({{"0"}}));
    EXPECT_EQ(rowsOf(private_.path(), "SELECT count(*) FROM contacts"), Rows({{"0"}}));
}

TEST_F(MailTables, ANameOutsideTheMailTablesIsRefusedBeforeAnySql)
{
    // A file that is not a database fails every statement with NOTADB; a
    // refusal answers MISUSE instead, so nothing reached SQLite.
    mailtest::PrivateDatabase garbage;
    {
        // SQLite does not read the header when it opens a file, so the connection below can be
        // made; the first statement that reaches the file fails.
        std::ofstream(garbage.path(), std::ios::binary) << std::string(4096, 'x');
    }
    myOperationDB db("");
    Texts values = {"keep"}, columns = {"keep"};
    std::string err;
    testing::internal::CaptureStdout();
    EXPECT_EQ(db.Insert("users", {"a"}, err), SQLITE_MISUSE);
    EXPECT_EQ(db.Delete("contacts\" OR 1=1 --", 1, err), SQLITE_MISUSE);
    EXPECT_EQ(db.Update("contacts", "1", "MYGROUP\" = 'x' --", "y", err), SQLITE_MISUSE);
    EXPECT_EQ(db.MaxId("sqlite_master"), -1);
    EXPECT_FALSE(db.SelectContant("account", "a", values, columns));
    // The counter-check on the same connection: an allowed table does reach SQLite and gets
    // SQLITE_NOTADB. Without it the SQLITE_MISUSE answers above would not show where the refusal
    // happened.
    EXPECT_EQ(db.Insert("contacts", {"a"}, err), SQLITE_NOTADB);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(values, Texts({"keep"}));
}

TEST_F(MailTables, EveryValueIsBoundSoQuotesAndPercentSignsStayText)
{
    const std::string name = "O'Brien\"; DELETE FROM contacts; --";
    ASSERT_EQ(db_->Insert("contacts", contact(name, "ob@example.com", "a'b"), err_), 0) << err_;
    ASSERT_EQ(db_->Insert("contacts", contact("Zhao", "zhao@example.com", "ab"), err_), 0) << err_;
    ASSERT_EQ(db_->Insert("contacts", contact("Qian", "q@example.com", "other"), err_), 0) << err_;
    ASSERT_EQ(db_->Insert("contacts", contact("100% Sun", "sun@example.com", "other"), err_), 0) << err_;

    struct Case {
        std::string text;
        Texts ids;
    };
    // The search finds parts of texts in the name, the mail address and the group: "q@" matches
    // the address of row 3, and "OTHER" matches the group of rows 3 and 4 regardless of case.
    // "a'b" and "ab" must each find their own row, so the quote counts as a character.
    const std::vector<Case> cases = {
        {"O'Brien\"", {"1"}}, {"a'b", {"1"}}, {"ab", {"2"}}, {"q@", {"3"}}, {"zzz", {}}, {"OTHER", {"3", "4"}},
    };
    for (const Case& c : cases) {
        Texts values, columns;
        ASSERT_TRUE(db_->SelectContant("contacts", c.text, values, columns)) << c.text;
        Texts ids;
        // The lists are flat, with four entries for each row found, so entry i is the ID and
        // `columns` repeats the same four names for every row.
        for (size_t i = 0; i < values.size(); i += 4) {
            ids.push_back(values[i]);
            EXPECT_EQ(Texts(columns.begin() + i, columns.begin() + i + 4), Texts({"ID", "NAME", "MAILACCOUNT", "TIME"}));
        }
        EXPECT_EQ(ids, c.ids) << c.text;
    }

    ASSERT_EQ(db_->Update("contacts", "2", "NAME", "D'Arcy", err_), 0);
    // The complete name, with its quotes and semicolons, has to match as a value. Row 1 goes and
    // the other three stay; if the text were run as a statement, the table would end up empty.
    ASSERT_EQ(db_->DeleteWhere("contacts", "NAME", name, err_), 0);
    EXPECT_EQ(contacts("ID,NAME"), Rows({{"2", "D'Arcy"}, {"3", "Qian"}, {"4", "100% Sun"}}));
}

TEST_F(MailTables, UpdateSetsTheNineContactColumnsInTheirOrder)
{
    ASSERT_EQ(db_->Insert("contacts", contact("Li", "li@example.com"), err_), 0);
    // This order differs from the one Insert takes: the group comes fourth, before the company,
    // TIME is missing and ACCOUNTID is last. A list made for Insert would put values into the
    // wrong columns without any error.
    const Texts nine = {"Name", "m@x", "139", "Friends", "Co", "Dept", "Pos", "010", "7"};
    EXPECT_EQ(db_->Update("contacts", 1, nine), 0);
    EXPECT_EQ(contacts("NAME,MAILACCOUNT,PHONENUMBER,MYGROUP,COMPANY,DEPARTMENT,POSITION,PHONE,ACCOUNTID"),
              Rows({nine}));

    // A list shorter than nine changes just the leading columns, so the group stays "Friends". An
    // empty text clears its column to NULL here, whereas Updates on the account table passes over
    // most empty values.
    EXPECT_EQ(db_->Update("contacts", 1, {"", "new@x"}), 0);
    EXPECT_EQ(contacts("NAME,MAILACCOUNT,MYGROUP"), Rows({{"<NULL>", "new@x", "Friends"}}));

    testing::internal::CaptureStdout();
    // No values would leave nothing to set, and ten are one more than the nine columns. Both are
    // refused, and so is the account table, before the row is touched.
    EXPECT_EQ(db_->Update("contacts", 1, {}), SQLITE_ERROR);
    EXPECT_EQ(db_->Update("contacts", 1, Texts(10, "x")), SQLITE_RANGE);
    EXPECT_EQ(db_->Update("account", 1, {"x"}), SQLITE_MISUSE);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(contacts("MAILACCOUNT"), Rows({{"new@x"}}));
}

TEST_F(MailTables, SelectsFillTheListsRowByRowAndById)
{
    ASSERT_EQ(db_->Insert("t_email", {"a@x"}, err_), 0);
    ASSERT_EQ(db_->Insert("t_email", {""}, err_), 0);
    Texts values, columns;
    testing::internal::CaptureStdout();
    EXPECT_EQ(db_->SelectAll("t_email", values, columns, err_), 0);
    // The log line is compared exactly: it starts with a line break, does not end with one, and
    // shows the table name in double quotes.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nINFO myOperationDB::SelectAll:SELECT * FROM \"t_email\"");
    EXPECT_EQ(values, Texts({"1", "a@x", "2", ""}));
    EXPECT_EQ(columns, Texts({"id", "email", "id", "email"}));

    // The lists are replaced, not extended: the four earlier values give way to the two of row 2.
    // An unknown ID such as 9 is a success with empty lists, while ID 0 is refused with -1 and
    // leaves the lists as they were.
    EXPECT_EQ(db_->SelectFromId("t_email", 2, values, columns, err_), 0);
    EXPECT_EQ(values, Texts({"2", ""}));
    EXPECT_EQ(db_->SelectFromId("t_email", 9, values, columns, err_), 0);
    EXPECT_TRUE(values.empty());

    values = {"keep"};
    EXPECT_EQ(db_->SelectFromId("t_email", 0, values, columns, err_), -1);
    EXPECT_EQ(values, Texts({"keep"}));

    // Both forms of Delete are used, one with the ID as a number and one with the ID as a text.
    // With both rows gone, MaxId is back at 0.
    EXPECT_EQ(db_->Delete("t_email", 1, err_), 0);
    EXPECT_EQ(db_->Delete("t_email", "2", err_), 0);
    EXPECT_EQ(db_->MaxId("t_email"), 0);
}

TEST_F(MailTables, AMissingTableFailsAndAFailedOpenRunsNothing)
{
    // The table is dropped from outside while `db_` is open, so its next statements have to notice
    // that and report it.
    ASSERT_EQ(execRaw(private_.path(), "DROP TABLE contacts"), SQLITE_OK);
    testing::internal::CaptureStdout();
    EXPECT_EQ(db_->MaxId("contacts"), -1);
    Texts values = {"keep"}, columns;
    std::string err;
    EXPECT_EQ(db_->SelectAll("contacts", values, columns, err), SQLITE_ERROR);
    EXPECT_NE(err.find("no such table"), std::string::npos) << err;
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("\nERROR On myOperationDB::SelectAll call sqlite3_exec error:no such table"),
              std::string::npos)
        << output;

    values = {"keep"};
    mailtest::PrivateDatabase missing;
    // The folder in this path does not exist, and SQLite creates a missing file but not a missing
    // folder, so the open fails. From then on calls answer -1 without running a statement, and the
    // caller's list keeps its content.
    g_privateDatabasePath = missing.folder() / "no-such-user/private.db";
    testing::internal::CaptureStdout();
    myOperationDB failed("");
    EXPECT_TRUE(failed.openFailed());
    EXPECT_EQ(failed.SelectAll("contacts", values, columns, err), -1);
    EXPECT_EQ(failed.Updates("account", 1, {"a"}), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(values, Texts({"keep"}));
}

TEST_F(MailTables, AClosedConnectionFailsEveryStatementWithACode)
{
    // The object outlives its connection here: each later call has to come back with an error
    // code, and the destructor still runs at the end of the test.
    EXPECT_EQ(db_->CloseDB(), 0);
    std::string err;
    testing::internal::CaptureStdout();
    EXPECT_EQ(db_->Insert("contacts", {"a"}, err), SQLITE_MISUSE);
    EXPECT_EQ(db_->MaxId("contacts"), -1);
    EXPECT_EQ(db_->execuSql_AddSleep("SELECT 1"), SQLITE_MISUSE);
    EXPECT_EQ(db_->CreatTable(), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(MailTables, StatementTextsTakeTheirValuesAsBoundTexts)
{
    const Texts values = {"O'Brien", "ob@x"};
    ResultSet result;
    // execuSql empties the result before it runs, even for an INSERT that returns no rows.
    // exeQuery further down does the opposite and adds to what is there: "O'Brien" and "" stay in
    // front of "ob@x".
    result.values = {"stale"};
    EXPECT_EQ(db_->execuSql(std::string("INSERT INTO contacts(NAME,MAILACCOUNT) VALUES(?,?)"), &result, &values), 0);
    EXPECT_TRUE(result.values.empty());

    const Texts name = {"O'Brien"};
    EXPECT_EQ(db_->execuSql_AddSleep("SELECT NAME, TIME FROM contacts WHERE NAME = ?", &result, &name), 0);
    EXPECT_EQ(result.values, Texts({"O'Brien", ""}));
    EXPECT_EQ(result.columns, Texts({"NAME", "TIME"}));
    EXPECT_EQ(db_->exeQuery("SELECT MAILACCOUNT FROM contacts", result), 0);
    EXPECT_EQ(result.values, Texts({"O'Brien", "", "ob@x"}));

    struct Case {
        const char* sql;
        Texts values;
        int code;
    };
    // The number of values must equal the number of placeholders; one too few and one too many
    // both give SQLITE_RANGE. Bound values go with a single statement, so two statements in one
    // text are refused. Had the second DELETE run, the row checked after the loop would be gone. A
    // DELETE that matches nothing is a success.
    const std::vector<Case> cases = {
        {"SELECT ?", {}, SQLITE_RANGE},
        {"SELECT ?", {"a", "b"}, SQLITE_RANGE},
        {"DELETE FROM contacts WHERE NAME = ?; DELETE FROM contacts", {"x"}, SQLITE_MISUSE},
        {"DELETE FROM contacts WHERE NAME = ?", {"x"}, SQLITE_OK},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(db_->exeQuery(c.sql, result, &c.values), c.code) << c.sql;
        const std::string output = testing::internal::GetCapturedStdout();
        // The error line has to appear exactly when the code is not SQLITE_OK, so a success must
        // not print one either.
        EXPECT_EQ(output.rfind("\nERROR ", 0) == 0, c.code != SQLITE_OK) << output;
    }
    EXPECT_EQ(contacts("NAME"), Rows({{"O'Brien"}}));
    EXPECT_EQ(db_->updateAccount("UPDATE contacts SET TIME = ? WHERE NAME = ?", {"t1", "O'Brien"}), 0);
    EXPECT_EQ(contacts("TIME"), Rows({{"t1"}}));
}

// Adds a loaded configuration with a local key, which the account table needs because its
// passwords are enciphered with that key.
class MailAccounts : public MailTables {
protected:
    void SetUp() override
    {
        MailTables::SetUp();
        useLocalKey("client.local.key=mailTestLocalKey0\n");
    }

    // Loads a configuration whose local-key line is `keyLine`.
    void useLocalKey(const std::string& keyLine)
    {
        std::ifstream key(std::string(ZEMTO_SOURCE_DIR) + "/tools/platform-double/demo/public.key");
        platform_double::ClientConfig conf;
        std::getline(key, conf.publicKey);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before loadConfig reads it. The loaded configuration is shared by the whole
        // process, which lets a test call this again in the middle to change the key.
        std::ofstream(private_.folder() / "zemto.client.conf") << platform_double::clientConfigText(conf) << keyLine;
        zemto::business::loadConfig(private_.folder().path());
    }

    // An account row of the 18 values after ID.
    static Texts account(const std::string& password)
    {
        // The tests address these values by position: 1 is the password, 12 the RECVTIMER number,
        // 15 the text for AccountActive and 17 DescAesc.
        return {"me@example.com", password, "Me", "Me Myself", "IMAP", "imap.example.com", "143", "", "", "", "", "",
                "5", "", "", "账号活动", "1", "0"};
    }
};

TEST_F(MailAccounts, ThePasswordIsStoredEncipheredAndNeverLogged)
{
    const std::string secret = "s3cret-Pw";
    testing::internal::CaptureStdout();
    ASSERT_EQ(db_->Insert("account", account(secret), err_), 0) << err_;
    Texts values, columns;
    ASSERT_EQ(db_->SelectAll("account", values, columns, err_), 0);
    // Entry 0 stays empty and is passed over, so Updates changes the password alone.
    Texts changed(2);
    changed[1] = "n3w-" + secret;
    EXPECT_EQ(db_->Updates("account", 1, changed), 0);
    // Each new password ends with the first secret, so one search of the captured output covers
    // all three ways of writing it: Insert, Updates and Update.
    EXPECT_EQ(db_->Update("account", "1", "PASSWORD", "th1rd-" + secret, err_), 0);
    const std::string output = testing::internal::GetCapturedStdout();

    // Entry 2 is PASSWORD, after ID and ACCOUNT. The values were read before the two changes, so
    // they still hold the first password. The comparison relies on aesEncode giving the same
    // result for the same text.
    EXPECT_EQ(values[2], zemto::business::aesEncode(secret));
    const Rows stored = rowsOf(private_.path(), "SELECT PASSWORD FROM account");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(zemto::business::aesDecode(stored[0][0]), "th1rd-" + secret);
    EXPECT_EQ(output.find(secret), std::string::npos) << output;
    // Looks for a part of the secret instead of the whole, so a password stored in clear with
    // something around it would be found too.
    EXPECT_EQ(rowsOf(private_.path(), "SELECT count(*) FROM account WHERE instr(PASSWORD, 's3cret')"), Rows({{"0"}}));
}

TEST_F(MailAccounts, UpdatesWritesTheAccountRowByPositionAndSkipsEmptyValues)
{
    ASSERT_EQ(db_->Insert("account", account("pw"), err_), 0) << err_;
    struct Case {
        size_t index;
        std::string value;
        const char* column;
        const char* stored;
        int code;
    };
    // A list whose only value is empty sets nothing, which SQLite would
    // refuse as a statement without assignments.
    const std::vector<Case> cases = {
        {15, "账号活动", "AccountActive", "true", 0},
        {15, "账号不活动", "AccountActive", "false", 0},
        {15, "", "AccountActive", "true", 0},
        {12, "30", "typeof(RECVTIMER)||RECVTIMER", "integer30", 0},
        {12, "", "typeof(RECVTIMER)||RECVTIMER", "integer30", SQLITE_ERROR},
        {0, "", "ACCOUNT", "me@example.com", SQLITE_ERROR},
        {0, "new@example.com", "ACCOUNT", "new@example.com", 0},
        {17, "2", "DescAesc", "2", 0},
    };
    for (const Case& c : cases) {
        // The list ends at the tested entry and everything before it is empty, so the position
        // alone decides which column receives the value.
        Texts values(c.index + 1);
        values[c.index] = c.value;
        testing::internal::CaptureStdout();
        EXPECT_EQ(db_->Updates("account", 1, values), c.code) << c.column;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rowsOf(private_.path(), std::string("SELECT ") + c.column + " FROM account"), Rows({{c.stored}}))
            << c.index << " " << c.value;
    }
    testing::internal::CaptureStdout();
    // Nineteen values are one more than the 18 columns after ID, and three empty ones leave
    // nothing to set.
    EXPECT_EQ(db_->Updates("account", 1, Texts(19, "x")), SQLITE_RANGE);
    EXPECT_EQ(db_->Updates("account", 1, Texts(3)), SQLITE_ERROR);
    ASSERT_EQ(execRaw(private_.path(), "DELETE FROM account"), SQLITE_OK);
    // An UPDATE that matches no row is a success for SQLite, but here it has to come back as -1,
    // so a caller learns that the account is gone.
    EXPECT_EQ(db_->Updates("account", 1, {"a"}), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(MailAccounts, APasswordThatCannotBeEncipheredIsNotStoredAtAll)
{
    const std::string secret = "s3cret-Pw";
    // A row stored while the key was there.
    ASSERT_EQ(db_->Insert("account", account(secret), err_), 0) << err_;
    const Rows before = rowsOf(private_.path(), "SELECT * FROM account");
    // Three ways to have no usable key: the line is missing, its value is empty, or its value is
    // too short. Each must lead to a refusal; writing the password unenciphered instead is not
    // accepted.
    for (const char* keyLine : {"", "client.local.key=\n", "client.local.key=short\n"}) {
        useLocalKey(keyLine);
        Texts newPassword(2);
        newPassword[1] = "n3w-" + secret;
        std::string err;
        testing::internal::CaptureStdout();
        EXPECT_EQ(db_->Insert("account", account(secret), err), SQLITE_AUTH) << keyLine;
        EXPECT_EQ(db_->Update("account", "1", "PASSWORD", "n3w-" + secret, err), SQLITE_AUTH) << keyLine;
        EXPECT_EQ(db_->Updates("account", 1, newPassword), SQLITE_AUTH) << keyLine;
        // InsertAll takes several rows at once and is held to the same refusal as the calls for a
        // single row.
        size_t failedRow = 0;
        EXPECT_EQ(db_->InsertAll("account", {account(secret)}, err, failedRow), SQLITE_AUTH) << keyLine;
        // A change that leaves the password alone still goes through.
        EXPECT_EQ(db_->Updates("account", 1, {"me@example.com"}), 0) << keyLine;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find(secret), std::string::npos) << output;
        EXPECT_NE(output.find("ERROR myOperationDB: the mail password cannot be enciphered"), std::string::npos)
            << output;
        EXPECT_NE(err.find("cannot be enciphered"), std::string::npos) << err;
        // The whole row is compared, not just the password. It can be equal because the one change
        // that went through wrote the address the row already had.
        EXPECT_EQ(rowsOf(private_.path(), "SELECT * FROM account"), before) << keyLine;
    }
}

TEST_F(MailAccounts, StatementTextsCannotWriteThePasswordInClear)
{
    ASSERT_EQ(db_->Insert("account", account("pw"), err_), 0) << err_;
    const Rows before = rowsOf(private_.path(), "SELECT * FROM account");
    struct Case {
        std::string sql;
        Texts values;
        int code;
    };
    // The statements reach the column by different spellings: other letter case, a quoted name, a
    // schema prefix, an INSERT that does not name the column, and a trigger that writes it later.
    // Searching the text for one spelling would miss some of them. Reading the password column and
    // changing other account columns stay allowed.
    const std::vector<Case> cases = {
        {"UPDATE account SET PASSWORD = ? WHERE ID = 1", {"clear"}, SQLITE_AUTH},
        {"update Account set password = 'clear'", {}, SQLITE_AUTH},
        {"UPDATE account SET AliasName = 'x', \"PASSWORD\" = ?", {"clear"}, SQLITE_AUTH},
        {"INSERT INTO account(ACCOUNT, PASSWORD, ServerAddress, ServerPort) VALUES('a', ?, 'h', '1')",
         {"clear"},
         SQLITE_AUTH},
        {"INSERT OR REPLACE INTO main.account SELECT * FROM account", {}, SQLITE_AUTH},
        {"CREATE TEMP TRIGGER t AFTER INSERT ON contacts BEGIN UPDATE account SET PASSWORD = 'clear'; END;"
         "INSERT INTO contacts(NAME) VALUES('x')",
         {},
         SQLITE_AUTH},
        {"SELECT PASSWORD FROM account", {}, SQLITE_OK},
        {"UPDATE account SET AliasName = ? WHERE ID = 1", {"Alias"}, SQLITE_OK},
    };
    for (const Case& c : cases) {
        ResultSet result;
        testing::internal::CaptureStdout();
        // The same statement goes through three entry points, which all have to give the same
        // code. Without values a null pointer is passed, which means that nothing is to be bound.
        const int viaExecuSql = db_->execuSql(c.sql, &result, c.values.empty() ? nullptr : &c.values);
        const int viaUpdateAccount = db_->updateAccount(c.sql, c.values);
        const int viaNarrowForm = db_->execuSql(c.sql.c_str(), &result, c.values.empty() ? nullptr : &c.values);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(viaExecuSql, c.code) << c.sql;
        EXPECT_EQ(viaUpdateAccount, c.code) << c.sql;
        EXPECT_EQ(viaNarrowForm, c.code) << c.sql;
        EXPECT_EQ(output.find("may not write the mail password") != std::string::npos, c.code == SQLITE_AUTH)
            << output;
        EXPECT_EQ(rowsOf(private_.path(), "SELECT count(*) FROM account WHERE PASSWORD = 'clear'"), Rows({{"0"}}))
            << c.sql;
    }
    // Entry 2 of the earlier row is its stored password. It must be unchanged even after the
    // allowed change of AliasName.
    EXPECT_EQ(rowsOf(private_.path(), "SELECT PASSWORD FROM account"), Rows({{before[0][2]}}));
    // The trigger case also contains an INSERT into contacts. The count of 0 shows that the text
    // stopped at the refused trigger and its second statement did not run.
    EXPECT_EQ(rowsOf(private_.path(), "SELECT count(*) FROM contacts"), Rows({{"0"}}));
}

} // namespace
