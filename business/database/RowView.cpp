/*
 * Gives column access to a statement's current row by asking SQLite anew on each call, with
 * nothing cached in the object.
 */
#include "database/RowView.h"

#include "database/DataBase.h"

#include <sqlite3.h>

namespace zemto::DB {

int RowView::columns() const
{
    return sqlite3_column_count(stmt_);
}

std::string_view RowView::name(int column) const
{
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? std::string_view(name) : std::string_view();
}

bool RowView::isNull(int column) const
{
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL)
        return true;
    // Texts of another length are ruled out before the comparison with the marker.
    const std::string_view value = text(column);
    return value.size() == 32 && value == nullStr;
}

std::string_view RowView::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text)
        return std::string_view();
    // The byte count is read after the text, because sqlite3_column_text may convert the value and
    // change its length.
    return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

} // namespace zemto::DB
