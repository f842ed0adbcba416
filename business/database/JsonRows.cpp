#include "database/JsonRows.h"

#include <json/writer.h>

#include <memory>
#include <sstream>

namespace zemto::business {

namespace {

Json::Value rowToJson(const zemto::DB::RowMap& row, bool nullAsEmpty)
{
    Json::Value object; // stays null when every column is NULL
    for (const auto& [column, value] : row) {
        if (!zemto::DB::isNull(value))
            object[column] = value;
        else if (nullAsEmpty)
            object[column] = "";
    }
    return object;
}

void appendRows(const zemto::DB::RowList& rows, Json::Value& target, bool nullAsEmpty)
{
    for (const auto& row : rows)
        target.append(rowToJson(*row, nullAsEmpty));
}

} // namespace

void constructJsonArrayValue(const zemto::DB::RowList& rows, Json::Value& target)
{
    appendRows(rows, target, false);
}

void constructJsonArrayValueHasNull(const zemto::DB::RowList& rows, Json::Value& target)
{
    appendRows(rows, target, true);
}

void constructJsonValue(const zemto::DB::RowList& rows, Json::Value& target)
{
    if (rows.size() != 1)
        return;
    for (const auto& [column, value] : *rows.front()) {
        if (!zemto::DB::isNull(value))
            target[column] = value;
    }
}

void _constructJson(const zemto::DB::RowList& rows, Json::Value& target, const std::string& key)
{
    Json::Value array;
    constructJsonArrayValue(rows, array);
    target[key] = array;
}

std::string JsonValueToString(const Json::Value& value)
{
    if (value.empty())
        return "";
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream out;
    writer->write(value, &out);
    out << '\n';
    return out.str();
}

void RemoveSpecialChar(std::string& text)
{
    const size_t feed = text.rfind('\n');
    if (feed != std::string::npos)
        text.erase(feed);
}

} // namespace zemto::business
