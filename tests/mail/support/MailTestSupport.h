#pragma once

// Helpers of the mail suites: a private database in a temporary folder that
// g_privateDatabasePath points at for the life of the object, and direct
// reads that do not go through the code under test.

#include "../../support/TempFolder.h"

#include "database/CreateDB.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace mailtest {

class PrivateDatabase {
public:
    PrivateDatabase() : saved_(g_privateDatabasePath) { g_privateDatabasePath = path(); }
    ~PrivateDatabase() { g_privateDatabasePath = saved_; }
    PrivateDatabase(const PrivateDatabase&) = delete;
    PrivateDatabase& operator=(const PrivateDatabase&) = delete;

    std::string path() const { return folder_ / "private.db"; }
    const zemto::test::TempFolder& folder() const { return folder_; }

private:
    zemto::test::TempFolder folder_;
    std::string saved_;
};

// Every row of `sql` on its own connection, each value as text ("<NULL>"
// for SQL NULL), row after row.
inline std::vector<std::vector<std::string>> rowsOf(const std::string& path, const std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    row.emplace_back(text ? text : "<NULL>");
                }
                rows.push_back(row);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// Runs statements on a connection of the test's own.
inline int execRaw(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open(path.c_str(), &db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

} // namespace mailtest
