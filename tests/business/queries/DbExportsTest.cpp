/*
 * Checks the C functions that wrap the local database queries. A call returns a status, parks its
 * answer in a global text and writes the length in bytes; _getJsonData then copies the text into
 * the caller's buffer. The tests compare the parked texts with fixed ones or with what the wrapped
 * query gives directly, and check that a failed call disturbs neither an earlier text nor the
 * length.
 */
#include "common/CInterface.h"
#include "database/AppQueries.h"
#include "database/DbExports.h"
#include "database/DeptDrillDown.h"
#include "database/OrgQueries.h"

#include "QueryFixture.h"

#include <functional>

namespace t = zemto::test;
using namespace zemto::business;

namespace {

// Takes the parked text out the way a host does.
std::string fetch(int length)
{
    // The buffer has exactly the announced length, with no room for a terminator.
    std::string buffer(static_cast<size_t>(length), '\0');
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(_getJsonData(buffer.data(), length), 0);
    return buffer;
}

// The parked text is global and outlives a test, so it is cleared on both sides; otherwise a test
// could fetch what an earlier one had parked.
class DbExports : public t::QueryDatabases {
protected:
    void SetUp() override
    {
        QueryDatabases::SetUp();
        fillCompanies();
        g_strJsonData.clear();
    }
    void TearDown() override { g_strJsonData.clear(); }
};

TEST_F(DbExports, AnEmptyAnswerParksNothingWithLengthZero)
{
    // Starting at -1 shows that the 0 was really written.
    int length = -1;
    ASSERT_EQ(_GetProvinces_01(&length), 0);
    EXPECT_EQ(length, 0);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Fetching an empty text succeeds and writes nothing, not even a terminator: the first byte is
    // still 'x'.
    EXPECT_EQ(_getJsonData(buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
}

TEST_F(DbExports, AUserWithoutApplicationsParksTheThreeNullLists)
{
    int length = 0;
    // This fixture fills in companies but no applications, so even user 1001 gets three null
    // lists.
    ASSERT_EQ(_GetApplicationLists_01("1001", &length), 0);
    EXPECT_EQ(length, 52);
    EXPECT_EQ(fetch(length), R"({"author":null,"defaultInstall":null,"install":null})");
}

TEST_F(DbExports, ParkedTextsAreTheQueriesOwnTexts)
{
    // Type 2 lies below type 1, so the call for the top level and the call below 1 must give
    // different rows.
    t::insertRows(publicDb, "insert into t_trade_types(id, parent_id, name) values(?, ?, ?)",
                  {{int64_t{1}, int64_t{-1}, "信息技术"}, {int64_t{2}, int64_t{1}, "软件开发"}});
    t::insertRows(publicDb, "insert into t_citys(id, province_id, name) values(?, ?, ?)",
                  {{int64_t{10}, int64_t{1}, "广州市"}});
    t::insertRows(publicDb, "insert into t_areas(id, city_id, name) values(?, ?, ?)",
                  {{int64_t{100}, int64_t{10}, "天河区"}});
    using Export = std::function<int(int*)>;
    // Wrapping each call in a function that takes only the length lets exports with different
    // parameters run through one loop.
    struct Case {
        const char* name;
        Export call;
        std::string text;
    };
    // Runs the wrapped query directly and returns its text as the expected one, for answers too
    // long to spell out.
    auto business = [](const std::function<int(std::string&)>& query) {
        std::string out;
        EXPECT_EQ(query(out), 0);
        return out;
    };
    const Case cases[] = {
        {"trade types, top level", [](int* n) { return _GetTradeTypes_01(-1, n); },
         R"([{"id":"1","name":"信息技术"}])"},
        {"trade types below 1", [](int* n) { return _GetTradeTypes_01(1, n); }, R"([{"id":"2","name":"软件开发"}])"},
        {"cities", [](int* n) { return _GetCitys_01(1, n); }, R"([{"id":"10","name":"广州市"}])"},
        {"areas", [](int* n) { return _GetAreas_01(10, n); }, R"([{"id":"100","name":"天河区"}])"},
        {"lower case", [](int* n) { return _String2Lower("MiXeD 中文", n); }, "mixed 中文"},
        {"empty lower case", [](int* n) { return _String2Lower("", n); }, ""},
        {"drill-down", [](int* n) { return _GetOrganizaDepartments_01("10", "111", "5001", n); },
         business([](std::string& out) { return GetOrganizaDepartments_01("10", "111", "5001", out); })},
        {"department list", [](int* n) { return _GetDepartmentsList_01("10", "110", n); },
         business([](std::string& out) { return GetDepartmentsList_01("10", "110", out); })},
        {"direct departments", [](int* n) { return _GetDirectlyDepartments_01("10", "-1", "5002", n); },
         business([](std::string& out) { return GetDirectlyDepartments_01("10", "-1", "5002", out); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int length = -1;
        ASSERT_EQ(c.call(&length), 0);
        // The length counts bytes, not characters: "mixed 中文" is 6 + 2 * 3 = 12. It has to be
        // right before the fetch, which sizes its buffer by it.
        ASSERT_EQ(length, static_cast<int>(c.text.size()));
        EXPECT_EQ(fetch(length), c.text);
    }
}

TEST_F(DbExports, CompanyAuthorityWritesBothFlags)
{
    int owns = 9;
    int employee = 9;
    int length = 0;
    // User 1003 is an employee but owns no company. An employee without an address still gives an
    // item, with an empty text.
    ASSERT_EQ(_GetCompanyAuthority_01("1003", &owns, &employee, &length), 0);
    EXPECT_EQ(owns, 0);
    EXPECT_EQ(employee, 1);
    EXPECT_EQ(fetch(length), R"([{"email":""}])"
                             "\n");

    // The first statement works, the second fails: only the first flag is written.
    t::sql(privateDb, "drop table t_qv_employee");
    // The marker values are set again, so a flag or length the failing call leaves alone can be
    // recognised.
    owns = 9;
    employee = 9;
    length = 7;
    EXPECT_EQ(_GetCompanyAuthority_01("1001", &owns, &employee, &length), -200);
    EXPECT_EQ(owns, 1);
    EXPECT_EQ(employee, 9);
    EXPECT_EQ(length, 7);
}

TEST_F(DbExports, AFailureLeavesTheEarlierTextAndTheLength)
{
    int length = 0;
    // Parks "abc", which the last line of this test must still find.
    ASSERT_EQ(_String2Lower("ABC", &length), 0);
    ASSERT_EQ(length, 3);

    // Two kinds of failure follow, a missing table and an unknown department; both answer -200.
    t::sql(publicDb, "drop table t_citys");
    EXPECT_EQ(_GetCitys_01(1, &length), -200);
    EXPECT_EQ(_GetOrganizaDepartments_01("10", "999", "5001", &length), -200);
    EXPECT_EQ(length, 3);

    // Null texts are refused before anything runs.
    EXPECT_EQ(_GetApplicationLists_01(nullptr, &length), -1005);
    EXPECT_EQ(_GetDepartmentsList_01("10", nullptr, &length), -1005);
    EXPECT_EQ(_String2Lower(nullptr, &length), -1005);
    EXPECT_EQ(length, 3);

    // Too small a buffer keeps the text for a retry.
    char small[2];
    EXPECT_EQ(_getJsonData(small, 2), -200);
    // The text has outlived every failed call since it was parked, including the fetch with the
    // small buffer.
    EXPECT_EQ(fetch(3), "abc");
}

} // namespace
