#pragma once

#include "database/DataBase.h"

#include <cstdint>
#include <string>

// Small pieces shared by the read queries of the local database.
namespace zemto::business {

// Attaches g_publicDatabasePath (bound) as "publicDb" on the connection, so
// that one statement can join the private mirror with the catalogue.
// 0, or -200.
int attachPublicDatabase(zemto::DB::CDataBase& db);

// The value of `column` in the row, "" when it is NULL or absent.
std::string columnText(const zemto::DB::RowMap& row, const std::string& column);

// A count column read as a number; NULL, absent or not a whole number
// counts 0.
int64_t columnCount(const zemto::DB::RowMap& row, const std::string& column);

} // namespace zemto::business
