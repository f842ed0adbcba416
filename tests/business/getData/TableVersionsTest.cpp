/*
 * Checks the version counters kept as text rows in t_options: adding one, reading them into a
 * private or public record, and overwriting one. Each test creates the table in SetUp, puts its
 * rows in with raw SQL, and then runs the call under test over a separate CDataBase connection to
 * the same file. Results are judged by the returned code, the filled record or a plain query of
 * the file.
 */
#include "database/DataBase.h"
#include "database/Schema.h"
#include "getData/TableVersions.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

namespace t = zemto::test;
using namespace zemto::business;
using zemto::DB::CDataBase;

namespace {

class TableVersionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The primary key is id alone, and the unique constraint covers the pair (id, key), so one
        // key may sit under several ids. The reading test relies on that with rows 7 and 8.
        t::sql(file, "create table t_options(id integer primary key not NULL, key vchar(50), value vchar(50),"
                     " constraint const_un UNIQUE(id, key))");
    }

    t::TempFolder folder;
    // Built from folder, so it has to be declared after it: members are initialised in declaration
    // order.
    std::string file = folder / "options.db";
};

TEST_F(TableVersionsTest, ANewKeyTakesTheRowCountPlusOneAsId)
{
    struct Case {
        const char* existing;
        int offered;
        int result;
        const char* rows;
    };
    // The offered number is not what gets stored: a new key starts at 0 even when 7 is offered.
    // Three rows give the new key id 3 + 1 = 4. A key that is already there also returns 0, and
    // its row keeps both id and value.
    const Case cases[] = {
        {"", 7, 0, "1|users_version|0"},
        {"insert into t_options values(1, 'a', '1'), (2, 'b', '2'), (3, 'c', '3')", 1, 0,
         "1|a|1;2|b|2;3|c|3;4|users_version|0"},
        {"insert into t_options values(5, 'users_version', '8')", 1, 0, "5|users_version|8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        t::sql(file, std::string("delete from t_options;") + c.existing);
        CDataBase db(file.c_str());
        EXPECT_EQ(addTableVersion(db, "users_version", c.offered), c.result);
        EXPECT_EQ(t::query(file, "select id, key, value from t_options order by id"), c.rows);
    }

    // The count misses an id in use: SQLite's constraint code comes back.
    t::sql(file, "delete from t_options; insert into t_options values(1, 'a', '1'), (3, 'b', '2')");
    // Two rows make the next id 2 + 1 = 3, which key 'b' already holds, so the insert breaks the
    // primary key.
    CDataBase db(file.c_str());
    EXPECT_EQ(addTableVersion(db, "users_version", 1), 19);
}

TEST_F(TableVersionsTest, StoredVersionsAreReadAsCNumbers)
{
    t::sql(file, "insert into t_options values"
                 "(1, 'qv_company_version', '0x10'), (2, 'qv_employee_version', 'abc'),"
                 "(3, 'instances_version', '010'), (4, 'qv_department_version', '12abc'),"
                 "(5, 'instance_auth_version', NULL), (6, 'unknown_version', '5'),"
                 "(7, 'app_private_user_id_list_version', '3'), (8, 'app_private_user_id_list_version', '4'),"
                 "(9, 'QV_COMPANY_DOMAIN_VERSION', '6'), (10, 'qv_company_manager_version', '18446744073709551615'),"
                 "(11, 'users_version', '21'), (12, 'head_image_version', '22'),"
                 "(13, 'qv_email_conf_version', '-1'), (14, 'qv_email_contacts_version', ' 7'),"
                 "(15, 'applications_version', '+5'), (16, 'application_types_version', '0x'),"
                 "(17, 'areas_version', '0xfFg'), (18, 'citys_version', '0789'),"
                 "(19, 'provinces_version', '99999999999999999999'), (20, 'trade_types_version', '-0x10')");
    CDataBase db(file.c_str());
    PriVersions pri;
    // A preset other than 0 shows that a NULL value overwrites the field instead of leaving it as
    // it was.
    pri.instance_auth_version = 99;
    ASSERT_EQ(getPriTablesVersion(db, pri), 0);
    EXPECT_EQ(pri.qv_company_version, 16u);
    EXPECT_EQ(pri.qv_employee_version, 0u);
    EXPECT_EQ(pri.instances_version, 8u);
    EXPECT_EQ(pri.qv_department_version, 12u);
    EXPECT_EQ(pri.instance_auth_version, 0u);
    // Two rows carry this key, 3 under id 7 and 4 under id 8; the higher id wins.
    EXPECT_EQ(pri.app_private_user_id_list_version, 4u);
    // Keys match case-sensitively, so the upper-case row with 6 is passed over.
    EXPECT_EQ(pri.qv_company_domain_version, 0u);
    EXPECT_EQ(pri.qv_company_manager_version, 18446744073709551615u);
    // Digits only: a minus sign or a blank ends the number before it starts.
    EXPECT_EQ(pri.qv_email_conf_version, 0u);
    EXPECT_EQ(pri.qv_email_contacts_version, 0u);

    PubVersions pub;
    ASSERT_EQ(getPubTablesVersion(db, pub), 0);
    EXPECT_EQ(pub.users_version, 21u);
    EXPECT_EQ(pub.head_image_version, 22u);
    EXPECT_EQ(pub.applications_version, 0u);
    EXPECT_EQ(pub.application_types_version, 0u) << "\"0x\" alone is the digit 0";
    // Hex digits may mix cases and reading stops at the g: 0xfF is 255.
    EXPECT_EQ(pub.areas_version, 255u);
    EXPECT_EQ(pub.citys_version, 7u) << "octal stops at 8";
    // Twenty nines exceed 64 bits; the result is held at the maximum instead of wrapping round.
    EXPECT_EQ(pub.provinces_version, 18446744073709551615u);
    EXPECT_EQ(pub.trade_types_version, 0u);
}

TEST_F(TableVersionsTest, AFailedReadLeavesTheRecordAlone)
{
    const std::string empty = folder / "empty.db";
    CDataBase db(empty.c_str());
    PubVersions pub;
    // The new database has no t_options, so the query fails and this marker must survive.
    pub.users_version = 99;
    EXPECT_NE(getPubTablesVersion(db, pub), 0);
    EXPECT_EQ(pub.users_version, 99u);
}

TEST_F(TableVersionsTest, AVersionIsSetByKey)
{
    t::sql(file, "insert into t_options values(1, 'users_version', '0'), (2, 'other', '5')");
    CDataBase db(file.c_str());
    // The number needs more than 32 bits, so a narrowing on the way to the text would show. The
    // second row proves that other keys stay untouched.
    EXPECT_EQ(updateDataVersion(db, "users_version", 1234567890123), 0);
    EXPECT_EQ(t::query(file, "select key, value from t_options order by id"), "users_version|1234567890123;other|5");
}

} // namespace
