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

struct TableLayout {
    const char* table;
    std::vector<RowField> columns; // "id" first, "data_version" last
    bool readsDeleted;             // false: the row is never a deletion
};

const TableLayout& layoutOf(MirrorTable table);

// True for the name of a table that rows are applied to.
bool isMirroredTable(const std::string& table);

} // namespace zemto::business
