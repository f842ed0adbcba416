/*
 * Reads the region and trade-type catalogues and gives them as JSON, in two layers. The functions
 * ending in Json_01 work on a connection the caller already holds and go through appendRows. The
 * others go through answer, which opens a connection for the one call, passes it to the matching
 * Json_01 function and turns the finished list into text.
 */
#include "database/RegionQueries.h"

#include "database/CreateDB.h"
#include "database/JsonRows.h"

namespace zemto::business {

namespace {

int appendRows(zemto::DB::CDataBase& db, const char* sql, const zemto::DB::SqlParams& params,
               Json::Value& target)
{
    zemto::DB::RowList rows;
    // Rows are collected first and converted only after the query succeeds, so a failure leaves
    // the target as it was.
    if (db.execSql(sql, rows, params) != 0)
        return DatabaseError;
    constructJsonArrayValue(rows, target);
    return 0;
}

// Opens the public database, runs the companion and writes its text. The
// final cut applies to `out` whatever the status, so on a failure it only
// shortens a text the caller passed in at its last line feed.
template <typename Companion>
int answer(std::string& out, Companion&& companion)
{
    zemto::DB::CDataBase db(g_publicDatabasePath.c_str());
    Json::Value list;
    const int status = companion(db, list);
    if (status == 0)
        out = JsonValueToString(list);
    RemoveSpecialChar(out);
    return status;
}

} // namespace

int GetProvincesJson_01(zemto::DB::CDataBase& db, Json::Value& target)
{
    return appendRows(db, "SELECT id,name FROM t_provinces", {}, target);
}

int GetCitysJson_01(zemto::DB::CDataBase& db, const std::string& provinceId, Json::Value& target)
{
    // The id is a parameter, not part of the SQL text, and province_id has integer affinity, so
    // SQLite compares the text "1" as the number 1.
    return appendRows(db, "SELECT id, name FROM t_citys WHERE province_id = ?", {provinceId}, target);
}

int GetAreasJson_01(zemto::DB::CDataBase& db, const std::string& cityId, Json::Value& target)
{
    return appendRows(db, "SELECT id, name FROM t_areas WHERE city_id = ?", {cityId}, target);
}

int GetTradeTypesJson_01(zemto::DB::CDataBase& db, const std::string& parentId, Json::Value& target)
{
    // With the template rows, parent "1" gives the types 2 and 3, and "-1" gives 1, 4, 5 and 6.
    return appendRows(db, "SELECT id, name, description FROM t_trade_types WHERE parent_id = ?",
                      {parentId}, target);
}

int GetProvinces_01(std::string& out)
{
    return answer(out, [](zemto::DB::CDataBase& db, Json::Value& list) {
        return GetProvincesJson_01(db, list);
    });
}

int GetCitys_01(const std::string& provinceId, std::string& out)
{
    return answer(out, [&](zemto::DB::CDataBase& db, Json::Value& list) {
        return GetCitysJson_01(db, provinceId, list);
    });
}

int GetAreas_01(const std::string& cityId, std::string& out)
{
    return answer(out, [&](zemto::DB::CDataBase& db, Json::Value& list) {
        return GetAreasJson_01(db, cityId, list);
    });
}

int GetTradeTypes_01(const std::string& parentId, std::string& out)
{
    return answer(out, [&](zemto::DB::CDataBase& db, Json::Value& list) {
        return GetTradeTypesJson_01(db, parentId, list);
    });
}

} // namespace zemto::business
