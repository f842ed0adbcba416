#include "getData/ServerRow.h"

#include <cstdint>
#include <limits>

namespace zemto::business {

namespace {

// A number member: null or absent gives 0, a boolean 0 or 1, an integral
// number within [low, high] itself; anything else is refused.
bool readInteger(const Json::Value& member, int64_t low, int64_t high, int64_t& out)
{
    if (member.isNull()) {
        out = 0;
        return true;
    }
    if (member.isBool()) {
        out = member.asBool() ? 1 : 0;
        return true;
    }
    if (!member.isInt64())
        return false;
    const int64_t value = member.asInt64();
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

bool readField(const Json::Value& member, FieldKind kind, zemto::DB::SqlValue& out)
{
    int64_t number = 0;
    switch (kind) {
    case FieldKind::Id:
        // The key of the row: a number that is there and fits SQLite's integer.
        if (!member.isInt64() || member.asInt64() < 0)
            return false;
        out = member.asInt64();
        return true;
    case FieldKind::Int64:
        if (!readInteger(member, std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), number))
            return false;
        out = number;
        return true;
    case FieldKind::Int32:
        if (!readInteger(member, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max(), number))
            return false;
        out = number;
        return true;
    case FieldKind::Text:
        if (!member.isString())
            return false;
        out = member.asString();
        return true;
    }
    return false;
}

const char* kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Id:
        return "an id";
    case FieldKind::Int64:
        return "a 64-bit integer";
    case FieldKind::Int32:
        return "a 32-bit integer";
    case FieldKind::Text:
        return "a string";
    }
    return "?";
}

std::string quoted(const char* identifier)
{
    return std::string("\"") + identifier + "\"";
}

int64_t asInteger(const zemto::DB::SqlValue& value)
{
    const auto* number = std::get_if<int64_t>(&value);
    return number ? *number : 0;
}

} // namespace

ServerRow::ServerRow(const TableLayout& layout)
    : layout_(layout), values_(layout.columns.size(), zemto::DB::SqlValue(int64_t{0}))
{
}

bool ServerRow::init(const Json::Value& row, std::string& error)
{
    if (!row.isObject()) {
        error = "the row is not an object";
        return false;
    }
    zemto::DB::SqlParams values(layout_.columns.size());
    for (size_t c = 0; c < layout_.columns.size(); ++c) {
        const RowField& field = layout_.columns[c];
        if (!readField(row[field.column], field.kind, values[c])) {
            error = std::string("\"") + field.column + "\" is not " + kindName(field.kind);
            return false;
        }
    }
    zemto::DB::SqlValue deleted(int64_t{0});
    if (layout_.readsDeleted && !readField(row["is_deleted"], FieldKind::Int32, deleted)) {
        error = "\"is_deleted\" is not a 32-bit integer";
        return false;
    }
    values_ = std::move(values);
    isDeleted_ = static_cast<int>(asInteger(deleted));
    return true;
}

int64_t ServerRow::id() const
{
    return asInteger(values_.front());
}

int64_t ServerRow::data_version() const
{
    return asInteger(values_.back());
}

int64_t ServerRow::integer(const std::string& column) const
{
    for (size_t c = 0; c < layout_.columns.size(); ++c) {
        if (column == layout_.columns[c].column)
            return asInteger(values_[c]);
    }
    return 0;
}

std::string ServerRow::updateStatement() const
{
    std::string sql = "UPDATE " + quoted(layout_.table) + " SET ";
    for (size_t c = 1; c < layout_.columns.size(); ++c) {
        if (c > 1)
            sql += ", ";
        sql += quoted(layout_.columns[c].column) + " = ?";
    }
    return sql + " WHERE \"id\" = ?";
}

std::string ServerRow::insertStatement() const
{
    std::string columns;
    std::string marks;
    for (size_t c = 0; c < layout_.columns.size(); ++c) {
        if (c > 0) {
            columns += ", ";
            marks += ", ";
        }
        columns += quoted(layout_.columns[c].column);
        marks += "?";
    }
    return "INSERT INTO " + quoted(layout_.table) + "(" + columns + ") VALUES(" + marks + ")";
}

zemto::DB::SqlParams ServerRow::updateValues() const
{
    zemto::DB::SqlParams params(values_.begin() + 1, values_.end());
    params.push_back(values_.front());
    return params;
}

zemto::DB::SqlParams ServerRow::insertValues() const
{
    return values_;
}

} // namespace zemto::business
