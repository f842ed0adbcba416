#pragma once

#include <string>

struct sqlite3;

// Access to the mail tables, which live in the signed-in user's private
// database. An object holds one SQLite connection from construction to
// destruction; every statement runs under g_dbLock.
class myOperationDB {
public:
    // Opens g_privateDatabasePath whatever `path` says: the mail tables always
    // belong to the signed-in user. A first open that reports "cannot open"
    // is tried once more.
    explicit myOperationDB(const std::string& path);
    virtual ~myOperationDB();

    myOperationDB(const myOperationDB&) = delete;
    myOperationDB& operator=(const myOperationDB&) = delete;

    // True when the database did not open; statements then fail.
    bool openFailed() const { return m_openFailed; }

    // Creates the mail-account table "account" unless it exists: 0, or -1
    // after logging the failure.
    int CreatTable();

private:
    // Runs a statement text without values and rows; logs SQLite's message on
    // failure. SQLite's result code.
    int execuSql(const char* sql);

    bool m_openFailed = true;
    sqlite3* m_db = nullptr;
    std::string m_errMsg;
};
