#pragma once

#include "database/DataBase.h"
#include "getData/RowLayout.h"
#include "getData/RowMembers.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // The same for a row read from its text without a document; the same
    // members give the same values and the same errors.
    bool init(const RowMembers& row, std::string& error);

    const TableLayout& layout() const { return layout_; }

    int64_t id() const;
    int is_deleted() const { return isDeleted_; }
    int64_t data_version() const;
    // An integer member by column name; 0 for an unknown name.
    int64_t integer(std::string_view column) const;

    // The table's statements (built once per table, see RowStatements):
    // "UPDATE <table> SET <every column but id> = ?2, ... WHERE id = ?1"
    const std::string& updateStatement() const;
    // "INSERT INTO <table>(<all columns>) VALUES(?1, ...)"
    const std::string& insertStatement() const;
    // The values for either statement: both take them in column order.
    const zemto::DB::SqlParams& updateValues() const { return values_; }
    const zemto::DB::SqlParams& insertValues() const { return values_; }

private:
    // Reads every column through `member` (column name -> MemberValue).
    template <class Lookup>
    bool readColumns(const Lookup& member, std::string& error);

    const TableLayout& layout_;
    // The column names, measured once rather than at every lookup.
    std::vector<std::string_view> names_;
    zemto::DB::SqlParams values_;  // one per column, in column order
    zemto::DB::SqlParams reading_; // the row being read; becomes values_ when good
    int isDeleted_ = 0;
};

} // namespace zemto::business
