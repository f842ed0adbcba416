/*
 * Checks the lookups of provinces, cities, areas and trade types against a handful of rows in the
 * public database. Each query is compared by status and exact text, starting from a marker so that
 * an emptied answer differs from an untouched one. No matching rows means status 0 and an empty
 * text; a missing table means -200 and an unchanged output.
 */
#include "database/RegionQueries.h"

#include "QueryFixture.h"

#include <functional>

namespace t = zemto::test;
using namespace zemto::business;

namespace {

class RegionQueries : public t::QueryDatabases {
protected:
    void SetUp() override
    {
        // Creates the databases first; the inserts below need their tables.
        QueryDatabases::SetUp();
        t::insertRows(publicDb, "insert into t_provinces(id, name) values(?, ?)",
                      {{int64_t{1}, "广东省"}, {int64_t{2}, "浙江省"}});
        t::insertRows(publicDb, "insert into t_citys(id, province_id, name) values(?, ?, ?)",
                      {{int64_t{10}, int64_t{1}, "广州市"}, {int64_t{11}, int64_t{1}, "深圳市"}});
        t::insertRows(publicDb, "insert into t_areas(id, city_id, name) values(?, ?, ?)",
                      {{int64_t{100}, int64_t{10}, "天河区"}});
        // Type 2 has a NULL description and type 3 a real line feed inside its text, for the two
        // special cases below.
        t::insertRows(publicDb, "insert into t_trade_types(id, parent_id, name, description) values(?, ?, ?, ?)",
                      {{int64_t{1}, int64_t{-1}, "信息技术", "软件与服务"},
                       {int64_t{2}, int64_t{-1}, "制造业", t::kNullValue},
                       {int64_t{3}, int64_t{1}, "软件开发", "定制\n开发"}});
    }
};

TEST_F(RegionQueries, AnswersAreArraysOfStringsWithoutFinalLineFeed)
{
    using Query = std::function<int(std::string&)>;
    struct Case {
        const char* name;
        Query query;
        std::string text;
    };
    // Province 2 and city 11 exist but have nothing below them. The id "1 or 1=1" must be compared
    // as one value, which equals no province; read as part of the condition it would return both
    // cities.
    const Case cases[] = {
        {"provinces", [](std::string& out) { return GetProvinces_01(out); },
         R"([{"id":"1","name":"广东省"},{"id":"2","name":"浙江省"}])"},
        {"cities of 1", [](std::string& out) { return GetCitys_01("1", out); },
         R"([{"id":"10","name":"广州市"},{"id":"11","name":"深圳市"}])"},
        {"cities of 2", [](std::string& out) { return GetCitys_01("2", out); }, ""},
        {"areas of 10", [](std::string& out) { return GetAreas_01("10", out); },
         R"([{"id":"100","name":"天河区"}])"},
        {"areas of 11", [](std::string& out) { return GetAreas_01("11", out); }, ""},
        // A NULL description is left out.
        {"top-level trade types", [](std::string& out) { return GetTradeTypes_01("-1", out); },
         R"([{"description":"软件与服务","id":"1","name":"信息技术"},{"id":"2","name":"制造业"}])"},
        // An escaped line feed inside a value is not the cut one.
        {"sub-types of 1", [](std::string& out) { return GetTradeTypes_01("1", out); },
         R"([{"description":"定制\n开发","id":"3","name":"软件开发"}])"},
        {"injected id", [](std::string& out) { return GetCitys_01("1 or 1=1", out); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "previous";
        ASSERT_EQ(c.query(out), 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(RegionQueries, AMissingTableIsADatabaseError)
{
    // Only the city table goes, so the failure comes from the statement and not from opening the
    // database.
    t::sql(publicDb, "drop table t_citys");
    std::string out = "previous";
    EXPECT_EQ(GetCitys_01("1", out), -200);
    EXPECT_EQ(out, "previous");

    // A companion leaves its target as it was.
    zemto::DB::CDataBase db(publicDb.c_str());
    // A string value is used as the marker because a successful call would replace it with an
    // array.
    Json::Value target("kept");
    EXPECT_EQ(GetCitysJson_01(db, "1", target), -200);
    EXPECT_EQ(target.asString(), "kept");
}

} // namespace
