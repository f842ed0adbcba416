#pragma once

#include "database/DataBase.h"
#include "getData/RowLayout.h"

#include <json/value.h>

#include <cstdint>
#include <string>

namespace zemto::business {

// One row of a mirrored table as the server sent it, checked against the
// table's layout and held as values ready to bind.
class ServerRow {
public:
    explicit ServerRow(const TableLayout& layout);

    // Reads the row's members. A row that is not an object, or whose member
    // has the wrong JSON type (a text that is not a string, a number that is
    // fractional or out of range, a missing id), is a bad row: false, with
    // the reason in `error`, and the members stay as they were.
    bool init(const Json::Value& row, std::string& error);

    const TableLayout& layout() const { return layout_; }

    int64_t id() const;
    int is_deleted() const { return isDeleted_; }
    int64_t data_version() const;
    // An integer member by column name; 0 for an unknown name.
    int64_t integer(const std::string& column) const;

    // "UPDATE <table> SET <every column but id> = ? ... WHERE id = ?"
    std::string updateStatement() const;
    // "INSERT INTO <table>(<all columns>) VALUES(?, ...)"
    std::string insertStatement() const;
    zemto::DB::SqlParams updateValues() const;
    zemto::DB::SqlParams insertValues() const;

private:
    const TableLayout& layout_;
    zemto::DB::SqlParams values_; // one per column, in column order
    int isDeleted_ = 0;
};

} // namespace zemto::business
