// The tables of the three database files, as SQLite reports them, against
// the declarations the files must carry.

#include "common/Globals.h"
#include "database/CreateDB.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace t = zemto::test;

namespace {

// Tells which of the three database files a table belongs to, and serves as the key under which
// the fixture keeps their paths.
enum class File { Public, SavedLogin, Private };

// What one table must look like. The file is part of its identity, because t_options exists in
// both the public and the private file.
struct TableDeclaration {
    File file;
    const char* table;
    // name|declared type|not null|default ("-" for none)|primary key position;
    // SQLite reports the built-in type names (INTEGER, TEXT) in capitals.
    std::vector<std::string> columns;
    // Column sets of UNIQUE constraints.
    std::set<std::string> uniques;
};

// The expected schema, built on the first call and then shared by both tests. Defaults are
// compared as SQL text: '0' with quotes and 0 without are different entries, and NULL means a
// default declared as NULL, while "-" means that none is declared. A table with an empty set of
// uniques must have no UNIQUE constraint at all; it is not left unchecked.
const std::vector<TableDeclaration>& declarations()
{
    // As an example, "id|bigint(20)|1|-|1" is a column id declared as bigint(20), not null,
    // without a default, and first in the primary key. A 0 at the end means that the column is not
    // part of the primary key, as with the id of t_im_message, where a UNIQUE constraint over id
    // and conversation_id is expected instead.
    static const std::vector<TableDeclaration> all = {
        {File::Public, "t_applications",
         {"id|bigint(20)|1|-|1", "name|varchar(100)|0|NULL|0", "create_time|datetime|0|NULL|0",
          "application_type_id|int(11)|0|NULL|0", "trade_type_id|int(11)|0|NULL|0",
          "brief_description|varchar(100)|0|NULL|0", "version|varchar(20)|0|NULL|0",
          "icon|longtext|0|-|0", "user_id|bigint(20)|0|NULL|0", "company_name|varchar(50)|0|NULL|0",
          "state|tinyint(4)|0|'0'|0", "application_url|varchar(2000)|0|NULL|0",
          "receive_url|varchar(2000)|0|NULL|0", "is_system|tinyint(4)|0|'0'|0",
          "is_private|tinyint(4)|0|'0'|0", "is_auto_install|tinyint(4)|0|'0'|0",
          "url_target_new|tinyint(4)|0|'0'|0", "is_show_on_desk|tinyint(4)|0|'1'|0",
          "install_count|bigint(20)|0|'0'|0", "all_user_count|bigint(20)|0|'0'|0",
          "data_version|datetime|0|-|0"},
         {}},
        {File::Public, "t_application_types",
         {"id|int(11)|1|-|1", "parent_id|int(11)|0|'-1'|0", "name|varchar(50)|0|NULL|0",
          "code|varchar(10)|0|NULL|0", "description|longtext|0|-|0", "order|int(11)|0|'0'|0",
          "is_use|bit(1)|0|'1'|0", "data_version|datetime|0|-|0"},
         {}},
        {File::Public, "t_areas",
         {"id|int(11)|1|-|1", "city_id|int(11)|0|NULL|0", "name|varchar(255)|0|NULL|0",
          "data_version|timestamp|0|-|0"},
         {}},
        {File::Public, "t_citys",
         {"id|int(11)|1|-|1", "province_id|int(11)|0|NULL|0", "name|varchar(255)|0|NULL|0",
          "data_version|timestamp|0|-|0"},
         {}},
        {File::Public, "t_provinces",
         {"id|int(11)|1|-|1", "name|varchar(255)|0|NULL|0", "data_version|timestamp|0|-|0"},
         {}},
        {File::Public, "t_trade_types",
         {"id|int(11)|1|-|1", "parent_id|int(11)|0|'-1'|0", "name|varchar(50)|0|NULL|0",
          "code|varchar(10)|0|NULL|0", "description|longtext|0|-|0", "order|int(11)|0|'0'|0",
          "data_version|timestamp|0|-|0"},
         {}},
        {File::Public, "t_options",
         {"id|INTEGER|1|-|1", "key|vchar(50)|0|-|0", "value|vchar(50)|0|-|0"},
         {"id,key"}},
        {File::Public, "t_head_image",
         {"id|int(20)|1|-|1", "head_image|TEXT|0|NULL|0", "data_version|timestamp|0|-|0"},
         {"id,head_image"}},
        {File::Public, "t_users",
         {"id|int(20)|1|-|1", "name|vchar(50)|0|NULL|0", "data_version|timestamp|0|-|0"},
         {}},
        {File::SavedLogin, "t_qv_login_infos",
         {"id|INTEGER|1|-|1", "user_id|int(20)|0|NULL|0", "name|varchar(50)|0|NULL|0",
          "phone|varchar(20)|0|NULL|0", "password|varchar(50)|0|-|0",
          "is_auto_login|int(2)|0|'0'|0"},
         {}},
        {File::Private, "t_qv_company",
         {"id|BIGINT(20)|1|-|1", "user_id|BIGINT(20)|1|-|0", "tax_number|VARCHAR(50)|1|-|0",
          "review_status|INT(2)|0|-|0", "company_name|VARCHAR(50)|1|-|0",
          "trade_type_id|INT(11)|0|-|0", "province_id|INT(11)|0|-|0", "city_id|INT(11)|0|-|0",
          "area_id|INT(11)|0|-|0", "create_time|DATETIME|0|-|0", "data_version|BIGINT(20)|0|-|0"},
         {}},
        {File::Private, "t_qv_company_domain",
         {"id|BIGINT(20)|1|-|1", "company_id|BIGINT(20)|1|-|0",
          "company_domain|VARCHAR(50)|0|-|0", "data_version|BIGINT(20)|1|-|0"},
         {"company_id,company_domain"}},
        {File::Private, "t_qv_company_manager",
         {"id|BIGINT(20)|1|-|1", "company_id|BIGINT(20)|1|-|0",
          "manager_employee_id|BIGINT(20)|0|-|0", "create_time|DATETIME|0|-|0",
          "data_version|BIGINT(20)|1|-|0"},
         {}},
        {File::Private, "t_qv_department",
         {"id|BIGINT(20)|1|-|1", "name|VARCHAR(50)|0|-|0", "company_id|BIGINT(20)|0|-|0",
          "parent_id|BIGINT(20)|0|-|0", "create_time|DATETIME|0|-|0",
          "data_version|BIGINT(20)|0|-|0"},
         {}},
        {File::Private, "t_qv_employee",
         {"id|BIGINT(20)|1|-|1", "user_id|BIGINT(20)|1|-|0", "user_name|VARCHAR(50)|0|-|0",
          "company_id|BIGINT(20)|0|-|0", "department_id|BIGINT(20)|0|-|0",
          "name|VARCHAR(50)|0|-|0", "job|VARCHAR(50)|0|-|0", "mobile|VARCHAR(50)|0|-|0",
          "email|VARCHAR(50)|0|-|0", "create_time|DATETIME|0|-|0", "data_version|BIGINT(20)|0|-|0"},
         {}},
        {File::Private, "t_instances",
         {"id|bigint(20)|1|-|1", "application_id|int(11)|0|NULL|0", "create_time|datetime|0|NULL|0",
          "user_id|bigint(20)|0|NULL|0", "data_version|datetime|0|NULL|0"},
         {}},
        {File::Private, "t_instance_auth",
         {"id|bigint(20)|1|-|1", "instance_id|bigint(20)|0|NULL|0", "user_id|bigint(20)|0|NULL|0",
          "is_auto_install|TINYINT(4)|0|'0'|0", "create_time|datetime|0|NULL|0",
          "data_version|datetime|0|NULL|0"},
         {}},
        {File::Private, "t_options",
         {"id|INTEGER|1|-|1", "key|vchar(50)|0|-|0", "value|vchar(50)|0|-|0"},
         {"id,key"}},
        {File::Private, "t_app_private_user_id_list",
         {"id|bigint(20)|1|-|0", "application_id|bigint(20)|0|-|0", "user_id|bigint(20)|0|-|0",
          "optioner_id|bigint(20)|0|-|0", "create_time|DATETIME|0|-|0",
          "data_version|datetime|0|-|0"},
         {}},
        {File::Private, "t_im_conversation",
         {"id|varchar(50)|1|-|0", "name|varchar(50)|0|-|0", "chat_type|TINYINT(4)|0|-|0",
          "user_id|bigint(20)|0|-|0", "nickname|varchar(20)|0|-|0",
          "last_visit_time|timestamp|0|-|0", "is_deleted|int(1)|0|-|0"},
         {"id"}},
        {File::Private, "t_im_conversation_rel",
         {"conversation_id|varchar(50)|1|-|1", "user_id|bigint(20)|0|NULL|0",
          "notice|TEXT|0|NULL|0", "send_notice_time|datetime|0|NULL|0", "top|int(1)|0|0|0",
          "top_time|datetime|0|NULL|0"},
         {}},
        {File::Private, "t_im_conversation_members",
         {"conversation_id|varchar(50)|1|-|0", "user_id|bigint(20)|0|-|0",
          "nickname|varchar(50)|0|-|0", "join_time|varchar(25)|0|-|0"},
         {"conversation_id,user_id"}},
        {File::Private, "t_im_message",
         {"id|bigint(20)|1|-|0", "conversation_id|bigint(20)|0|-|0", "head_img_id|bigint(20)|0|-|0",
          "to_user_id|bigint(20)|0|-|0", "from_user_id|bigint(20)|0|-|0",
          "email_id|bigint(20)|0|-|0", "msg_type|tinyint(4)|0|-|0", "content|TEXT|0|-|0",
          "send_time|datetime|0|-|0", "recv_time|datetime|0|-|0", "voice_time|int(10)|0|-|0",
          "picture_type|tinyint(4)|0|-|0", "msg_height|int(10)|0|-|0", "msg_width|int(10)|0|-|0",
          "cell_height|int(10)|0|-|0", "read_status|int(1)|0|-|0", "send_status|int(1)|0|-|0"},
         {"id,conversation_id"}},
    };
    return all;
}

std::vector<std::string> columnsOf(const std::string& file, const std::string& table)
{
    // table_xinfo also lists generated and hidden columns, which table_info leaves out, so an
    // unexpected one would be noticed. notnull is quoted because SQLite also knows it as an
    // operator. dflt_value is a real NULL when no default is declared, and ifnull turns that into
    // "-"; a default declared as NULL arrives as the text NULL.
    return t::rows(file, "select name, type, \"notnull\", ifnull(dflt_value, '-'), pk "
                         "from pragma_table_xinfo('" + table + "') order by cid");
}

// Collects the column list of each UNIQUE constraint, such as "id,key" for t_options. SQLite backs
// such a constraint with an index and marks it with origin 'u'; indexes of a primary key ('pk')
// and of CREATE INDEX ('c') are passed over. The result is a set, so the order of the constraints
// does not matter, but the order of columns within one does: "key,id" would not match "id,key".
std::set<std::string> uniquesOf(const std::string& file, const std::string& table)
{
    std::set<std::string> sets;
    for (const std::string& index :
         t::rows(file, "select name from pragma_index_list('" + table + "') where origin = 'u'")) {
        // Joined in the order of seqno, the column's position in the index, with a comma before
        // each name but the first.
        std::string names;
        for (const std::string& column :
             t::rows(file, "select name from pragma_index_info('" + index + "') order by seqno"))
            names += (names.empty() ? "" : ",") + column;
        sets.insert(names);
    }
    return sets;
}

// Creates all three database files anew for each test and keeps their paths by kind, so that the
// tests can go from a declaration to its file.
class SchemaTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body, so no test runs with an empty map
    // of files.
    void SetUp() override
    {
        // Taken by reference, because the version numbers have to reach the global configuration
        // and not a copy of it. They are set before CreateDB_01 runs.
        auto& config = zemto::business::config;
        config.clientPriDatabaseVersionNo = "2";
        config.clientPubDatabaseVersionNo = "2";
        config.appPriDatabaseVersionNo = "2";
        config.appPubDatabaseVersionNo = "2";
        ASSERT_EQ(zemto::business::CreateDB_01(folder / "database", "77", 0, 0), 0);
        // The paths are copied from the globals only after CreateDB_01 has succeeded. Copied
        // earlier, they would be whatever the globals held before this test.
        files = {{File::Public, g_publicDatabasePath},
                 {File::SavedLogin, g_passwordDatabasePath},
                 {File::Private, g_privateDatabasePath}};
    }

    t::TempFolder folder;
    std::map<File, std::string> files;
};

TEST_F(SchemaTest, EveryTableCarriesItsDeclaredColumns)
{
    // Failed EXPECTs do not end the loop, so one run shows all tables that differ. The trace gives
    // the table name only, which for t_options fits two files.
    for (const TableDeclaration& declaration : declarations()) {
        SCOPED_TRACE(declaration.table);
        // at() throws for a kind without a path, where operator[] would quietly add an empty one.
        const std::string& file = files.at(declaration.file);
        EXPECT_EQ(columnsOf(file, declaration.table), declaration.columns);
        EXPECT_EQ(uniquesOf(file, declaration.table), declaration.uniques);
    }
}

// Completes the test above, which looks only at declared tables and would not notice one too many
// or one created in the wrong file as well.
TEST_F(SchemaTest, EachFileHoldsExactlyItsTables)
{
    for (const auto& [kind, file] : files) {
        // The set sorts names byte by byte, as SQLite's default collation does for "order by
        // name", so the two joined lists can be compared as text.
        std::set<std::string> expected;
        for (const TableDeclaration& declaration : declarations()) {
            if (declaration.file == kind)
                expected.insert(declaration.table);
        }
        // The inner select sorts the names before group_concat joins them. Names beginning with
        // sqlite_ are left out because SQLite creates such tables itself, for example
        // sqlite_sequence when a table uses AUTOINCREMENT.
        const std::string names = t::query(
            file, "select group_concat(name, ',') from (select name from sqlite_master "
                  "where type = 'table' and name not like 'sqlite_%' order by name)");
        std::string joined;
        for (const std::string& name : expected)
            joined += (joined.empty() ? "" : ",") + name;
        // Comparing the joined names shows both lists in a failure, so a missing table and a
        // surplus one can be read off directly.
        EXPECT_EQ(names, joined) << file;
    }
}

} // namespace
