/*
 * Checks the department drill-down answers and the membership and head-count functions behind
 * them. An answer lists departments, each with its head-count, whether it has children, and the
 * membership of one employee: 0 for none, 1 for the employee's own department, 2 for a department
 * above it. Company 10 is a regular tree, while company 30 holds a cycle and a missing parent to
 * show that walks end. Expected texts are built by item() and answer() and compared byte for byte;
 * several tests then change or drop tables to reach the failure paths.
 */
#include "database/DeptDrillDown.h"

#include "QueryFixture.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>

namespace t = zemto::test;
using namespace zemto::business;

namespace {

// Adds the company rows after the base set-up. In company 10, department 100 holds 110 and 120,
// and 110 holds 111; 200 and 300 stand beside 100. Employee 5001 sits in 111, 5002 in 110, and
// 5004 at company level.
class DeptDrillDown : public t::QueryDatabases {
protected:
    void SetUp() override
    {
        QueryDatabases::SetUp();
        fillCompanies();
    }
};

// A department item as the answers write it: members in key order,
// "employee_count" and "belong_current" as numbers.
std::string item(const std::string& id, const std::string& name, const char* hasChild, int count, int belong,
                 const std::string& children = "[]")
{
    // `children` goes in as raw JSON. The default "[]" stands for a department that was not
    // opened, "null" for one that was opened and has no children. has_child is a quoted text,
    // unlike the two numbers.
    return R"({"belong_current":)" + std::to_string(belong) + R"(,"child_departments":)" + children +
           R"(,"employee_count":)" + std::to_string(count) + R"(,"has_child":")" + hasChild + R"(","id":")" +
           id + R"(","name":")" + name + R"("})";
}

// Puts commas between the items only and ends with the line feed the answers carry; without items
// it gives an empty array.
std::string answer(std::initializer_list<std::string> items)
{
    std::string list;
    for (const std::string& one : items)
        list += (list.empty() ? "" : ",") + one;
    return R"({"departments":[)" + list + "]}\n";
}

TEST_F(DeptDrillDown, AnswersOpenTheTopLevelOrWalkUpFromADeeperDepartment)
{
    struct Case {
        const char* name;
        const char* company;
        const char* department;
        const char* employee;
        std::string text;
    };
    // Department -1 gives the top level with its first department opened. A top-level id gives the
    // same list with that department opened instead. A deeper id gives that department opened,
    // followed by its ancestors up to the top.
    const Case cases[] = {
        // 张三 (5001) sits in 111: 1 there, 2 in every department above it.
        {"top level", "10", "-1", "5001",
         answer({item("100", "研发部", "1", 2, 2,
                      "[" + item("110", "前端组", "1", 2, 2) + "," + item("120", "后端组", "0", 0, 0) + "]"),
                 item("200", "市场部", "0", 1, 0), item("300", "财务部", "0", 0, 0)})},
        // A top-level department without children opens to null.
        {"top-level department", "10", "200", "5001",
         answer({item("100", "研发部", "1", 2, 2), item("200", "市场部", "0", 1, 0, "null"),
                 item("300", "财务部", "0", 0, 0)})},
        // The department with its stored name, then its ancestors named "...";
        // here membership is 1 for the own department only.
        {"three deep, own department", "10", "111", "5001",
         answer({item("111", "移动组", "0", 1, 1, "null"), item("110", "...", "1", 2, 0),
                 item("100", "...", "1", 2, 0)})},
        {"three deep, parent's employee", "10", "111", "5002",
         answer({item("111", "移动组", "0", 1, 0, "null"), item("110", "...", "1", 2, 1),
                 item("100", "...", "1", 2, 0)})},
        {"second level opened", "10", "110", "5001",
         answer({item("110", "前端组", "1", 2, 0, "[" + item("111", "移动组", "0", 1, 1) + "]"),
                 item("100", "...", "1", 2, 0)})},
        // An employee at company level belongs nowhere.
        {"company-level employee", "10", "-1", "5004",
         answer({item("100", "研发部", "1", 2, 0,
                      "[" + item("110", "前端组", "1", 2, 0) + "," + item("120", "后端组", "0", 0, 0) + "]"),
                 item("200", "市场部", "0", 1, 0), item("300", "财务部", "0", 0, 0)})},
        {"no departments", "99", "-1", "5001", "{\"departments\":[]}\n"},
        // 5010's department lies in a cycle: its walk up fails, which counts as 0.
        {"membership walk meets a cycle", "30", "-1", "5010",
         answer({item("702", "顶层", "0", 0, 0, "null")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "previous";
        // The status must be 0 even where a membership walk fails; only the path from the
        // department to the top decides about an error.
        ASSERT_EQ(GetOrganizaDepartments_01(c.company, c.department, c.employee, out), 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(DeptDrillDown, ABrokenPathUpEndsTheDrillDownWithAnError)
{
    struct Case {
        const char* name;
        const char* company;
        const char* department;
    };
    // Department 111 exists but belongs to company 10, so asking for it under company 20 fails
    // like an unknown id. 700 never reaches a top level, and 703 names a parent that is not there.
    const Case cases[] = {
        {"not found", "10", "999"},
        {"other company's department", "20", "111"},
        {"cycle", "30", "700"},
        {"missing parent", "30", "703"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "previous";
        EXPECT_EQ(GetOrganizaDepartments_01(c.company, c.department, "5001", out), -200);
        EXPECT_EQ(out, "previous");
    }
    // Department 111 itself is intact, but its parent 110 no longer leads to the top. The whole
    // answer fails; it is not cut short after 110.
    t::sql(privateDb, "update t_qv_department set parent_id = NULL where id = 110");
    std::string out = "previous";
    EXPECT_EQ(GetOrganizaDepartments_01("10", "111", "5001", out), -200);
    EXPECT_EQ(out, "previous");
}

TEST_F(DeptDrillDown, DirectChildrenComeAsItemsWithALineFeedOrEmpty)
{
    std::string out;
    ASSERT_EQ(GetDirectlyDepartments_01("10", "100", "5001", out), 0);
    // Unlike the ancestors in a drill-down, 110 has membership 2 here: the employee's department
    // 111 lies below it.
    EXPECT_EQ(out, "[" + item("110", "前端组", "1", 2, 2) + "," + item("120", "后端组", "0", 0, 0) + "]\n");
    ASSERT_EQ(GetDirectlyDepartments_01("10", "111", "5001", out), 0);
    // No children gives the empty text, not "[]" with a line feed, and it replaces the answer of
    // the call before.
    EXPECT_EQ(out, "");
    // Children inside a cycle still come back, the walks bounded.
    ASSERT_EQ(GetDirectlyDepartments_01("30", "701", "5010", out), 0);
    // Only one member is checked: a direct child of 701 is the own department of 5010, so
    // membership 1 must appear despite the cycle.
    EXPECT_NE(out.find(R"("belong_current":1,)"), std::string::npos) << out;
}

TEST_F(DeptDrillDown, MembershipWalksUpAndStopsOnCyclesAndGaps)
{
    zemto::DB::CDataBase db(privateDb.c_str());
    struct Case {
        const char* department;
        const char* target;
        int result;
    };
    // 111 reaches 110 in one step and 100 in two; both give 2. A walk that passes the top without
    // meeting the target gives 0. From 700 the target 701 is met before the cycle closes, so that
    // is 2, while 702 is never met and gives -200. A missing parent on the way, as for 703, is an
    // error too.
    const Case walks[] = {
        {"111", "110", 2}, {"111", "100", 2}, {"111", "200", 0}, {"100", "200", 0},
        {"999", "100", 0}, // a department that is not there
        {"700", "701", 2}, {"700", "702", -200}, {"703", "702", -200},
    };
    for (const Case& c : walks) {
        SCOPED_TRACE(std::string(c.department) + " -> " + c.target);
        EXPECT_EQ(IsInDepartmentRecursive(db, "", c.department, c.target), c.result);
    }
    struct Member {
        const char* employee;
        const char* department;
        int result;
    };
    // The own department gives 1 without regard to what lies above it. An employee at company
    // level and an unknown one both give 0. The -200 for 5010 is the failure that the drill-down
    // answer writes as 0.
    const Member members[] = {
        {"5001", "111", 1}, {"5001", "100", 2}, {"5001", "200", 0}, {"5004", "100", 0},
        {"9999", "100", 0}, {"5010", "702", -200},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(std::string(m.employee) + " in " + m.department);
        EXPECT_EQ(EmployeeIsInDepartmentRecursive(db, "10", m.department, m.employee), m.result);
    }
    // This variant knows the own department only: 110 is above 111 and so does not count, and the
    // company must match as well.
    EXPECT_TRUE(EmployeeIsInDepartment(db, "10", "111", "5001"));
    EXPECT_FALSE(EmployeeIsInDepartment(db, "10", "110", "5001"));
    EXPECT_FALSE(EmployeeIsInDepartment(db, "20", "111", "5001"));
}

TEST_F(DeptDrillDown, HeadCountsCoverTheWholeSubtree)
{
    zemto::DB::CDataBase db(privateDb.c_str());
    // 110 has 5002 itself and 5001 in 111, which makes 2, and 100 adds none of its own. -1 covers
    // the whole company: those two, the one in 200 and 5004 at company level, 4 in all.
    const std::pair<const char*, int64_t> counts[] = {
        {"100", 2}, {"110", 2}, {"111", 1}, {"120", 0}, {"200", 1}, {"-1", 4}, {"999", 0},
    };
    for (const auto& [department, count] : counts) {
        SCOPED_TRACE(department);
        EXPECT_EQ(GetDepartmentEmployeeNum(db, "10", department), count);
    }
    // Department 100 belongs to company 10, so under company 20 nothing is counted.
    EXPECT_EQ(GetDepartmentEmployeeNum(db, "20", "100"), 0);
}

// The top-level lists take their head-counts from one read of the company;
// on a tree with links across companies and employees of other companies or
// of no department, each must still be the one-department count.
TEST_F(DeptDrillDown, TopLevelHeadCountsAreTheOneDepartmentCounts)
{
    t::insertRows(privateDb, "insert into t_qv_department(id, name, company_id, parent_id) values(?, ?, ?, ?)",
                  {// Another company's department below 110: followed below the first step.
                   {int64_t{112}, "外包组", int64_t{20}, int64_t{110}},
                   {int64_t{113}, "外包二组", int64_t{10}, int64_t{112}},
                   // Another company's department right below 100: not followed.
                   {int64_t{130}, "借调组", int64_t{20}, int64_t{100}},
                   {int64_t{131}, "借调二组", int64_t{10}, int64_t{130}},
                   {int64_t{140}, "无主组", t::kNullValue, int64_t{100}},
                   {int64_t{150}, "悬空组", int64_t{10}, t::kNullValue}});
    // For 100 in company 10, 5020 in 112 and 5021 in 113 come on top of 5001 and 5002. 5022, 5023
    // and 5026 sit in branches that are not followed, 5024 sits in 111 but works for company 20,
    // and 5025 has no department.
    t::insertRows(privateDb,
                  "insert into t_qv_employee(id, user_id, user_name, company_id, department_id, name)"
                  " values(?, ?, ?, ?, ?, ?)",
                  {{int64_t{5020}, int64_t{1020}, "a", int64_t{10}, int64_t{112}, "甲"},
                   {int64_t{5021}, int64_t{1021}, "b", int64_t{10}, int64_t{113}, "乙"},
                   {int64_t{5022}, int64_t{1022}, "c", int64_t{10}, int64_t{131}, "丙"},
                   {int64_t{5023}, int64_t{1023}, "d", int64_t{10}, int64_t{140}, "丁"},
                   {int64_t{5024}, int64_t{1024}, "e", int64_t{20}, int64_t{111}, "戊"},
                   {int64_t{5025}, int64_t{1025}, "f", int64_t{10}, t::kNullValue, "己"},
                   {int64_t{5026}, int64_t{1026}, "g", int64_t{10}, int64_t{130}, "庚"}});

    zemto::DB::CDataBase db(privateDb.c_str());
    // The top level, and the top level with one of its departments opened.
    const std::pair<const char*, const char*> lists[] = {
        {"10", "-1"}, {"10", "100"}, {"10", "200"}, {"20", "-1"}, {"20", "400"}, {"30", "-1"}, {"30", "702"},
    };
    for (const auto& [company, department] : lists) {
        SCOPED_TRACE(std::string(company) + " / " + department);
        std::string out;
        ASSERT_EQ(GetOrganizaDepartments_01(company, department, "5001", out), 0);
        Json::Value answer;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        ASSERT_TRUE(reader->parse(out.data(), out.data() + out.size(), &answer, &errors)) << errors;
        // The list also serves as a work queue: children are appended while it is read, so opened
        // departments are checked as well.
        std::vector<Json::Value> items(answer["departments"].begin(), answer["departments"].end());
        for (size_t i = 0; i < items.size(); ++i) {
            // A copy, not a reference: push_back below may move the vector's elements while the
            // inner loop still reads this item's children. The outer loop goes by index for the
            // same reason.
            const Json::Value item = items[i];
            // The list's own count against a separate count for the same department; they must
            // agree for each item.
            EXPECT_EQ(item["employee_count"].asInt64(), GetDepartmentEmployeeNum(db, company, item["id"].asString()))
                << item["id"].asString();
            for (const Json::Value& child : item["child_departments"])
                items.push_back(child);
        }
    }
    // The shape above is counted as intended: 100 has 110's subtree with
    // 112 and 113, but not 130 and 131 (another company's first step) nor
    // 140 (no company).
    EXPECT_EQ(GetDepartmentEmployeeNum(db, "10", "100"), 4);
}

TEST_F(DeptDrillDown, FailedCountsAndMembershipsDoNotFailTheAnswer)
{
    // Counts and memberships need this table and fall back to 0 without it. Names and has_child
    // come from the departments and stay as they were.
    t::sql(privateDb, "drop table t_qv_employee");
    std::string out;
    ASSERT_EQ(GetOrganizaDepartments_01("10", "-1", "5001", out), 0);
    EXPECT_EQ(out, answer({item("100", "研发部", "1", 0, 0,
                                "[" + item("110", "前端组", "1", 0, 0) + "," + item("120", "后端组", "0", 0, 0) + "]"),
                           item("200", "市场部", "0", 0, 0), item("300", "财务部", "0", 0, 0)}));

    // Without the departments there is nothing to list, so now the calls themselves fail and leave
    // the text alone.
    t::sql(privateDb, "drop table t_qv_department");
    out = "previous";
    EXPECT_EQ(GetOrganizaDepartments_01("10", "-1", "5001", out), -200);
    EXPECT_EQ(GetDirectlyDepartments_01("10", "100", "5001", out), -200);
    EXPECT_EQ(out, "previous");
}

// A private file made before the organisation indexes existed gains them at
// its next open, and every drill-down answer stays what it was.
TEST_F(DeptDrillDown, AFileFromBeforeTheIndexesGetsThemAtItsNextOpenWithTheSameAnswers)
{
    // Gives the names of whichever of the two indexes the file has, in name order, so the result
    // can be compared as a list.
    const std::string indexes =
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN"
        " ('i_qv_department_parent', 'i_qv_employee_department') ORDER BY name";
    // The fixture's file already has both indexes; dropping them brings it to the older shape.
    t::sql(privateDb, "DROP INDEX i_qv_department_parent; DROP INDEX i_qv_employee_department");
    ASSERT_TRUE(t::rows(privateDb, indexes).empty());

    // The list includes ids that fail, such as 999 and 703, and each id is asked for under each
    // company, so error statuses are compared along with texts.
    const char* const departments[] = {"-1", "100", "110", "111", "200", "400", "401", "702", "703", "999"};
    const char* const companies[] = {"10", "20", "30"};
    // Collects status and text of both queries for 3 * 10 * 3 = 90 combinations, in a fixed order,
    // so that two runs can be compared as a whole.
    auto answers = [&] {
        std::vector<std::string> all;
        for (const char* company : companies) {
            for (const char* department : departments) {
                for (const char* employee : {"5001", "5006", "5010"}) {
                    // A failed call leaves its text alone, so its entry reads "-200unset"; a text
                    // written despite an error would show up as a difference.
                    std::string drill = "unset";
                    std::string children = "unset";
                    const int drillStatus = GetOrganizaDepartments_01(company, department, employee, drill);
                    const int childStatus = GetDirectlyDepartments_01(company, department, employee, children);
                    all.push_back(std::to_string(drillStatus) + drill + std::to_string(childStatus) + children);
                }
            }
        }
        return all;
    };
    const std::vector<std::string> before = answers();

    // The same folder and user as the file in use: the call opens the existing file, adds the
    // indexes and keeps the rows, as the repeated answers below confirm.
    ASSERT_EQ(CreatePrivateDB_01(folder.path(), "1001", 0), 0);
    EXPECT_EQ(t::rows(privateDb, indexes),
              (std::vector<std::string>{"i_qv_department_parent", "i_qv_employee_department"}));
    EXPECT_EQ(answers(), before);
}

} // namespace
