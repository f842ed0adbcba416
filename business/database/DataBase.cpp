#include "database/DataBase.h"

#include <sqlite3.h>

#include <cstring>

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

private:
    sqlite3_stmt* stmt_ = nullptr;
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
            rc = sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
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

CDataBase::CDataBase(const char* path)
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
    if (!path)
        return SQLITE_MISUSE;
    const int rc = sqlite3_open(path, &db_);
    if (rc != SQLITE_OK) {
        // A handle whose open failed is of no use; statements report 1.
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return rc;
}

int CDataBase::closeDatbase()
{
    const int rc = sqlite3_close(db_);
    if (rc == SQLITE_OK)
        db_ = nullptr;
    return rc;
}

int CDataBase::execSql(const char* sql, RowList& rows, const SqlParams& params)
{
    rows.clear();
    return run(sql, &rows, params);
}

int CDataBase::execSql(const char* sql, const SqlParams& params)
{
    return run(sql, nullptr, params);
}

int CDataBase::run(const char* sql, RowList* rows, const SqlParams& params)
{
    std::lock_guard<std::mutex> lock(g_dbLock);
    if (!db_)
        return SQLITE_ERROR;
    if (!sql)
        return SQLITE_MISUSE;

    auto fail = [this](int rc) {
        lastError_ = sqlite3_errmsg(db_);
        return rc;
    };

    const char* tail = sql;
    while (*tail) {
        Statement stmt;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db_, tail, -1, stmt.out(), &next);
        if (rc != SQLITE_OK)
            return fail(rc);
        tail = next ? next : "";
        if (!stmt.get())
            continue;
        if (!params.empty() && !nothingLeft(db_, tail)) {
            lastError_ = "a text with bound values must hold one statement";
            return SQLITE_MISUSE;
        }
        rc = bindAll(stmt.get(), params);
        if (rc != SQLITE_OK) {
            lastError_ = "bound values do not match the statement's parameters";
            return rc;
        }
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            if (rows)
                rows->push_back(readRow(stmt.get()));
        }
        if (rc != SQLITE_DONE)
            return fail(rc);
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
    rc = bindAll(stmt.get(), {path, schemaName});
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
