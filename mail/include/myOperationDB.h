#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ResultSet.h"
#include "database/DataBase.h"

struct sqlite3;

// Access to the mail tables, which live in the signed-in user's private
// database. An object holds one SQLite connection from construction to
// destruction; every statement runs under g_dbLock.
//
// Table and column names are checked against the mail tables this class
// creates before any SQL is built, and written into the statement quoted;
// every value travels as a bound parameter. Results are per call: nothing is
// kept between calls or shared between objects.
//
// Operations return SQLite's result code (0 success) unless said otherwise.
// Where an operation takes an error text, a failure appends SQLite's message
// (or the reason for refusing) to it and the caller's earlier text stays.
// A name outside the mail tables is refused with SQLITE_MISUSE (21), too many
// values for the columns with SQLITE_RANGE (25), both before any SQL runs.
//
// The PASSWORD of the mail-account table is stored as the text aesEncode
// makes of it (the form of the remembered login password) and is read back
// in that form; aesDecode gives the password. It is never logged. A write
// of a password that cannot be enciphered (no usable "client.local.key")
// stores nothing and returns SQLITE_AUTH, with the reason logged. The
// statement texts of execuSql, exeQuery and updateAccount may not insert
// into the account table nor set its PASSWORD: SQLITE_AUTH, nothing run.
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

    // Closes the connection early; later statements fail.
    int CloseDB();

    // Creates the mail-account table "account" and the contact tables unless
    // they exist: 0, or -1 after logging the failure.
    int CreatTable();

    // The greatest ID of the table: 0 for an empty table, -1 on failure.
    int64_t MaxId(const std::string& table);

    // Adds one row: value i goes to the i-th column after ID (an empty value
    // as NULL) and SQLite gives the row its ID. Runs in an exclusive
    // transaction; while another connection holds the database, the
    // transaction is tried again with g_dbLock released in between, for at
    // most kBusyDeadline, then SQLITE_BUSY is returned.
    int Insert(const std::string& table, std::vector<std::string> values, std::string& errText);

    // Adds all rows, each as Insert does, in one exclusive transaction with
    // one prepared statement: either every row is stored or none. On a
    // failure `failedRow` is the index of the row that failed (the number of
    // rows when the transaction itself failed).
    int InsertAll(const std::string& table, const std::vector<std::vector<std::string>>& rows,
                  std::string& errText, size_t& failedRow);

    // What a row source hands over: a row (in `row`, given empty), the end,
    // or a stop that rolls back everything stored so far (SQLITE_ABORT).
    enum class RowStep { Row, End, Stop };
    using RowSource = std::function<RowStep(std::vector<std::string>& row)>;
    // As above, with the rows taken one at a time from `nextRow` while the
    // transaction is open, so they need not all be held at once. On a
    // failure `failedRow` is the index of the row at fault (the one refused,
    // or the one being asked for when the source stopped), kNoRow when the
    // transaction itself failed.
    static constexpr size_t kNoRow = static_cast<size_t>(-1);
    int InsertAll(const std::string& table, const RowSource& nextRow, std::string& errText, size_t& failedRow);

    // Every row of the table: `values` gets each value (NULL as "") row by
    // row, `columns` the column name of each, in step. -1 without running
    // anything when the database did not open.
    int SelectAll(const std::string& table, std::vector<std::string>& values, std::vector<std::string>& columns,
                  std::string& errText);
    // The row with the id, filled as SelectAll; -1 for an id below 1, with
    // the lists untouched.
    int SelectFromId(const std::string& table, int64_t id, std::vector<std::string>& values,
                     std::vector<std::string>& columns, std::string& errText);

    // Sets the contact columns NAME, MAILACCOUNT, PHONENUMBER, group
    // (MYGROUP), COMPANY, DEPARTMENT, POSITION, PHONE and ACCOUNTID, in that
    // order, from up to nine values; an empty value sets NULL. An empty list
    // is SQLITE_ERROR, more than nine SQLITE_RANGE.
    int Update(const std::string& table, int64_t id, const std::vector<std::string>& values);
    // Sets one column of the row with the id (compared as text) to the value.
    int Update(const std::string& table, const std::string& id, const std::string& column,
               const std::string& value, std::string& errText);

    // Writes an account-shaped row: value i goes to the table's column i + 1
    // as the table's rows name them (-1 when the table has no row to name
    // them). Empty values leave their columns alone, except value 15
    // (AccountActive), which is "false" for "账号不活动" and "true" otherwise;
    // value 12 (RECVTIMER) is stored as a number.
    int Updates(const std::string& table, int64_t id, const std::vector<std::string>& values);

    int Delete(const std::string& table, int64_t id, std::string& errText);
    int Delete(const std::string& table, const std::string& id, std::string& errText);
    int DeleteWhere(const std::string& table, const std::string& column, const std::string& value,
                    std::string& errText);

    // ID, NAME, MAILACCOUNT and TIME of the rows whose NAME, MAILACCOUNT or
    // MYGROUP contains `text`; true with the lists replaced, false with them
    // untouched.
    bool SelectContant(const std::string& table, const std::string& text, std::vector<std::string>& values,
                       std::vector<std::string>& columns);

    // Run a statement text the caller built. `values`, when given, are bound
    // as texts in order and the text must then hold one statement whose
    // parameters they match; without values the text may hold several
    // statements and none may have a parameter.
    //
    // This form empties `result` first and logs nothing.
    int execuSql(const std::string& sql, ResultSet* result = nullptr,
                 const std::vector<std::string>* values = nullptr);
    // This form appends to `result` and logs SQLite's message on failure.
    int execuSql(const char* sql, ResultSet* result = nullptr, const std::vector<std::string>* values = nullptr);
    // execuSql (the emptying form), run again while the database is busy, for
    // at most kBusyDeadline with g_dbLock released between tries; then
    // SQLITE_BUSY and one warning.
    int execuSql_AddSleep(const std::string& sql, ResultSet* result = nullptr,
                          const std::vector<std::string>* values = nullptr);
    // Appends to `result` and logs SQLite's message on failure.
    int exeQuery(const std::string& sql, ResultSet& result, const std::vector<std::string>* values = nullptr);
    // A change statement with its values; no rows.
    int updateAccount(const std::string& sql, const std::vector<std::string>& values);

    // How long Insert and execuSql_AddSleep keep trying a busy database.
    static constexpr int kBusyDeadlineMs = 5000;

private:
    // Runs the text under g_dbLock, appending rows to `result` when given;
    // runLocked expects the caller to hold the lock.
    int run(const std::string& sql, const zemto::DB::SqlParams& values, ResultSet* result);
    int runLocked(const std::string& sql, const zemto::DB::SqlParams& values, ResultSet* result);
    // Runs a statement text a caller built, with the password guard on.
    int runCallerText(const std::string& sql, const std::vector<std::string>* values, ResultSet* result);
    // Logs the refusal, appends it to the error text; returns `code`.
    int refuse(int code, const std::string& reason, std::string* errText);

    bool m_openFailed = true;
    sqlite3* m_db = nullptr;
    std::string m_errMsg;
};
