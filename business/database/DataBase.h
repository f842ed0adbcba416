#pragma once

#include "database/RowView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Serialises every SQL text of the process, whatever connection it runs on.
// It covers one execSql call, never a transaction.
extern std::mutex g_dbLock;

namespace zemto::DB {

// SQL NULL as it travels in row maps.
extern const char* nullStr;

// True when a row value is the NULL marker.
bool isNull(const std::string& value);

// A value bound to a statement parameter: NULL, a 64-bit integer or a text.
using SqlNull = std::monostate;
using SqlValue = std::variant<SqlNull, int64_t, std::string>;
using SqlParams = std::vector<SqlValue>;

// One result row: column result name -> value as text (NULL as nullStr).
using RowMap = std::map<std::string, std::string>;
using RowList = std::vector<std::shared_ptr<RowMap>>;

// One SQLite connection, opened by the constructor and closed by the
// destructor. An object belongs to one thread at a time.
//
// A text run without parameters may hold several statements separated by
// ";"; they run in order and the first failure ends the text (statements
// before it stay applied). A text run with parameters must hold exactly one
// statement, and the number of values must match its parameters, so that no
// value ever becomes part of SQL text.
//
// A text that holds one statement is prepared once per connection and kept,
// keyed by its text, for the next execSql with the same text: the heartbeat
// runs the same few statements for every row. A kept statement is reset and
// its values unbound after every use, so it holds no lock and no pointer into
// the caller's values between calls; all of them are finalised before the
// connection closes.
//
// On some failures (a full disk, an I/O error, no memory) SQLite rolls the
// whole open transaction back by itself and the connection drops back to
// autocommit. Every later statement would then be stored on its own, while
// the writes before the failure are gone. So once a statement fails inside a
// transaction and SQLite has ended it, the transaction counts as lost: every
// later text fails without running, with the code of the failure that lost
// it (a commit too), until a plain "rollback" runs, which ends the state.
class CDataBase {
public:
    explicit CDataBase(const char* path);
    ~CDataBase();

    CDataBase(const CDataBase&) = delete;
    CDataBase& operator=(const CDataBase&) = delete;

    int openDatabase(const char* path);
    int closeDatbase();

    // Empties `rows`, runs the text and appends one map per result row.
    // SQLite's result code: 0 on success, 1 without a connection.
    int execSql(const char* sql, RowList& rows, const SqlParams& params = SqlParams());
    int execSql(const char* sql, const SqlParams& params = SqlParams());
    // Runs a text of one statement and calls `visit` for each result row in
    // place, without row maps: for answers that are written straight from
    // the rows. The visitor runs under g_dbLock, so it only reads the row
    // and builds values; it must not run SQL itself.
    int execSql(const char* sql, const SqlParams& params, const std::function<void(const RowView&)>& visit);

    // SQLite's message for the last failing text; diagnostics only.
    const std::string& lastError() const { return lastError_; }
    // The result code of the last execSql (0 after a success).
    int lastCode() const { return lastCode_; }
    // True from a failure that made SQLite end the open transaction until
    // the next "rollback": the writes of that transaction are gone.
    bool transactionLost() const;

private:
    class StatementCache;

    using RowVisitor = std::function<void(const RowView&)>;

    int run(const char* sql, RowList* rows, const RowVisitor* visit, const SqlParams& params);
    // Binds, steps to the end and collects rows (or shows each to `visit`);
    // the caller resets or finalises the statement.
    int runStatement(sqlite3_stmt* stmt, RowList* rows, const RowVisitor* visit, const SqlParams& params);

    sqlite3* db_ = nullptr;
    std::string lastError_;
    int lastCode_ = 0;
    // The failure that lost the open transaction (0: none); changed and read
    // under g_dbLock, like everything else of the connection.
    int lostCode_ = 0;
    std::string lostError_;
    std::unique_ptr<StatementCache> statements_;
};

// Attaches `path` under `schemaName` on the connection (both bound); runs
// without g_dbLock. SQLite's result code.
int AttachDatabase(sqlite3* db, const std::string& path, const std::string& schemaName);

// Opens `path` read-write (created when missing, full-mutex) into `db`, which
// the caller closes; attaches `attachPath` as `schemaName` when it is not
// empty. SQLite's result code.
int CreateDBConnect(const std::string& path, sqlite3*& db, const std::string& attachPath,
                    const std::string& schemaName);

} // namespace zemto::DB

namespace zemto::business {

// Status of every local-database operation that SQLite failed.
constexpr int DatabaseError = -200;

// 0 stays 0; every SQLite failure code becomes DatabaseError.
int MappingDatabaseReturnValue(int code);

} // namespace zemto::business
