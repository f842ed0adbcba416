#include "database/DataBase.h"

#include <sqlite3.h>

#include <cctype>
#include <list>
#include <string_view>
#include <unordered_map>

std::mutex g_dbLock;

namespace zemto::DB {

const char* nullStr = "001cb8ed56694183c520ca087b5940e2";

bool isNull(const std::string& value)
{
    return value.size() == 32 && value == nullStr;
}

namespace {

// Owns one prepared statement and finalises it on every path out.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt** out() { return &stmt_; }
    sqlite3_stmt* get() const { return stmt_; }
    // Hands the statement over; this object no longer finalises it.
    sqlite3_stmt* release()
    {
        sqlite3_stmt* stmt = stmt_;
        stmt_ = nullptr;
        return stmt;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Puts a kept statement back in its resting state on every path out: reset
// (which ends a read and releases its lock, so that a later commit is not
// kept waiting) and with no values bound (they point into the caller's list).
class Rewind {
public:
    explicit Rewind(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Rewind()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Rewind(const Rewind&) = delete;
    Rewind& operator=(const Rewind&) = delete;

private:
    sqlite3_stmt* stmt_;
};

// True when the rest of a text holds no further statement (only blanks,
// comments or empty statements).
bool nothingLeft(sqlite3* db, const char* tail)
{
    while (tail && *tail) {
        Statement stmt;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, stmt.out(), &next) != SQLITE_OK || stmt.get())
            return false;
        tail = next;
    }
    return true;
}

// Binds without copying: every caller keeps `params` alive until the
// statement is finalised or its bindings are cleared.
int bindAll(sqlite3_stmt* stmt, const SqlParams& params)
{
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size()))
        return SQLITE_RANGE;
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = params[i];
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<int64_t>(&value))
            rc = sqlite3_bind_int64(stmt, index, *number);
        else if (const auto* text = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Skips blanks and reads one word of letters, upper-cased.
std::string nextWord(const char*& text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    std::string word;
    while (*text && std::isalpha(static_cast<unsigned char>(*text)))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(*text++)));
    return word;
}

// True for a rollback of the whole transaction; "ROLLBACK [TRANSACTION] TO"
// a savepoint keeps the transaction open.
bool rollsBackAll(sqlite3_stmt* stmt)
{
    const char* text = sqlite3_sql(stmt);
    if (!text || nextWord(text) != "ROLLBACK")
        return false;
    std::string word = nextWord(text);
    if (word == "TRANSACTION")
        word = nextWord(text);
    return word != "TO";
}

std::shared_ptr<RowMap> readRow(sqlite3_stmt* stmt)
{
    auto row = std::make_shared<RowMap>();
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        std::string value;
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
            value = nullStr;
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
        }
        // emplace keeps the first column of a repeated result name.
        row->emplace(name ? name : "", std::move(value));
    }
    return row;
}

} // namespace

// The prepared statements of one connection, by text, most recently used
// first. Bounded, so that a connection that meets many different texts does
// not hold them all; the least recently used goes first.
class CDataBase::StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement kept for `sql`, or null.
    sqlite3_stmt* find(const char* sql)
    {
        const auto found = index_.find(std::string_view(sql));
        if (found == index_.end())
            return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->stmt;
    }

    // Takes ownership of `stmt`, prepared from the whole of `sql`, unless
    // this throws: then the caller still owns it.
    void keep(const char* sql, sqlite3_stmt* stmt)
    {
        if (entries_.size() >= kLimit) {
            index_.erase(entries_.back().sql);
            sqlite3_finalize(entries_.back().stmt);
            entries_.pop_back();
        }
        entries_.push_front(Entry{sql, stmt});
        try {
            // The key views the entry's own copy of the text, which a list
            // node keeps in place for as long as the entry exists.
            index_.emplace(entries_.front().sql, entries_.begin());
        } catch (...) {
            entries_.pop_front();
            throw;
        }
    }

    // Finalises every kept statement; the connection can then close.
    void clear()
    {
        index_.clear();
        for (const Entry& entry : entries_)
            sqlite3_finalize(entry.stmt);
        entries_.clear();
    }

private:
    static constexpr size_t kLimit = 64;

    struct Entry {
        std::string sql;
        sqlite3_stmt* stmt;
    };

    std::list<Entry> entries_;
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

CDataBase::CDataBase(const char* path) : statements_(std::make_unique<StatementCache>())
{
    openDatabase(path);
}

CDataBase::~CDataBase()
{
    closeDatbase();
}

int CDataBase::openDatabase(const char* path)
{
    closeDatbase();
    lostCode_ = 0;
    if (!path)
        return SQLITE_MISUSE;
    // Without SQLite's own connection mutex: every statement of this object
    // runs under g_dbLock, and an object belongs to one thread at a time, so
    // that mutex would only be taken and released again for every call.
    const int rc = sqlite3_open_v2(path, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // A handle whose open failed is of no use; statements report 1.
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return rc;
}

int CDataBase::closeDatbase()
{
    // A connection with statements left open would not close.
    statements_->clear();
    const int rc = sqlite3_close(db_);
    if (rc == SQLITE_OK)
        db_ = nullptr;
    return rc;
}

bool CDataBase::transactionLost() const
{
    std::lock_guard<std::mutex> lock(g_dbLock);
    return lostCode_ != 0;
}

int CDataBase::execSql(const char* sql, RowList& rows, const SqlParams& params)
{
    rows.clear();
    lastCode_ = run(sql, &rows, nullptr, params);
    return lastCode_;
}

int CDataBase::execSql(const char* sql, const SqlParams& params)
{
    lastCode_ = run(sql, nullptr, nullptr, params);
    return lastCode_;
}

int CDataBase::execSql(const char* sql, const SqlParams& params, const RowVisitor& visit)
{
    lastCode_ = run(sql, nullptr, &visit, params);
    return lastCode_;
}

int CDataBase::run(const char* sql, RowList* rows, const RowVisitor* visit, const SqlParams& params)
{
    std::lock_guard<std::mutex> lock(g_dbLock);
    if (!db_)
        return SQLITE_ERROR;
    if (!sql)
        return SQLITE_MISUSE;

    if (sqlite3_stmt* kept = statements_->find(sql)) {
        const Rewind rewind(kept);
        return runStatement(kept, rows, visit, params);
    }

    bool ranOne = false;
    const char* tail = sql;
    while (*tail) {
        Statement stmt;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db_, tail, -1, stmt.out(), &next);
        if (rc != SQLITE_OK) {
            lastError_ = sqlite3_errmsg(db_);
            return rc;
        }
        tail = next ? next : "";
        if (!stmt.get())
            continue;
        // Only the first statement of a text can be the whole of it.
        const bool whole = (!ranOne || !params.empty()) && nothingLeft(db_, tail);
        if (!params.empty() && !whole) {
            lastError_ = "a text with bound values must hold one statement";
            return SQLITE_MISUSE;
        }
        if (whole && !ranOne) {
            statements_->keep(sql, stmt.get());
            sqlite3_stmt* kept = stmt.release();
            const Rewind rewind(kept);
            return runStatement(kept, rows, visit, params);
        }
        rc = runStatement(stmt.get(), rows, visit, params);
        if (rc != SQLITE_OK)
            return rc;
        ranOne = true;
    }
    return SQLITE_OK;
}

int CDataBase::runStatement(sqlite3_stmt* stmt, RowList* rows, const RowVisitor* visit,
                            const SqlParams& params)
{
    // A rollback always runs: it is how the owner of a lost transaction
    // ends it (SQLite may answer that none is active any more). The text is
    // looked at only on this path and after a failure, not for every
    // statement of a pass.
    const bool rollback = lostCode_ != 0 && rollsBackAll(stmt);
    if (lostCode_ != 0 && !rollback) {
        lastError_ = "the transaction was rolled back at an earlier failure: " + lostError_;
        return lostCode_;
    }
    int rc = bindAll(stmt, params);
    if (rc != SQLITE_OK) {
        lastError_ = "bound values do not match the statement's parameters";
        return rc;
    }
    const bool inTransaction = sqlite3_get_autocommit(db_) == 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows)
            rows->push_back(readRow(stmt));
        else if (visit)
            (*visit)(RowView(stmt));
    }
    if (rollback)
        lostCode_ = 0;
    if (rc != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        if (inTransaction && !rollback && sqlite3_get_autocommit(db_) != 0 && !rollsBackAll(stmt)) {
            lostCode_ = rc;
            lostError_ = lastError_;
        }
        return rc;
    }
    return SQLITE_OK;
}

int AttachDatabase(sqlite3* db, const std::string& path, const std::string& schemaName)
{
    if (!db)
        return SQLITE_MISUSE;
    Statement stmt;
    int rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS ?", -1, stmt.out(), nullptr);
    if (rc != SQLITE_OK)
        return rc;
    const SqlParams names = {path, schemaName};
    rc = bindAll(stmt.get(), names);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(stmt.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int CreateDBConnect(const std::string& path, sqlite3*& db, const std::string& attachPath,
                    const std::string& schemaName)
{
    db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        return rc;
    }
    if (!attachPath.empty())
        return AttachDatabase(db, attachPath, schemaName);
    return SQLITE_OK;
}

} // namespace zemto::DB

namespace zemto::business {

int MappingDatabaseReturnValue(int code)
{
    return code == 0 ? 0 : DatabaseError;
}

} // namespace zemto::business
