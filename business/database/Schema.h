#pragma once

#include <vector>

// The create statements of the three database files, in creation order.
// Each is "create table if not exists" or "create index if not exists", so
// running a set again on an existing file changes nothing but adding what is
// missing.
namespace zemto::business::schema {

struct TableScript {
    const char* table;
    const char* sql;
};

// public.db: the application catalogue, regions, trade types, head images, users.
const std::vector<TableScript>& publicTables();

// publicPwd.db: remembered accounts.
const TableScript& loginInfoTable();

// private.db of one user: the company mirror, application instances and the
// message store, then the indexes of the message store's queries and of the
// organisation queries ("create index if not exists", so existing files get
// them too; each entry names the table it indexes).
const std::vector<TableScript>& privateTables();

// The employee index statement on its own, for the migration that rebuilds
// the employee table (dropping a table drops its indexes).
const char* employeeDepartmentIndex();

} // namespace zemto::business::schema
