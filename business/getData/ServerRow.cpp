/*
 * Turns one server row, given as a JSON document or as RowMembers, into SQL values in column
 * order. Both init overloads wrap their source in a lookup by name and share readColumns, which
 * checks one column after another against the layout. The values gather in reading_ and reach
 * values_ only once the whole row has passed. The accessors read values_, so after a bad row they
 * still answer for the last good one.
 */
#include "getData/ServerRow.h"

#include <cstdint>
#include <limits>

namespace zemto::business {

namespace {

// A number member: null or absent gives 0, a boolean 0 or 1, an integral
// number within [low, high] itself; anything else is refused.
bool readInteger(const MemberValue& member, int64_t low, int64_t high, int64_t& out)
{
    switch (member.kind) {
    case MemberValue::Kind::Null:
        out = 0;
        return true;
    case MemberValue::Kind::Bool:
        out = member.number;
        return true;
    case MemberValue::Kind::Integer:
        // Both ends are allowed: for an Int32 column 2147483647 passes and 2147483648 refuses the
        // row instead of being cut to 32 bits.
        if (member.number < low || member.number > high)
            return false;
        out = member.number;
        return true;
    default:
        return false;
    }
}

// On false, `out` keeps what it held, since each case checks the member before it writes.
bool readField(const MemberValue& member, FieldKind kind, zemto::DB::SqlValue& out)
{
    int64_t number = 0;
    switch (kind) {
    case FieldKind::Id:
        // The key of the row: a number that is there and fits SQLite's integer.
        if (member.kind != MemberValue::Kind::Integer || member.number < 0)
            return false;
        out = member.number;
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
        // Null is refused here, unlike in the integer columns, where it reads as 0.
        if (member.kind != MemberValue::Kind::Text)
            return false;
        // Into the text already there: a row's texts take the place of the
        // previous row's, mostly without a new allocation.
        if (auto* text = std::get_if<std::string>(&out))
            text->assign(member.text);
        else
            out.emplace<std::string>(member.text);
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

// get_if gives null for a text value, so a text reads as 0 where std::get would throw.
int64_t asInteger(const zemto::DB::SqlValue& value)
{
    const auto* number = std::get_if<int64_t>(&value);
    return number ? *number : 0;
}

} // namespace

// reading_ copies values_, which works because values_ is declared before it. The layout is held
// by reference and names_ views its column names, so the layout must outlive the row.
ServerRow::ServerRow(const TableLayout& layout)
    : layout_(layout), values_(layout.columns.size(), zemto::DB::SqlValue(int64_t{0})),
      reading_(values_)
{
    names_.reserve(layout.columns.size());
    for (const RowField& field : layout.columns)
        names_.emplace_back(field.column);
}

bool ServerRow::init(const Json::Value& row, std::string& error)
{
    if (!row.isObject()) {
        error = "the row is not an object";
        return false;
    }
    return readColumns(
        [&row](std::string_view name) {
            // find takes a begin and an end, so the name needs no terminator, and it gives null
            // for an absent member without adding one.
            const Json::Value* member = row.find(name.data(), name.data() + name.size());
            return member ? MemberValue::of(*member) : MemberValue();
        },
        error);
}

bool ServerRow::init(const RowMembers& row, std::string& error)
{
    return readColumns([&row](std::string_view name) { return row.find(name); }, error);
}

// Stops at the first bad column. reading_ may then hold a mix of two rows, which does no harm, as
// the next read overwrites it from column 0.
template <class Lookup>
bool ServerRow::readColumns(const Lookup& member, std::string& error)
{
    for (size_t c = 0; c < layout_.columns.size(); ++c) {
        const RowField& field = layout_.columns[c];
        if (!readField(member(names_[c]), field.kind, reading_[c])) {
            error = std::string("\"") + field.column + "\" is not " + kindName(field.kind);
            return false;
        }
    }
    // Checked before the swap, so a bad flag also leaves the previous row whole. A table whose
    // layout does not read the flag keeps 0, not deleted.
    zemto::DB::SqlValue deleted(int64_t{0});
    const std::string_view deletedName = "is_deleted";
    if (layout_.readsDeleted && !readField(member(deletedName), FieldKind::Int32, deleted)) {
        error = "\"is_deleted\" is not a 32-bit integer";
        return false;
    }
    // Swapping hands the previous row's strings to reading_, where the next row's texts can reuse
    // their buffers.
    values_.swap(reading_);
    isDeleted_ = static_cast<int>(asInteger(deleted));
    return true;
}

// Relies on the layout listing the id column first, just as data_version() relies on its own
// column being last.
int64_t ServerRow::id() const
{
    return asInteger(values_.front());
}

int64_t ServerRow::data_version() const
{
    return asInteger(values_.back());
}

int64_t ServerRow::integer(std::string_view column) const
{
    for (size_t c = 0; c < names_.size(); ++c) {
        if (column == names_[c])
            return asInteger(values_[c]);
    }
    return 0;
}

const std::string& ServerRow::updateStatement() const
{
    return layout_.statements.update;
}

const std::string& ServerRow::insertStatement() const
{
    return layout_.statements.insert;
}

} // namespace zemto::business
