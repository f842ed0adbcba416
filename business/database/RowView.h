#pragma once

#include <string_view>

struct sqlite3_stmt;

namespace zemto::DB {

// The current result row of a statement being stepped, read in place: no row
// map and no copy of its values. Valid only inside the visitor that
// CDataBase::execSql calls for the row; the texts it gives point into
// SQLite's buffers and end with the row.
class RowView {
public:
    explicit RowView(sqlite3_stmt* stmt) : stmt_(stmt) {}

    int columns() const;
    // The column's result name ("" when SQLite has none).
    std::string_view name(int column) const;
    // True for SQL NULL and for a text equal to the NULL marker, exactly as
    // a row map read of the same row would see it.
    bool isNull(int column) const;
    // The column's value as text, as a row map holds it.
    std::string_view text(int column) const;

private:
    sqlite3_stmt* stmt_;
};

} // namespace zemto::DB
