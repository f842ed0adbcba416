#include "myOperationDB.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"

#include <sqlite3.h>

#include <iostream>
#include <mutex>

namespace {

// The mail-account table: one row per configured mail account.
constexpr const char* kCreateAccountTable =
    "CREATE TABLE IF NOT EXISTS account("
    "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    "ACCOUNT TEXT NOT NULL,"
    "PASSWORD TEXT NOT NULL,"
    "AliasName TEXT,"
    "SendName TEXT,"
    "Protocol TEXT,"
    "ServerAddress TEXT NOT NULL,"
    "ServerPort TEXT NOT NULL,"
    "ssl BOOLEAN,"
    "SMTPAddress TEXT,"
    "SMTPPort TEXT,"
    "STRUCTURE TEXT,"
    "SMTPssl BOOLEAN,"
    "RECVTIMER INT,"
    "STARTTLS BOOLEAN,"
    "VERIFYSend TEXT,"
    "AccountActive BOOLEAN,"
    "SortOder INT,"
    "DescAesc INT)";

void log(const char* level, const std::string& text)
{
    // A log entry starts on a line of its own and ends its line, so that
    // whatever is written after it is not glued to it.
    std::cout << '\n' << level << text << '\n' << std::flush;
}

} // namespace

myOperationDB::myOperationDB(const std::string&)
{
    const std::string path = g_privateDatabasePath;
    log("INFO ", "g_privateDatabasePath:" + path);

    int rc = sqlite3_open(path.c_str(), &m_db);
    if (rc == SQLITE_CANTOPEN) {
        // A failed open still hands back a connection that must be released.
        sqlite3_close(m_db);
        m_db = nullptr;
        rc = sqlite3_open(path.c_str(), &m_db);
    }
    m_openFailed = rc != SQLITE_OK;
}

myOperationDB::~myOperationDB()
{
    sqlite3_close(m_db);
}

int myOperationDB::CreatTable()
{
    if (execuSql(kCreateAccountTable) != SQLITE_OK) {
        log("ERROR ", "DB Create account Table Error!");
        return -1;
    }
    return 0;
}

int myOperationDB::execuSql(const char* sql)
{
    char* message = nullptr;
    int rc;
    {
        std::lock_guard<std::mutex> hold(g_dbLock);
        rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    }
    if (rc != SQLITE_OK) {
        m_errMsg = message ? message : sqlite3_errstr(rc);
        log("ERROR ", m_errMsg);
    }
    sqlite3_free(message);
    return rc;
}
