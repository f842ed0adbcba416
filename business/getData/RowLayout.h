#pragma once

#include <string>
#include <vector>

// The mirrored tables as the heartbeat delivers their rows: each column with
// the JSON type the server sends for it, in the table's column order.
namespace zemto::business {

enum class MirrorTable {
    Company,
    CompanyDomain,
    CompanyManager,
    Department,
    Employee,
    ApplicationTypes,
    Applications,
    Instances,
    InstanceAuth,
    AppPrivateUserList,
    HeadImage,
    Users,
    Areas,
    Citys,
    Provinces,
    TradeTypes,
};

enum class FieldKind {
    Id,     // unsigned 64-bit that SQLite can store as an integer; required
    Int64,  // signed 64-bit; null or absent gives 0
    Int32,  // 32-bit int; null or absent gives 0
    Text,   // must be a JSON string
};

struct RowField {
    const char* column;
    FieldKind kind;
};

// The statements that apply a row, built once per table. Values bind in
// column order to every one of them: the update numbers its parameters so
// that the id, first in column order, is its last term.
struct RowStatements {
    std::string deleteById; // "DELETE FROM <table> WHERE id = ?1"
    std::string countById;  // "SELECT count(*) count FROM <table> WHERE id = ?1"
    std::string update;     // "UPDATE <table> SET <every column but id> = ?2, ... WHERE id = ?1"
    std::string insert;     // "INSERT INTO <table>(<all columns>) VALUES(?1, ...)"
    // For a table keyed by id, the insert that updates the row of that id
    // instead: "... ON CONFLICT(id) DO UPDATE SET <every column but id> =
    // excluded.<column>"; one statement in place of a count and an update or
    // insert. Empty for a table without a key.
    std::string upsert;
};

struct TableLayout {
    TableLayout(const char* name, std::vector<RowField> fields, bool deletions, bool keyed = true);

    const char* table;
    std::vector<RowField> columns; // "id" first, "data_version" last
    bool readsDeleted;             // false: the row is never a deletion
    RowStatements statements;
};

const TableLayout& layoutOf(MirrorTable table);

// The layout of the table named `table`, or null when rows are not applied
// to a table of that name.
const TableLayout* findLayout(const std::string& table);

// True for the name of a table that rows are applied to.
bool isMirroredTable(const std::string& table);

} // namespace zemto::business
