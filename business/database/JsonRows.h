#pragma once

#include "database/DataBase.h"

#include <json/value.h>

#include <string>

// Result rows to JSON values, and JSON values to the compact text that the
// local database hands to its callers. Every column value becomes a JSON
// string; members come out in byte order of their names.
namespace zemto::business {

// Appends one object per row, NULL columns left out (a row of NULLs appends
// null). An empty row list leaves the target as it was.
void constructJsonArrayValue(const zemto::DB::RowList& rows, Json::Value& target);

// As constructJsonArrayValue, with a NULL column set to "".
void constructJsonArrayValueHasNull(const zemto::DB::RowList& rows, Json::Value& target);

// With exactly one row, sets its non-NULL columns as members of the target.
void constructJsonValue(const zemto::DB::RowList& rows, Json::Value& target);

// target[key] = the rows as an array (null when there is none).
void _constructJson(const zemto::DB::RowList& rows, Json::Value& target, const std::string& key);

// "" for an empty value (null, [] or {}); otherwise the compact text with
// UTF-8 written unchanged, ended by one line feed.
std::string JsonValueToString(const Json::Value& value);

// Cuts the text at its last line feed (the feed and what follows go).
void RemoveSpecialChar(std::string& text);

} // namespace zemto::business
