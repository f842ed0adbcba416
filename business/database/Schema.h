#pragma once

#include <vector>

// The create statements of the three database files, in creation order.
// Each is "create table if not exists", so running a set again on an existing
// file changes nothing.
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
// message store, followed by the index the store's queries read through
// ("create index if not exists", so existing files get it too).
const std::vector<TableScript>& privateTables();

} // namespace zemto::business::schema
