/*
 * Checks how JSON rows are written into the local SQLite tables and how the version kept for each
 * table in t_options advances with them. A map ties each table name to its database, its version
 * key and the model class that applies a row. The fixture creates a public and a private database,
 * sends rows through that map, and reads the outcome back by file path instead of through the
 * model. Fresh files must be made before rows are applied or a version is read, because that step
 * sets the global paths, opens the connections and adds the version rows.
 */
#include "common/Globals.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "getData/RowMode.h"
#include "getData/TableVersions.h"
#include "getData/UpdateData.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <functional>
#include <map>
#include <memory>

namespace t = zemto::test;
using namespace zemto::business;
using zemto::DB::CDataBase;

namespace {

// Throws on malformed text, so a typing error in a test's JSON shows up as a failed test that
// quotes the text, not as a null value that looks like a rejected row.
Json::Value parse(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        throw std::runtime_error(errors + " in " + text);
    return value;
}

using Apply = std::function<int(CDataBase&, const Json::Value&, const std::string&, const std::string&, bool)>;

// Wraps a model class in one common function type, so the map can hold unrelated classes side by
// side. Each call builds a new model, so no value of an earlier row can reach the next one.
template <class Model>
Apply applyWith()
{
    return [](CDataBase& db, const Json::Value& row, const std::string& table, const std::string& key, bool noBump) {
        return Model().updateToLocal(db, row, table, key, noBump);
    };
}

// The flag chooses between the public and the private connection and file; the key names the
// table's version row in t_options.
struct Target {
    bool isPublic;
    const char* key;
    Apply apply;
};

// Built on first use and then shared. The map is ordered by table name, which fixes the ids that
// freshFiles hands out.
const std::map<std::string, Target>& targets()
{
    static const std::map<std::string, Target> all = {
        {"t_qv_company", {false, "qv_company_version", applyWith<CompanyMode>()}},
        {"t_qv_employee", {false, "qv_employee_version", applyWith<EmployeeMode>()}},
        {"t_applications", {true, "applications_version", applyWith<ApplicationsMode>()}},
        {"t_users", {true, "users_version", applyWith<UsersMode>()}},
        {"t_trade_types", {true, "trade_types_version", applyWith<TradeTypesMode>()}},
    };
    return all;
}

class RowModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These must be set before CreateDB_01 runs, since the version text is used to stamp
        // database files and text that is not a whole number is refused.
        auto& config = zemto::business::config;
        config.clientPriDatabaseVersionNo = "2";
        config.clientPubDatabaseVersionNo = "2";
        config.appPriDatabaseVersionNo = "2";
        config.appPubDatabaseVersionNo = "2";
        // The employee tests depend on this id: removing a row of user 1 cleans up company data,
        // removing a row of another user does not.
        g_userState.userId = 1;
    }

    // Fresh files for each case, with the version row of every target.
    void freshFiles(const std::string& name)
    {
        // CreateDB_01 sets the two global paths, so it has to come before the connections are
        // opened on them. The helper returns void because the ASSERT macros require it.
        ASSERT_EQ(CreateDB_01(folder / name, "1", 0, 0), 0);
        pub = std::make_unique<CDataBase>(g_publicDatabasePath.c_str());
        pri = std::make_unique<CDataBase>(g_privateDatabasePath.c_str());
        // One counter serves both files: t_applications, t_trade_types and t_users get 1, 4 and 5
        // in the public file, while company and employee get 2 and 3 in the private one.
        int id = 1;
        for (const auto& [table, target] : targets())
            ASSERT_EQ(addTableVersion(target.isPublic ? *pub : *pri, target.key, id++), 0);
    }

    // Applies each element of a JSON array as the heartbeat does; the results.
    std::vector<int> apply(const std::string& table, const std::string& rows, bool noBump = false)
    {
        // An unknown table name makes at() throw, which ends the test at once.
        const Target& target = targets().at(table);
        const Json::Value list = parse(rows);
        std::vector<int> results;
        // The loop goes on after a failed row, so the result holds one status per input row in
        // input order, such as {-1, 0} for a bad row followed by a good one.
        for (const Json::Value& row : list)
            results.push_back(target.apply(target.isPublic ? *pub : *pri, row, table, target.key, noBump));
        return results;
    }

    std::string version(const std::string& table)
    {
        const Target& target = targets().at(table);
        // Picks the file by the same flag as apply does, so the version is looked for in the
        // database that holds the table.
        return t::query(target.isPublic ? g_publicDatabasePath : g_privateDatabasePath,
                        std::string("select value from t_options where key = '") + target.key + "'");
    }

    std::string privateQuery(const std::string& sql) { return t::query(g_privateDatabasePath, sql); }

    // Declared before the connections on purpose of order: members are destroyed in reverse, so
    // both databases are closed before the folder object goes.
    t::TempFolder folder;
    std::unique_ptr<CDataBase> pub;
    std::unique_ptr<CDataBase> pri;
};

// A complete application row in which just the id, the deletion flag and the version vary. The
// other values are fixed because the test compares some of them after the write.
std::string application(int id, int deleted, int dataVersion)
{
    return "{\"id\":" + std::to_string(id) + ",\"name\":\"app\",\"create_time\":\"2024-01-01\",\"application_type_id\":1,"
           "\"trade_type_id\":2,\"brief_description\":\"b\",\"version\":\"1.0\",\"icon\":\"aWNvbg==\",\"user_id\":3,"
           "\"company_name\":\"c\",\"state\":1,\"application_url\":\"u\",\"receive_url\":\"r\",\"is_system\":0,"
           "\"is_private\":0,\"is_auto_install\":0,\"url_target_new\":1,\"is_show_on_desk\":1,\"install_count\":5,"
           "\"all_user_count\":6,\"is_deleted\":" + std::to_string(deleted) + ",\"data_version\":" +
           std::to_string(dataVersion) + "}";
}

TEST_F(RowModeTest, RowsAreInsertedUpdatedDeletedAndVersioned)
{
    // results holds the status of each row, check is a query on the table's own database with its
    // expected text, and version is the final value in t_options.
    struct Case {
        const char* what;
        const char* table;
        std::string rows;
        bool noBump;
        std::vector<int> results;
        const char* check;
        const char* expected;
        const char* version;
    };
    // The version follows the last row applied, not the highest one: rows at 5, 9 and 7 leave 7. A
    // skipped row does not count, while a deletion that finds nothing does. Without version
    // advance the value stays at the initial 0. Applications ignore the deletion flag, so row 7 is
    // stored although it is marked deleted.
    const Case cases[] = {
        {"a new row is inserted", "t_users", R"([{"id":1,"name":"甲","data_version":5}])", false, {0},
         "select id, name, data_version from t_users", "1|甲|5", "5"},
        {"the same row again is updated, not duplicated", "t_users",
         R"([{"id":1,"name":"甲","data_version":5},{"id":1,"name":"乙","data_version":6}])", false, {0, 0},
         "select id, name, data_version from t_users", "1|乙|6", "6"},
        {"a deleted row that is not there still advances the version", "t_users",
         R"([{"id":9,"name":"x","is_deleted":1,"data_version":8}])", false, {0},
         "select count(*) from t_users", "0", "8"},
        {"a deleted row is removed", "t_users",
         R"([{"id":1,"name":"x","data_version":3},{"id":1,"name":"x","is_deleted":1,"data_version":4}])", false,
         {0, 0}, "select count(*) from t_users", "0", "4"},
        {"an application is never deleted", "t_applications", "[" + application(7, 1, 11) + "]", false, {0},
         "select id, name, icon, install_count from t_applications", "7|app|aWNvbg==|5", "11"},
        {"without version advance the rows still apply", "t_users",
         R"([{"id":1,"name":"甲","data_version":5}])", true, {0}, "select name from t_users", "甲", "0"},
        {"the version is that of the last row applied", "t_users",
         R"([{"id":1,"name":"a","data_version":5},{"id":2,"name":"b","data_version":9},)"
         R"({"id":3,"name":"c","data_version":7}])",
         false, {0, 0, 0}, "select count(*) from t_users", "3", "7"},
        {"a company without review_status takes 0", "t_qv_company",
         R"([{"id":4,"user_id":1,"tax_number":"T","company_name":"C","create_time":"now","data_version":2}])",
         false, {0}, "select id, review_status, province_id from t_qv_company", "4|0|0", "2"},
        {"a company without tax_number is skipped and the next one applies", "t_qv_company",
         R"([{"id":4,"user_id":1,"company_name":"C","create_time":"now","data_version":2},)"
         R"({"id":5,"user_id":1,"tax_number":"T","company_name":"D","create_time":"now","data_version":3}])",
         false, {-1, 0}, "select id from t_qv_company", "5", "3"},
        {"a column named like a keyword is written", "t_trade_types",
         R"([{"id":3,"parent_id":-1,"name":"n","code":"c","description":"d","order":4,"data_version":1}])", false,
         {0}, "select \"order\" from t_trade_types where id = 3", "4", "1"},
        {"an update rewrites every column", "t_qv_employee",
         R"([{"id":5,"user_id":1,"user_name":"u1","company_id":1,"department_id":1,"name":"n1","job":"j1",)"
         R"("mobile":"m1","email":"e1","create_time":"t1","data_version":7},)"
         R"({"id":5,"user_id":2,"user_name":"u2","company_id":3,"department_id":4,"name":"n2","job":"j2",)"
         R"("mobile":"m2","email":"e2","create_time":"t2","data_version":8}])",
         false, {0, 0},
         "select id, user_id, user_name, company_id, department_id, name, job, mobile, email, create_time,"
         " data_version from t_qv_employee",
         "5|2|u2|3|4|n2|j2|m2|e2|t2|8", "8"},
        {"a text value is bound, never read as SQL", "t_users",
         R"([{"id":1,"name":"x'); drop table t_users; --","data_version":1}])", false, {0},
         "select name from t_users", "x'); drop table t_users; --", "1"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case keeps the rows and versions of one case out of the next.
        freshFiles("case" + std::to_string(index++));
        EXPECT_EQ(apply(c.table, c.rows, c.noBump), c.results);
        // Looked up after freshFiles, because each call moves the global paths to the new files.
        const std::string& file = targets().at(c.table).isPublic ? g_publicDatabasePath : g_privateDatabasePath;
        EXPECT_EQ(t::query(file, c.check), c.expected);
        EXPECT_EQ(version(c.table), c.version);
    }
}

// A keyed table takes a row in one statement that inserts or updates by id.
// A table without the key (as a file from elsewhere may have) is counted
// first, as the table without a key always is: one row with the id is
// updated, none or several mean an insert.
TEST_F(RowModeTest, ATableWithoutAKeyOnIdIsCountedBeforeWriting)
{
    freshFiles("unkeyed");
    pub.reset(); // the table is replaced under no open statement
    // The new table has no primary key or unique index on id, so an upsert by id has nothing to
    // conflict with. It keeps just the three columns the rows below use.
    t::sql(g_publicDatabasePath, "DROP TABLE t_users; CREATE TABLE t_users(id int(20), name vchar(50), data_version timestamp)");
    pub = std::make_unique<CDataBase>(g_publicDatabasePath.c_str());

    // The first row finds no row with id 1 and is inserted; the second finds one and updates it,
    // which leaves a single row with the second name.
    EXPECT_EQ(apply("t_users", R"([{"id":1,"name":"甲","data_version":1},{"id":1,"name":"乙","data_version":2}])"),
              (std::vector<int>{0, 0}));
    EXPECT_EQ(t::query(g_publicDatabasePath, "select id, name from t_users"), "1|乙");
    // Adds a second row with id 1 behind the model's back. The next apply counts two, so it
    // inserts instead of updating both.
    t::sql(g_publicDatabasePath, "INSERT INTO t_users VALUES(1, 'dup', 0)");
    EXPECT_EQ(apply("t_users", R"([{"id":1,"name":"丙","data_version":3}])"), (std::vector<int>{0}));
    // Three rows with id 1, the newest at version 3: an update of the existing ones would have
    // left two.
    EXPECT_EQ(t::query(g_publicDatabasePath, "select count(*), max(data_version) from t_users where id = 1"), "3|3");
    EXPECT_EQ(version("t_users"), "3");
}

TEST_F(RowModeTest, ABadRowIsSkippedWithoutStoppingTheTable)
{
    // Differs from the bad rows in id and version, so id 2 and version 9 can come from no other
    // row.
    const char* const good =
        R"({"id":2,"user_id":1,"tax_number":"T","review_status":1,"company_name":"C","create_time":"t","data_version":9})";
    // Each entry breaks one rule: a required column that is null, absent or of the wrong type, a
    // negative id, a number too large for its column (2147483648 for review_status), a fraction,
    // an array, a deletion flag given as text, or an element that is no object at all. A missing
    // review_status is not among them, as it is read as 0.
    const char* const bad[] = {
        R"({"id":1,"user_id":1,"tax_number":null,"company_name":"C","create_time":"t","data_version":3})",
        R"({"id":1,"user_id":1,"tax_number":5,"company_name":"C","create_time":"t","data_version":3})",
        R"({"id":"1","user_id":1,"tax_number":"T","company_name":"C","create_time":"t","data_version":3})",
        R"({"id":-1,"user_id":1,"tax_number":"T","company_name":"C","create_time":"t","data_version":3})",
        R"({"id":18446744073709551615,"user_id":1,"tax_number":"T","company_name":"C","create_time":"t","data_version":3})",
        R"({"user_id":1,"tax_number":"T","company_name":"C","create_time":"t","data_version":3})",
        R"({"id":true,"user_id":1,"tax_number":"T","company_name":"C","create_time":"t","data_version":3})",
        R"({"id":1,"user_id":1e30,"tax_number":"T","company_name":"C","create_time":"t","data_version":3})",
        R"({"id":1,"user_id":1,"tax_number":"T","review_status":2147483648,"company_name":"C","create_time":"t","data_version":3})",
        R"({"id":1,"user_id":1,"tax_number":"T","review_status":1.5,"company_name":"C","create_time":"t","data_version":3})",
        R"({"id":1,"user_id":1,"tax_number":"T","review_status":"1","company_name":"C","create_time":"t","data_version":3})",
        R"({"id":1,"user_id":1,"tax_number":"T","company_name":"C","create_time":"t","data_version":[3]})",
        R"({"id":1,"user_id":1,"tax_number":"T","company_name":"C","create_time":"t","is_deleted":"yes","data_version":3})",
        "7",
        "null",
        "[]",
    };
    int index = 0;
    for (const char* row : bad) {
        SCOPED_TRACE(row);
        freshFiles("bad" + std::to_string(index++));
        // On its own the bad row must write nothing and leave the version at 0. Advancing to 3
        // would mark as received a row that was not stored.
        EXPECT_EQ(apply("t_qv_company", std::string("[") + row + "]"), std::vector<int>{-1});
        EXPECT_EQ(privateQuery("select count(*) from t_qv_company"), "0");
        EXPECT_EQ(version("t_qv_company"), "0");
        // Runs on the same files, now with a good row behind the bad one. The -1 must not stop the
        // loop, and the version goes straight to 9.
        EXPECT_EQ(apply("t_qv_company", std::string("[") + row + "," + good + "]"), (std::vector<int>{-1, 0}));
        EXPECT_EQ(privateQuery("select id, review_status from t_qv_company"), "2|1");
        EXPECT_EQ(version("t_qv_company"), "9");
    }
}

TEST_F(RowModeTest, OnlyTheModelsOwnTableIsWritten)
{
    freshFiles("tables");
    // The row is valid for UsersMode, so a -1 below can only be due to the table name.
    const Json::Value row = parse(R"({"id":1,"name":"n","data_version":1})");
    // A well-formed name is refused too when it is not the model's own table; the next call tries
    // a name that carries a second statement.
    EXPECT_EQ(UsersMode().updateToLocal(*pub, row, "t_head_image", "users_version", false), -1);
    EXPECT_EQ(UsersMode().updateToLocal(*pub, row, "t_users; drop table t_users", "users_version", false), -1);

    UsersMode model;
    std::string error;
    // init must succeed first, since it loads the values that the model later supplies to the
    // statements.
    ASSERT_TRUE(model.init(row, error));
    // Calls updateData directly with the model's real statements, which shows that this lower
    // function checks the table name itself and does not rely on updateToLocal.
    EXPECT_EQ(updateData(*pub, "t_users\" where 1; --", "users_version", model.updateStatement(),
                         model.insertStatement(), model, false),
              -1);
    // The query also needs t_users to exist, so it would not give "0" if the DROP text had been
    // run.
    EXPECT_EQ(t::query(g_publicDatabasePath, "select count(*) from t_users"), "0");
}

// The employee rows of the signed-in user (1) take their company's data along.
TEST_F(RowModeTest, ARemovedEmployeeCleansUpItsCompanyAndConversation)
{
    // Each expected text lists the ids that remain in a table after the removal, in ascending
    // order.
    struct Case {
        const char* what;
        const char* row;
        const char* companies;
        const char* departments;
        const char* managers;
        const char* employees;
        const char* conversations;
    };
    // Own row 10 in company 100, owned by user 500, removes the company, its department, its
    // manager and employees 10, 11 and 22. Own row 20 in company 200, owned by user 1, does the
    // same but keeps the company. For another user just the row itself goes; user 2 has no row
    // left after 11, so conversation c2 goes as well, while user 3 still has row 22 and keeps c3.
    const Case cases[] = {
        {"own row, company of another owner", R"({"id":10,"user_id":1,"company_id":100})", "200", "2", "2",
         "20;21", "c2;c3"},
        {"own row, company the user owns", R"({"id":20,"user_id":1,"company_id":200})", "100;200", "1", "1",
         "10;11;22", "c2;c3"},
        {"another user's last row", R"({"id":11,"user_id":2,"company_id":100})", "100;200", "1;2", "1;2",
         "10;20;21;22", "c3"},
        {"another user still employed elsewhere", R"({"id":21,"user_id":3,"company_id":200})", "100;200", "1;2",
         "1;2", "10;11;20;22", "c2;c3"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFiles("employee" + std::to_string(index++));
        // User 1 works in both companies, user 2 in one and user 3 in both, which gives each case
        // its own outcome. Conversation c2 belongs to user 2 and c3 to user 3, each with a
        // message, and c2 also has a notice row.
        t::sql(g_privateDatabasePath,
               "insert into t_qv_company(id, user_id, tax_number, company_name) values(100, 500, 't', 'A'), (200, 1, 't', 'B');"
               "insert into t_qv_department(id, company_id) values(1, 100), (2, 200);"
               "insert into t_qv_company_manager(id, company_id, data_version) values(1, 100, 0), (2, 200, 0);"
               "insert into t_qv_employee(id, user_id, company_id) values(10, 1, 100), (11, 2, 100), (20, 1, 200),"
               " (21, 3, 200), (22, 3, 100);"
               "insert into t_im_conversation(id) values('c2'), ('c3');"
               "insert into t_im_conversation_members(conversation_id, user_id) values('c2', 2), ('c2', 9), ('c3', 3);"
               "insert into t_im_message(id, conversation_id) values(1, 'c2'), (2, 'c3');"
               "insert into t_im_conversation_rel(conversation_id) values('c2');");
        Json::Value row = parse(c.row);
        // The cases state just the ids that matter; the text columns are filled with empty strings
        // to make the row complete.
        for (const char* text : {"user_name", "name", "job", "mobile", "email", "create_time"})
            row[text] = "";
        // The flag turns the row into a removal, and version 4 must be recorded whichever cleanup
        // follows.
        row["is_deleted"] = 1;
        row["data_version"] = 4;
        EXPECT_EQ(EmployeeMode().updateToLocal(*pri, row, "t_qv_employee", "qv_employee_version", false), 0);

        EXPECT_EQ(privateQuery("select id from t_qv_company order by id"), c.companies);
        EXPECT_EQ(privateQuery("select id from t_qv_department order by id"), c.departments);
        EXPECT_EQ(privateQuery("select id from t_qv_company_manager order by id"), c.managers);
        EXPECT_EQ(privateQuery("select id from t_qv_employee order by id"), c.employees);
        EXPECT_EQ(privateQuery("select id from t_im_conversation order by id"), c.conversations);
        // A removed conversation takes its members and messages along; its notice row stays.
        EXPECT_EQ(privateQuery("select count(*) from t_im_conversation_members where conversation_id not in"
                               " (select id from t_im_conversation)"),
                  "0");
        // Counts messages whose conversation is gone. The check carries weight in the third case,
        // where message 1 has to disappear together with c2.
        EXPECT_EQ(privateQuery("select count(*) from t_im_message where conversation_id not in"
                               " (select id from t_im_conversation)"),
                  "0");
        EXPECT_EQ(privateQuery("select conversation_id from t_im_conversation_rel"), "c2");
        EXPECT_EQ(version("t_qv_employee"), "4");
    }
}

} // namespace
