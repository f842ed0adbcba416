// The organisation rows on the platform double's seeded company, mirrored
// into the signed-in user's private database by a full heartbeat pass.
#include "OrgDirectory.h"

#include "../../business/heartbeat/HeartbeatFixture.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/OrgQueries.h"
#include "heartbeat/Heartbeat.h"
#include "myOperationDB.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace zemto::mail;

class DoubleCompany : public zemto::test::HeartbeatFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture is set up first, then the user signs in, and the
        // heartbeat comes last because it fills that user's database. A failed assertion here
        // keeps the test body from running.
        HeartbeatFixture::SetUp();
        signIn();
        ASSERT_EQ(zemto::business::heart_02(0, false), 0);
    }

    static std::vector<std::string> lines(const std::vector<AddressRow>& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row.line1);
        return out;
    }
};

// Takes the database rows as the reference and holds the JSON rows, the address list and the
// breadcrumb against them, department by department.
TEST_F(DoubleCompany, EveryDepartmentListsTheSameFromBothSources)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::RowList departments;
    ASSERT_EQ(db.execSql("SELECT id, company_id FROM t_qv_department", departments), 0);
    // With no departments the loop below would compare nothing and still pass.
    ASSERT_FALSE(departments.empty());
    std::set<std::string> companies;
    std::size_t listedPeople = 0;
    for (const auto& department : departments) {
        const std::string company = (*department)["company_id"];
        companies.insert(company);
        // The empty id asks for the top level of the company, so that list is checked again for
        // each of the company's departments.
        for (const std::string& id : {(*department)["id"], std::string()}) {
            SCOPED_TRACE("company " + company + " department " + id);
            const auto fromDb = panelRowsFromDatabase(db, company, id);
            std::string json;
            zemto::business::GetChildDepartmentAndEmployees_01(company, orEmptyTopLevel(id), json);
            const auto fromJson = panelRowsFromJson(json);
            EXPECT_EQ(lines(fromDb), lines(fromJson));
            // Ends the test on different sizes, because the loop below indexes both lists with one
            // counter.
            ASSERT_EQ(fromDb.size(), fromJson.size());
            for (std::size_t k = 0; k < fromDb.size(); ++k) {
                EXPECT_EQ(fromDb[k].departmentId, fromJson[k].departmentId);
                if (fromDb[k].isDepartment) {
                    // The database row holds the bare count while the JSON row adds the suffix, so
                    // "3" matches "3人".
                    EXPECT_EQ(fromDb[k].line2 + "人", fromJson[k].line2);
                } else {
                    ++listedPeople;
                    // The JSON badge is left out here because it follows another rule and may
                    // differ for the same name.
                    EXPECT_EQ(fromDb[k].badge, firstCharacter(fromDb[k].line1));
                }
            }
            // The address list reads the same mirror.
            myOperationDB mail("database/server.db");
            EXPECT_EQ(lines(addressRowsFromDatabase(mail, company, id)), lines(fromDb));
        }
        // The breadcrumb of every department ends with it, top level first.
        std::string json;
        zemto::business::GetCompanyAndDepartmentsInfo_01(json, company);
        std::vector<DepartmentEntry> entries;
        ASSERT_TRUE(departmentsFromDatabase(db, company, entries));
        const DepartmentPath path = departmentPath(entries, (*department)["id"]);
        ASSERT_FALSE(path.ids.empty());
        EXPECT_EQ(path.ids.back(), (*department)["id"]);
        EXPECT_EQ(departmentPath(departmentsFromJson(json), (*department)["id"]).names, path.names);
    }
    // People are counted once for each listing they appear in, so this shows that employee rows
    // were compared at all, not how many employees exist.
    EXPECT_GT(listedPeople, 0u);
}

} // namespace


