/*
 * Each database helper opens its own connection and closes it before it returns or throws, so no
 * handle is shared between calls or left for a suite to close. Changes go through sql(), while
 * rows() reads on a read-only connection; query() folds its rows into one string and userVersion()
 * turns that string into a number. The file helpers work on a path alone, so a suite can check
 * what is on disk apart from what SQLite reports.
 */
#pragma once

// Helpers for the database suites: a private temporary folder and direct
// SQLite access that does not go through the code under test.

#include "../../support/TempFolder.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemto::test {

// Runs SQL on a file with plain SQLite; throws on failure.
inline void sql(const std::string& file, const std::string& text)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which has to be closed; closing a null one
        // does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it, and a null pointer, as on success, must
    // not reach std::string.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(message + " in: " + text);
}

// Every row of a query, columns joined by "|" (NULL as "NULL").
inline std::vector<std::string> rows(const std::string& file, const std::string& text)
{
    sqlite3* db = nullptr;
    // Without the create flag a missing file fails here instead of turning into a new empty
    // database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        // The error text belongs to the connection, so it is copied before the close.
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message + " in: " + text);
    }
    std::vector<std::string> result;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i > 0)
                row += "|";
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row += value ? value : "NULL";
        }
        result.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// The rows of a query joined by ";".
inline std::string query(const std::string& file, const std::string& text)
{
    std::string joined;
    // Rows "1|a" and "2|NULL" become "1|a;2|NULL"; a query without rows gives an empty string.
    for (const std::string& row : rows(file, text))
        joined += (joined.empty() ? "" : ";") + row;
    return joined;
}

inline int userVersion(const std::string& file)
{
    return std::stoi(query(file, "PRAGMA user_version"));
}

inline unsigned permissions(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    // The mask drops the file type bits: 0100600 becomes 0600.
    return info.st_mode & 07777;
}

inline bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

inline std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets a suite compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

inline void writeText(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zemto::test
