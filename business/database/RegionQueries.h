#pragma once

#include "database/DataBase.h"

#include <json/value.h>

#include <string>

// Provinces, cities, areas and trade types: catalogues that come with the
// template public database and are read from it only. Each answer is an
// array of objects of strings without a final line feed, or "" when there
// is no row. The selecting id is a decimal text; top-level trade types have
// the parent "-1".
namespace zemto::business {

// [{"id","name"}, ...] of every province. 0, or -200.
int GetProvinces_01(std::string& out);
// [{"id","name"}, ...] of the cities of a province.
int GetCitys_01(const std::string& provinceId, std::string& out);
// [{"id","name"}, ...] of the areas of a city.
int GetAreas_01(const std::string& cityId, std::string& out);
// [{"description","id","name"}, ...] of the trade types below a parent.
int GetTradeTypes_01(const std::string& parentId, std::string& out);

// The database work of the four queries: appends the rows to `target`.
// 0, or -200 with the target unchanged.
int GetProvincesJson_01(zemto::DB::CDataBase& db, Json::Value& target);
int GetCitysJson_01(zemto::DB::CDataBase& db, const std::string& provinceId, Json::Value& target);
int GetAreasJson_01(zemto::DB::CDataBase& db, const std::string& cityId, Json::Value& target);
int GetTradeTypesJson_01(zemto::DB::CDataBase& db, const std::string& parentId, Json::Value& target);

} // namespace zemto::business
