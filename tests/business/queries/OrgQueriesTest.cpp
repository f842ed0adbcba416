/*
 * Exercises the organisation queries on real SQLite files holding a few small companies, and
 * compares both the status and the exact JSON text, key order and final line feed included. The
 * fixture creates and fills the databases anew before each test, so a test may drop tables or
 * redirect a path global. Many tests load the output with a marker first, which separates "written
 * as empty" from "left alone". Finding no rows is not an error here: some queries then answer with
 * an empty text, others with an object whose departments are null.
 */
#include "database/JsonRows.h"
#include "database/OrgQueries.h"

#include "QueryFixture.h"

#include <functional>

namespace t = zemto::test;
using namespace zemto::business;

namespace {

class OrgQueries : public t::QueryDatabases {
protected:
    void SetUp() override
    {
        // The base call creates the tables that fillCompanies inserts into, so it has to come
        // first.
        QueryDatabases::SetUp();
        fillCompanies();
    }
};

TEST_F(OrgQueries, CompanyAuthorityGivesFlagsAndLowerCasedAddresses)
{
    struct Case {
        const char* user;
        int owns;
        int employee;
        std::string text;
    };
    // User 1001 owns company 10 and has employee rows 5001 and 5005, hence two addresses; in the
    // second, ".COM" is lowered while "Ü" stays. User 1002 owns company 20 but is employed in
    // company 10. User 1003 owns nothing, and the NULL email becomes an empty string. An unknown
    // user is still a success, with both flags 0 and the text emptied.
    const Case cases[] = {
        // Only ASCII letters are lowered.
        {"1001", 1, 1, R"([{"email":"zhangsan@example.com"},{"email":"Ü@例子.com"}])"
                       "\n"},
        {"1002", 1, 1, R"([{"email":"lisi@example.com"}])"
                       "\n"},
        {"1003", 0, 1, R"([{"email":""}])"
                       "\n"},
        {"7777", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // 9 is neither flag value, so a flag the query forgets to write fails the comparison.
        int owns = 9;
        int employee = 9;
        std::string out = "previous";
        ASSERT_EQ(GetCompanyAuthority_01(c.user, owns, employee, out), 0);
        EXPECT_EQ(owns, c.owns);
        EXPECT_EQ(employee, c.employee);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(OrgQueries, CompanyAuthorityKeepsFlagsWrittenBeforeAFailure)
{
    // The company table stays, so ownership can still be found: owns becomes 1 before the employee
    // lookup fails, while employee and the text keep their markers. Callers must therefore check
    // the status before using the flags.
    t::sql(privateDb, "drop table t_qv_employee");
    int owns = 9;
    int employee = 9;
    std::string out = "previous";
    EXPECT_EQ(GetCompanyAuthority_01("1001", owns, employee, out), -200);
    EXPECT_EQ(owns, 1);
    EXPECT_EQ(employee, 9);
    EXPECT_EQ(out, "previous");
}

TEST_F(OrgQueries, DomainsAndManagersKeepTheLineFeedAndShowNullAsEmpty)
{
    // SQLite sorts NULL before text in ascending order, which is why id 2 precedes id 1 in the
    // expected answer.
    t::insertRows(privateDb,
                  "insert into t_qv_company_domain(id, company_id, company_domain, data_version) values(?, ?, ?, 1)",
                  {{int64_t{1}, int64_t{10}, "yunduan.cn"}, {int64_t{2}, int64_t{10}, t::kNullValue}});
    // Employee 5999 does not exist; its manager row must still be listed, with empty texts.
    t::insertRows(privateDb,
                  "insert into t_qv_company_manager(id, company_id, manager_employee_id, data_version)"
                  " values(?, 10, ?, 1)",
                  {{int64_t{1}, int64_t{5001}}, {int64_t{2}, int64_t{5003}}, {int64_t{3}, int64_t{5999}},
                   {int64_t{4}, int64_t{5004}}});
    // The image id is a user id, not an employee id: 1001 is the user of employee 5001, so only
    // that manager gets a picture.
    t::insertRows(publicDb, "insert into t_head_image(id, head_image) values(?, ?)",
                  {{int64_t{1001}, "http://img/1001.png"}});

    // Rows come in the order of the (company_id, company_domain) index.
    std::string out;
    ASSERT_EQ(GetCompanyDomains_01("10", out), 0);
    EXPECT_EQ(out, R"([{"company_domain":"","id":"2"},{"company_domain":"yunduan.cn","id":"1"}])"
                   "\n");
    ASSERT_EQ(GetCompanyDomains_01("20", out), 0);
    EXPECT_EQ(out, "");

    // By user_name descending, the manager without employee row last. Job and
    // department only appear joined: both, the job alone, the department alone.
    ASSERT_EQ(GetCompanyManager_01("10", out), 0);
    // The user names sort as zhaoliu, zhangsan, wangwu, then NULL for 5999. 5004 sits at company
    // level and shows just the job, 5001 has department and job, and 5003 has an empty job, so the
    // department stands without a hyphen.
    EXPECT_EQ(out,
              R"([{"departmentlists":"顾问","employee_id":"5004","head_image":"","id":"4","name":"赵六"},)"
              R"({"departmentlists":"移动组-工程师","employee_id":"5001","head_image":"http://img/1001.png",)"
              R"("id":"1","name":"张三"},)"
              R"({"departmentlists":"市场部","employee_id":"5003","head_image":"","id":"2","name":"王五"},)"
              R"({"departmentlists":"","employee_id":"5999","head_image":"","id":"3","name":""}])"
              "\n");
    ASSERT_EQ(GetCompanyManager_01("20", out), 0);
    EXPECT_EQ(out, "");

    // SQLite can create a missing file but not a missing directory, so the public database cannot
    // be opened. The whole query then fails, although the managers themselves are in the private
    // one.
    g_publicDatabasePath = folder / "missing/public.db";
    out = "previous";
    EXPECT_EQ(GetCompanyManager_01("10", out), -200);
    EXPECT_EQ(out, "previous");
}

TEST_F(OrgQueries, DepartmentListLeavesOutTheDescendantsOfTheGivenDepartment)
{
    // A top-level department (parent -1) names the company as its parent; the others name the
    // department above them.
    const std::string d100 = R"({"id":"100","name":"研发部","parent_department_name":"云端科技有限公司","parent_id":"-1"})";
    const std::string d110 = R"({"id":"110","name":"前端组","parent_department_name":"研发部","parent_id":"100"})";
    const std::string d111 = R"({"id":"111","name":"移动组","parent_department_name":"前端组","parent_id":"110"})";
    const std::string d120 = R"({"id":"120","name":"后端组","parent_department_name":"研发部","parent_id":"100"})";
    const std::string d200 = R"({"id":"200","name":"市场部","parent_department_name":"云端科技有限公司","parent_id":"-1"})";
    const std::string d300 = R"({"id":"300","name":"财务部","parent_department_name":"云端科技有限公司","parent_id":"-1"})";
    struct Case {
        const char* company;
        const char* department;
        std::string text;
    };
    // The given department itself stays in the list: 110 removes only 111, and 100 removes 110,
    // 111 and 120. 300 has nothing below it, so the list is complete, as it is for "-1" and the
    // empty id. In company 30, 700 and 701 are each below the other, so both disappear, even the
    // given one.
    const Case cases[] = {
        {"10", "-1", "[" + d100 + "," + d110 + "," + d111 + "," + d120 + "," + d200 + "," + d300 + "]\n"},
        {"10", "", "[" + d100 + "," + d110 + "," + d111 + "," + d120 + "," + d200 + "," + d300 + "]\n"},
        {"10", "110", "[" + d100 + "," + d110 + "," + d120 + "," + d200 + "," + d300 + "]\n"},
        {"10", "100", "[" + d100 + "," + d200 + "," + d300 + "]\n"},
        {"10", "300", "[" + d100 + "," + d110 + "," + d111 + "," + d120 + "," + d200 + "," + d300 + "]\n"},
        // A cyclic branch ends the walk; a company without row names no parent.
        {"30", "700", R"([{"id":"702","name":"顶层","parent_department_name":"","parent_id":"-1"},)"
                      R"({"id":"703","name":"孤儿","parent_department_name":"","parent_id":"799"}])"
                      "\n"},
        {"99", "-1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.company) + "/" + c.department);
        std::string out = "previous";
        ASSERT_EQ(GetDepartmentsList_01(c.company, c.department, out), 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(OrgQueries, StructuresListDepartmentsByParentPerCompanyOfTheUser)
{
    // 401 was inserted before 400, yet 400 comes first because its parent -1 sorts below 400.
    const std::string company20 = R"({"departments":[{"id":"400","name":"行政部","parent_id":"-1"},)"
                                  R"({"id":"401","name":"档案室","parent_id":"400"}]})";
    std::string out;
    EXPECT_EQ(GetCompanyAndDepartmentsInfo_01(out, "20"), 0);
    EXPECT_EQ(out, company20);
    EXPECT_EQ(GetCompanyAndDepartmentsInfo_01(out, "99"), 0);
    EXPECT_EQ(out, R"({"departments":null})");

    // User 1006 works in company 20 and in company 50, which has no row.
    EXPECT_EQ(GetOrganizationalStructures_01(out, "1006"), 0);
    // substr(1) drops the opening brace of company20, so its departments member continues the
    // object begun with the id and name. Company 50 has no name to show, and the key is absent
    // rather than empty.
    EXPECT_EQ(out, R"([{"company_id":"20","company_name":"第二公司",)" + company20.substr(1) +
                       R"(,{"company_id":"50","departments":null}])");
    EXPECT_EQ(GetOrganizationalStructures_01(out, "7777"), 0);
    EXPECT_EQ(out, "");
}

TEST_F(OrgQueries, DepartmentInfosGiveEachCompanyItsOwnDepartmentsAndEmployees)
{
    std::string out;
    ASSERT_EQ(GetDepartmentInfos_01(out, "1001"), 0);
    // User 1001 is employed in 111 and in 400. Nothing lies below 111, so its departments are
    // null; below 400 lies 401, whose one employee is 5006.
    EXPECT_EQ(out, R"([{"company_id":"10","company_name":"云端科技有限公司","department_id":"111",)"
                   R"("departments":null,"employees":[{"id":"5001","name":"张三"}]},)"
                   R"({"company_id":"20","company_name":"第二公司","department_id":"400",)"
                   R"("departments":[{"employee_count":"1","id":"401","name":"档案室"}],)"
                   R"("employees":[{"id":"5005","name":"张三"}]}])");
}

TEST_F(OrgQueries, ChildDepartmentsCountOnlyTheirOwnEmployeesAsText)
{
    struct Case {
        const char* department;
        std::string text;
    };
    // A count covers the department's own staff only: 110 reports 1 for 5002 and ignores 5001 in
    // 111 below it, and 100 reports 0 although people work further down. When nobody sits directly
    // in the requested department, the employees key is missing, whereas departments is then still
    // present, as null if there are none.
    const Case cases[] = {
        {"100", R"({"departments":[{"employee_count":"1","id":"110","name":"前端组"},)"
                R"({"employee_count":"0","id":"120","name":"后端组"}]})"
                "\n"},
        {"-1", R"({"departments":[{"employee_count":"0","id":"100","name":"研发部"},)"
               R"({"employee_count":"1","id":"200","name":"市场部"},)"
               R"({"employee_count":"0","id":"300","name":"财务部"}],)"
               R"("employees":[{"id":"5004","name":"赵六"}]})"
               "\n"},
        {"111", R"({"departments":null,"employees":[{"id":"5001","name":"张三"}]})"
                "\n"},
        {"120", R"({"departments":null})"
                "\n"},
        // An empty id matches nothing; the top level is "-1".
        {"", R"({"departments":null})"
             "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.department);
        std::string out = "previous";
        ASSERT_EQ(GetChildDepartmentAndEmployees_01("10", c.department, out), 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(OrgQueries, StatementFailuresGiveSqliteCodesOrEmptyTexts)
{
    using Query = std::function<int(std::string&)>;
    struct Case {
        const char* name;
        Query query;
        int status;
        const char* out; // what "previous" becomes
    };
    // The same missing tables surface in different ways: 1, SQLite's generic error code, with the
    // text either cleared or kept; 0 with an empty text, which looks like success; or -200 with
    // the text kept.
    const Case tablesMissing[] = {
        {"structures", [](std::string& out) { return GetOrganizationalStructures_01(out, "1001"); }, 1, ""},
        {"department infos", [](std::string& out) { return GetDepartmentInfos_01(out, "1001"); }, 1, "previous"},
        {"company and departments", [](std::string& out) { return GetCompanyAndDepartmentsInfo_01(out, "10"); },
         0, ""},
        {"children and employees",
         [](std::string& out) { return GetChildDepartmentAndEmployees_01("10", "100", out); }, 0, ""},
        {"department list", [](std::string& out) { return GetDepartmentsList_01("10", "-1", out); }, -200,
         "previous"},
        {"domains", [](std::string& out) { return GetCompanyDomains_01("10", out); }, -200, "previous"},
    };
    t::sql(privateDb, "drop table t_qv_employee; drop table t_qv_department; drop table t_qv_company_domain");
    for (const Case& c : tablesMissing) {
        SCOPED_TRACE(c.name);
        std::string out = "previous";
        EXPECT_EQ(c.query(out), c.status);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(OrgQueries, AFailedHeadCountLeavesTheChildDepartmentsOut)
{
    // The department table remains, so the child departments can still be read and only the
    // employee data fails.
    t::sql(privateDb, "drop table t_qv_employee");
    zemto::DB::CDataBase db(privateDb.c_str());
    Json::Value target;
    EXPECT_GT(GetDepartmentAndEmployees_01(db, target, "10", "100"), 0);
    EXPECT_TRUE(target.isNull());

    // Read directly, the children arrive with status 0 but without employee_count, so a missing
    // count is the only trace of the failure.
    Json::Value children;
    ASSERT_EQ(GetDirectlyDepartmentsJson_01(db, children, "10", "100"), 0);
    EXPECT_EQ(JsonValueToString(children), R"([{"id":"110","name":"前端组"},{"id":"120","name":"后端组"}])"
                                           "\n");
    zemto::DB::RowList rows;
    EXPECT_NE(GetEmployees_01(db, "10", "100", rows), 0);
}

} // namespace
