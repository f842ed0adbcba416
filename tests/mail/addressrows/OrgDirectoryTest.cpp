/*
 * Checks the organisation readers against a small company inserted by hand, so exact names, counts
 * and order can be expected. The same data is read twice, once straight from the database and once
 * through the JSON text that the query functions build, and the two lists are compared. Those
 * query functions are handed no connection, so the fixture sets the global database path before a
 * test runs and clears it afterwards. Broken JSON, dropped tables and the mail contacts are
 * covered as well.
 */
#include "OrgDirectory.h"

#include "../../support/TempFolder.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/OrgQueries.h"
#include "database/Schema.h"
#include "myOperationDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zemto::mail;

namespace {

// A private database with the company mirror and the mail tables: company 7
// with departments A (3 employees) and B (none) at the top level, C below A,
// and the top-level employees Ann, 张三丰 and one without a name.
class OrgDirectory : public ::testing::Test {
protected:
    // The path must be set before the database is opened with it, and the tables must exist before
    // the rows go in.
    void SetUp() override
    {
        g_privateDatabasePath = folder.path() + "/private.db";
        zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
        for (const auto& table : zemto::business::schema::privateTables())
            ASSERT_EQ(db.execSql(table.sql), 0) << table.table;
        // A parent or department id of -1 marks the top level. Department X and the employee of
        // company 8 are there to show up if a query forgets to filter by company.
        const char* rows[] = {
            "INSERT INTO t_qv_department(id,name,company_id,parent_id) VALUES"
            "(10,'A',7,-1),(11,'B',7,-1),(12,'C',7,10),(20,'X',8,-1)",
            "INSERT INTO t_qv_employee(id,user_id,company_id,department_id,name) VALUES"
            "(1,1,7,10,'a1'),(2,2,7,10,'a2'),(3,3,7,10,'a3'),(4,4,7,-1,'Ann'),(5,5,7,-1,'张三丰'),"
            "(6,6,7,-1,NULL),(7,7,8,-1,'other')",
        };
        for (const char* sql : rows)
            ASSERT_EQ(db.execSql(sql), 0) << sql;
    }
    // The path is global, so it would otherwise still point at this test's database when the next
    // test starts.
    void TearDown() override { g_privateDatabasePath.clear(); }

    static std::vector<std::string> lines(const std::vector<AddressRow>& rows, bool second = false)
    {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(second ? row.line2 : row.line1);
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so dropping tables in one test does
    // not affect the others.
    zemto::test::TempFolder folder;
};

TEST_F(OrgDirectory, DatabaseAndJsonGiveTheSameRows)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    // The empty id and "-1" both mean the top level and must give identical lists.
    for (const std::string department : {"", "-1"}) {
        const std::vector<AddressRow> fromDb = panelRowsFromDatabase(db, "7", department);
        std::string json;
        zemto::business::GetChildDepartmentAndEmployees_01("7", orEmptyTopLevel(department), json);
        const std::vector<AddressRow> fromJson = panelRowsFromJson(json);

        // Departments come before employees. The NULL name yields a row with an empty first line
        // instead of being left out, and C is missing because it lies below A.
        EXPECT_EQ(lines(fromDb), (std::vector<std::string>{"A", "B", "Ann", "张三丰", ""}));
        EXPECT_EQ(lines(fromJson), lines(fromDb));
        EXPECT_EQ(lines(fromDb, true), (std::vector<std::string>{"3", "0", "", "", ""}));
        EXPECT_EQ(lines(fromJson, true), (std::vector<std::string>{"3人", "0人", "", "", ""}));
        ASSERT_EQ(fromDb.size(), 5u);
        EXPECT_EQ(fromDb[0].departmentId, "10");
        EXPECT_EQ(fromJson[1].departmentId, "11");
        EXPECT_TRUE(fromDb[1].isDepartment);
        EXPECT_FALSE(fromDb[2].isDepartment);
        // The database shows the first character, the JSON its own rule.
        EXPECT_EQ(fromDb[3].badge, "张");
        EXPECT_EQ(fromJson[3].badge, "三丰");
        EXPECT_EQ(fromDb[4].badge, "");
    }
}

TEST_F(OrgDirectory, BreadcrumbFromBothSources)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    std::vector<DepartmentEntry> fromDb;
    ASSERT_TRUE(departmentsFromDatabase(db, "7", fromDb));
    std::string json;
    zemto::business::GetCompanyAndDepartmentsInfo_01(json, "7");
    const std::vector<DepartmentEntry> fromJson = departmentsFromJson(json);
    // C (12) has parent A (10), whose parent is -1, so the path is A, then C.
    EXPECT_EQ(departmentPath(fromDb, "12").names, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(departmentPath(fromJson, "12").names, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(departmentPath(fromJson, "12").ids, (std::vector<std::string>{"10", "12"}));
}

TEST_F(OrgDirectory, BadInputGivesNoRows)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    EXPECT_TRUE(panelRowsFromDatabase(db, "", "10").empty());
    EXPECT_TRUE(panelRowsFromDatabase(db, "7", "999").empty());
    // The cases are no text, text that is not JSON, JSON that is not an object, and objects whose
    // list member is not an array. Both parsers must take them all and return an empty list.
    for (const std::string json : {"", "not json", "[1,2]", "{\"departments\":5}", "{\"employees\":{}}"}) {
        EXPECT_TRUE(panelRowsFromJson(json).empty()) << json;
        EXPECT_TRUE(departmentsFromJson(json).empty()) << json;
    }
    // Members of the wrong type leave their cells empty; non-objects are skipped.
    const auto rows = panelRowsFromJson(
        R"({"departments":[{"id":[1],"name":5,"employee_count":{}},7],"employees":[{"name":null},"x"]})");
    // Two of the four array entries are objects; the 7 and the "x" give no row.
    ASSERT_EQ(rows.size(), 2u);
    // A number is accepted as a name and shown as text, while the object given as the count leaves
    // just the suffix.
    EXPECT_EQ(rows[0].line1, "5");
    EXPECT_EQ(rows[0].line2, "人");
    EXPECT_EQ(rows[0].departmentId, "");
    EXPECT_EQ(rows[1].line1, "");

    // A failing statement: no rows, no exception.
    ASSERT_EQ(db.execSql("DROP TABLE t_qv_employee"), 0);
    // Departments A and B are still stored, yet the result is empty rather than a partial list.
    EXPECT_TRUE(panelRowsFromDatabase(db, "7", "").empty());
    ASSERT_EQ(db.execSql("DROP TABLE t_qv_department"), 0);
    std::vector<DepartmentEntry> departments;
    // Unlike the row readers, this one reports a failed query through its return value, so a
    // caller can tell it from a company without departments.
    EXPECT_FALSE(departmentsFromDatabase(db, "7", departments));
}

TEST_F(OrgDirectory, AddressListRowsAndMailContacts)
{
    myOperationDB db("database/server.db");
    ASSERT_FALSE(db.openFailed());
    ASSERT_EQ(db.CreatTable(), 0);
    const std::vector<AddressRow> rows = addressRowsFromDatabase(db, "7", "");
    EXPECT_EQ(lines(rows), (std::vector<std::string>{"A", "B", "Ann", "张三丰", ""}));
    EXPECT_EQ(lines(rows, true), (std::vector<std::string>{"3", "0", "", "", ""}));
    // The address list shows "An" where the panel rows from the database would show "A": the lines
    // agree, but the badge rules differ.
    EXPECT_EQ(rows[2].badge, "An");
    EXPECT_EQ(rows[3].badge, "三丰");
    EXPECT_FALSE(rows[2].unregistered);

    std::vector<AddressRow> contacts;
    // True with an empty list means that the query worked and found no contacts.
    EXPECT_TRUE(mailContactRows(db, "42", contacts));
    EXPECT_TRUE(contacts.empty());
    // One contact is linked to two telephone numbers.
    ASSERT_EQ(db.execuSql(std::string("INSERT INTO t_email_contacts VALUES(1,'James','42');"
                                      "INSERT INTO t_telephone VALUES(1,'123'),(2,'456');"
                                      "INSERT INTO t_contacts_telephone_email VALUES(1,1,NULL),(1,2,NULL)")),
              0);
    EXPECT_TRUE(mailContactRows(db, "42", contacts));
    // There is one row for each linked number, so the same name appears twice.
    EXPECT_EQ(lines(contacts), (std::vector<std::string>{"James", "James"}));
    EXPECT_EQ(contacts[0].badge, "Ja");
}

} // namespace
