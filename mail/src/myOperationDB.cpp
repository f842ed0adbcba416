/*
 * Stores mail accounts and contacts through one SQLite connection, offering both operations by
 * table name and a way to run SQL texts that callers write. The operations by name check table and
 * column against a fixed list, quote them into the statement and bind the values; caller texts
 * pass through runCallerText, which puts an authorizer in front of them. Both paths end in
 * runLocked, which expects g_dbLock to be held: run and runCallerText take it for one text, while
 * Insert and InsertAll keep it through a transaction except between busy tries. A failing
 * statement leaves its reason in m_errMsg, which the next failure overwrites.
 */
#include "myOperationDB.h"

#include "account/PasswordKeys.h"
#include "database/CreateDB.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

using zemto::DB::SqlNull;
using zemto::DB::SqlParams;
using Clock = std::chrono::steady_clock;

// The mail tables: the mail-account table, the contact table the import
// fills, and the mail-contact tables the address list reads. The contact
// tables carry indexes on the keys the address list joins on.
constexpr const char* kCreateTables =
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
    "DescAesc INT);"
    "CREATE TABLE IF NOT EXISTS contacts("
    "ID INTEGER PRIMARY KEY,"
    "NAME TEXT,"
    "MAILACCOUNT TEXT,"
    "PHONENUMBER TEXT,"
    "COMPANY TEXT,"
    "DEPARTMENT TEXT,"
    "POSITION TEXT,"
    "PHONE TEXT,"
    "TIME TEXT,"
    "MYGROUP TEXT,"
    "ACCOUNTID TEXT);"
    "CREATE TABLE IF NOT EXISTS t_email_contacts(id INTEGER PRIMARY KEY, name TEXT, zemto_id TEXT);"
    "CREATE INDEX IF NOT EXISTS t_email_contacts_zemto_id ON t_email_contacts(zemto_id);"
    "CREATE TABLE IF NOT EXISTS t_contacts_telephone_email("
    "contacts_id INTEGER, telephone_id INTEGER, email_id INTEGER);"
    "CREATE INDEX IF NOT EXISTS t_contacts_telephone_email_contacts_id "
    "ON t_contacts_telephone_email(contacts_id);"
    "CREATE TABLE IF NOT EXISTS t_telephone(id INTEGER PRIMARY KEY, telephone TEXT);"
    "CREATE TABLE IF NOT EXISTS t_email(id INTEGER PRIMARY KEY, email TEXT);";

// The names a caller may use, exactly as the tables above declare them. The
// first column of a table with `hasId` is its row id, which SQLite assigns.
struct MailTable {
    const char* name;
    bool hasId;
    // The order decides which column a positional value reaches in Insert and InsertAll, so moving
    // a name here silently redirects the values callers already pass.
    std::vector<std::string> columns;
};

const std::vector<MailTable>& mailTables()
{
    static const std::vector<MailTable> tables = {
        {"account",
         true,
         {"ID", "ACCOUNT", "PASSWORD", "AliasName", "SendName", "Protocol", "ServerAddress", "ServerPort", "ssl",
          "SMTPAddress", "SMTPPort", "STRUCTURE", "SMTPssl", "RECVTIMER", "STARTTLS", "VERIFYSend", "AccountActive",
          "SortOder", "DescAesc"}},
        {"contacts",
         true,
         {"ID", "NAME", "MAILACCOUNT", "PHONENUMBER", "COMPANY", "DEPARTMENT", "POSITION", "PHONE", "TIME",
          "MYGROUP", "ACCOUNTID"}},
        {"t_email_contacts", true, {"id", "name", "zemto_id"}},
        {"t_contacts_telephone_email", false, {"contacts_id", "telephone_id", "email_id"}},
        {"t_telephone", true, {"id", "telephone"}},
        {"t_email", true, {"id", "email"}},
    };
    return tables;
}

// The match is case-sensitive although SQLite itself ignores case, so "Account" is unknown here.
// The pointer refers into the static list and stays valid; null means the name must not reach a
// statement.
const MailTable* findTable(const std::string& name)
{
    for (const MailTable& table : mailTables())
        if (name == table.name)
            return &table;
    return nullptr;
}

bool hasColumn(const MailTable& table, const std::string& column)
{
    for (const std::string& known : table.columns)
        if (known == column)
            return true;
    return false;
}

// An identifier for the statement text. Only names from the lists above or
// from the schema reach here; quoting keeps even those from being read as
// keywords ("GROUP").
std::string quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        // A quote inside a name is doubled so that it cannot end the identifier early: a"b becomes
        // "a""b".
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// The contact columns Update sets, in the order of its values. The group
// is kept in MYGROUP, which needs no quoting in hand-written statements.
const std::vector<std::string>& contactColumns()
{
    // This is not the order Insert uses: MYGROUP is the fourth value here but the ninth there, and
    // TIME is absent. A list laid out for one must not be passed to the other.
    static const std::vector<std::string> columns = {"NAME",     "MAILACCOUNT", "PHONENUMBER", "MYGROUP", "COMPANY",
                                                     "DEPARTMENT", "POSITION",  "PHONE",       "ACCOUNTID"};
    return columns;
}

bool isPasswordColumn(const std::string& table, const std::string& column)
{
    return table == "account" && column == "PASSWORD";
}

constexpr const char* kNoPasswordKey = "the mail password cannot be enciphered: no usable local key";

// The value as stored into `out`: the account password only in its
// enciphered form. False, `out` untouched, when a password cannot be
// enciphered (no local key configured, or one too short): it is then not
// stored at all rather than stored empty or in clear.
bool storedText(const std::string& table, const std::string& column, const std::string& value,
                zemto::DB::SqlValue& out)
{
    if (!isPasswordColumn(table, column)) {
        out = value;
        return true;
    }
    std::string enciphered = zemto::business::aesEncode(value);
    // An empty result for a non-empty password is how a failed encipherment shows. An empty
    // password is let through, because an empty result is no sign of failure there.
    if (enciphered.empty() && !value.empty())
        return false;
    out = std::move(enciphered);
    return true;
}

// An empty text becomes NULL before the password check, so an account inserted with an empty
// password is refused by the column's NOT NULL, not by the cipher. Callers that must keep an empty
// string apart from NULL use storedText directly.
bool textOrNull(const std::string& table, const std::string& column, const std::string& value,
                zemto::DB::SqlValue& out)
{
    if (value.empty()) {
        out = SqlNull{};
        return true;
    }
    return storedText(table, column, value, out);
}

// Statement texts that callers build may read the mail-account table but
// never write its PASSWORD: the value would go in as the caller wrote it,
// in clear. Only Insert, Update and Updates store it, enciphered. An INSERT
// names no columns to the authorizer, so any INSERT into the table is
// refused there. A trigger would carry such a write into the statements
// this class runs unguarded, so caller texts create none.
int guardPassword(void* data, int action, const char* table, const char* column, const char*, const char*)
{
    // Statement texts may spell names in any case, hence the case-blind comparison, unlike the
    // exact one in isPasswordColumn. SQLite passes null names for some actions, so both are tested
    // before use.
    const bool account = table && sqlite3_stricmp(table, "account") == 0;
    const bool write = action == SQLITE_INSERT ||
                       (action == SQLITE_UPDATE && column && sqlite3_stricmp(column, "PASSWORD") == 0);
    // For these actions the first name SQLite passes is the trigger's, not the table's, so the
    // test ignores it and refuses triggers on every table.
    const bool trigger = action == SQLITE_CREATE_TRIGGER || action == SQLITE_CREATE_TEMP_TRIGGER;
    if ((account && write) || trigger) {
        *static_cast<bool*>(data) = true;
        // The denial makes sqlite3_prepare_v2 fail with SQLITE_AUTH, so the statement never runs.
        // The flag lets runCallerText replace SQLite's general message with the actual reason.
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

// A null pointer and an empty list both mean no parameters. Values stay texts here: an empty
// string is bound as an empty string, not as NULL as Insert would do.
SqlParams asTexts(const std::vector<std::string>* values)
{
    SqlParams params;
    if (values)
        params.assign(values->begin(), values->end());
    return params;
}

void log(const char* level, const std::string& text)
{
    // A log entry opens its own line; the next entry's line break ends it,
    // as every log line of the client does.
    std::cout << '\n' << level << text << std::flush;
}

void appendError(std::string& errText, const std::string& message)
{
    errText += message;
}

// Owns one prepared statement.
class Statement {
public:
    Statement() = default;
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    // Statements have to be gone before the connection closes, or sqlite3_close answers
    // SQLITE_BUSY.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Meant for an object that holds no statement yet: a second prepare into it would overwrite
    // the pointer and leak the first statement.
    sqlite3_stmt** out() { return &stmt_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// True when the rest of a text holds no further statement.
bool nothingLeft(sqlite3* db, const char* tail, const char* end)
{
    while (tail < end) {
        Statement stmt;
        const char* next = nullptr;
        // Preparing compiles without running. Blank space or a comment gives SQLITE_OK with a null
        // statement and the loop goes on, so "UPDATE ...; -- done" counts as one statement; a rest
        // that does not compile counts as something left.
        if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), stmt.out(), &next) != SQLITE_OK ||
            stmt.get())
            return false;
        tail = next;
    }
    return true;
}

int bindAll(sqlite3_stmt* stmt, const SqlParams& params)
{
    // SQLite reports the highest parameter index, not the number of marks, so a text that uses ?1
    // three times takes one value. Without this test, marks with no value would quietly be read as
    // NULL.
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size()))
        return SQLITE_RANGE;
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] goes to index 1. Texts are bound with
        // SQLITE_STATIC, meaning SQLite keeps only the pointer: params must not change or go away
        // until the statement has finished stepping.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<int64_t>(&params[i]))
            rc = sqlite3_bind_int64(stmt, index, *number);
        else if (const auto* text = std::get_if<std::string>(&params[i]))
            rc = sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Cells are laid out flat and the column name is repeated for each cell, so both vectors grow
// together: two rows of ID and NAME give four values and the columns ID, NAME, ID, NAME. Cell c of
// row r is at r * count + c. A result without rows therefore has no column names either.
void appendRow(sqlite3_stmt* stmt, ResultSet& result)
{
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // The byte count is asked for after sqlite3_column_text, so it measures the UTF-8 form and
        // keeps embedded zero bytes. NULL and an empty text both arrive as an empty string.
        result.values.emplace_back(text ? text : "", text ? static_cast<size_t>(sqlite3_column_bytes(stmt, i)) : 0);
        const char* name = sqlite3_column_name(stmt, i);
        result.columns.emplace_back(name ? name : "");
    }
}

bool pastDeadline(Clock::time_point deadline)
{
    return Clock::now() >= deadline;
}

void pauseBeforeRetry()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

myOperationDB::myOperationDB(const std::string&)
{
    // The database opened is the one g_privateDatabasePath names, whatever string the constructor
    // is given.
    const std::string path = g_privateDatabasePath;
    log("INFO ", "g_privateDatabasePath:" + path);

    int rc = sqlite3_open(path.c_str(), &m_db);
    if (rc == SQLITE_CANTOPEN) {
        // A failed open still hands back a connection that must be released.
        sqlite3_close(m_db);
        m_db = nullptr;
        rc = sqlite3_open(path.c_str(), &m_db);
    }
    // SQLite usually hands back a connection even when opening fails, so a null test on m_db does
    // not reveal it. SelectAll and Updates look at this flag before doing anything else.
    m_openFailed = rc != SQLITE_OK;
}

myOperationDB::~myOperationDB()
{
    // Closing a null connection does nothing, so this also holds after a successful CloseDB.
    sqlite3_close(m_db);
}

int myOperationDB::CloseDB()
{
    const int rc = sqlite3_close(m_db);
    // SQLite refuses to close while statements are still open. The pointer is kept then, so the
    // connection stays usable and closing can be tried again; once it is null, runLocked reports
    // the database as closed.
    if (rc == SQLITE_OK)
        m_db = nullptr;
    return rc;
}

int myOperationDB::CreatTable()
{
    // The text holds many statements, which runLocked works through in turn. IF NOT EXISTS makes
    // the call repeatable, but a table that already exists keeps its old columns. No transaction
    // surrounds them, so a failure part way leaves the earlier tables in place.
    if (run(kCreateTables, {}, nullptr) != SQLITE_OK) {
        log("ERROR ", "DB Create account Table Error!");
        return -1;
    }
    return 0;
}

// Rejects a request by recording the reason in m_errMsg, the log and, when given, the caller's
// errText, which is appended to and not replaced. It returns the code unchanged so that a caller
// can refuse and return in one statement.
int myOperationDB::refuse(int code, const std::string& reason, std::string* errText)
{
    m_errMsg = reason;
    if (errText)
        appendError(*errText, reason);
    log("ERROR ", "myOperationDB: " + reason);
    return code;
}

int myOperationDB::run(const std::string& sql, const SqlParams& values, ResultSet* result)
{
    // std::mutex is not recursive, so code that already holds g_dbLock must call runLocked;
    // calling run there would deadlock.
    std::lock_guard<std::mutex> hold(g_dbLock);
    return runLocked(sql, values, result);
}

// Compiles and runs the statements of a text one after another, with g_dbLock held by the caller.
// Values go to the first statement, and rows from all of them are appended to result. Unless a
// transaction is open, statements that finished before a failure keep their effect.
int myOperationDB::runLocked(const std::string& sql, const SqlParams& values, ResultSet* result)
{
    if (!m_db) {
        m_errMsg = "the database is closed";
        return SQLITE_MISUSE;
    }
    const char* tail = sql.c_str();
    const char* const end = tail + sql.size();
    bool first = true;
    while (tail < end) {
        Statement stmt;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), stmt.out(), &next);
        // A null statement with SQLITE_OK is blank space or a comment, such as the line break
        // after the last semicolon. `first` is left alone, so such a piece does not use up the
        // values.
        if (rc == SQLITE_OK && !stmt.get()) {
            tail = next;
            continue;
        }
        // Values belong to exactly one statement: a text that holds more is
        // refused before anything of it runs.
        if (rc == SQLITE_OK && first && !values.empty() && !nothingLeft(m_db, next, end))
            rc = SQLITE_MISUSE;
        // Bound without copying: the values outlive the statement.
        static const SqlParams none;
        if (rc == SQLITE_OK)
            rc = bindAll(stmt.get(), first ? values : none);
        while (rc == SQLITE_OK) {
            const int step = sqlite3_step(stmt.get());
            if (step == SQLITE_ROW) {
                // Rows are stepped through even when nobody wants them, because the statement has
                // finished its work only at SQLITE_DONE.
                if (result)
                    appendRow(stmt.get(), *result);
            } else {
                rc = step == SQLITE_DONE ? SQLITE_OK : step;
                break;
            }
        }
        if (rc != SQLITE_OK) {
            // These codes come from the checks made here and in bindAll, so SQLite's own message
            // may say nothing about them. For other failures the message is copied now, before the
            // statement is finalized and further calls replace it.
            if (rc == SQLITE_RANGE || (rc == SQLITE_MISUSE && stmt.get()))
                m_errMsg = "the values do not match the statement's parameters";
            else
                m_errMsg = sqlite3_errmsg(m_db);
            return rc;
        }
        first = false;
        tail = next;
    }
    // Reached when the text had no real statement. Without values that is a success that does
    // nothing; with values it is an error, since they would be dropped unnoticed.
    if (first && !values.empty()) {
        m_errMsg = "values given without a statement";
        return SQLITE_RANGE;
    }
    return SQLITE_OK;
}

int64_t myOperationDB::MaxId(const std::string& table)
{
    const MailTable* known = findTable(table);
    if (!known || !known->hasId) {
        refuse(SQLITE_MISUSE, "no mail table with an ID", nullptr);
        return -1;
    }
    ResultSet rows;
    const std::string sql = "SELECT MAX(" + quoted(known->columns[0]) + ") FROM " + quoted(table);
    if (run(sql, {}, &rows) != SQLITE_OK)
        return -1;
    // MAX over an empty table gives one row holding NULL, which appendRow turns into an empty
    // string; std::from_chars then leaves this 0 as it is. So 0 means no rows, and -1 means
    // failure.
    int64_t id = 0;
    if (!rows.values.empty()) {
        const std::string& text = rows.values[0];
        std::from_chars(text.data(), text.data() + text.size(), id);
    }
    return id;
}

int myOperationDB::Insert(const std::string& table, std::vector<std::string> values, std::string& errText)
{
    const MailTable* known = findTable(table);
    if (!known)
        return refuse(SQLITE_MISUSE, "not a mail table", &errText);
    // The row id is left to SQLite, so values begin at the second column: account has 19 columns
    // and takes at most 18 values. A shorter list is allowed, and the columns it does not reach
    // take their defaults.
    const size_t first = known->hasId ? 1 : 0;
    if (values.size() > known->columns.size() - first)
        return refuse(SQLITE_RANGE, "more values than columns", &errText);

    std::string names;
    std::string marks;
    SqlParams params;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& column = known->columns[first + i];
        names += (i ? "," : "") + quoted(column);
        marks += i ? ",?" : "?";
        zemto::DB::SqlValue param;
        // Enciphering happens before the lock and the transaction, so a refusal here has nothing
        // to roll back.
        if (!textOrNull(table, column, values[i], param))
            return refuse(SQLITE_AUTH, kNoPasswordKey, &errText);
        params.push_back(std::move(param));
    }
    // SQL has no empty column list, hence the separate form for no values. For t_email_contacts,
    // two values give INSERT INTO "t_email_contacts"("name","zemto_id") VALUES(?,?). The text
    // holds marks and no values, so logging it below does not reveal what is stored.
    const std::string sql = values.empty() ? "INSERT INTO " + quoted(table) + " DEFAULT VALUES"
                                           : "INSERT INTO " + quoted(table) + "(" + names + ") VALUES(" + marks + ")";

    // While another connection holds the database, the lock is given up
    // between tries: that connection's owner needs it for its own statements
    // before it can finish and let this transaction in.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyDeadlineMs);
    std::unique_lock<std::mutex> hold(g_dbLock);
    int rc;
    // EXCLUSIVE claims the database at the start, so a competing connection shows up as
    // SQLITE_BUSY here, before anything is written. The deadline is looked at only after a busy
    // try, so at least one try is made.
    while ((rc = runLocked("BEGIN EXCLUSIVE TRANSACTION", {}, nullptr)) == SQLITE_BUSY && !pastDeadline(deadline)) {
        hold.unlock();
        pauseBeforeRetry();
        hold.lock();
    }
    if (rc != SQLITE_OK) {
        hold.unlock();
        if (rc == SQLITE_BUSY)
            log("WARNING ", sql + " the database is busy!");
        appendError(errText, m_errMsg);
        return rc;
    }

    rc = runLocked(sql, params, nullptr);
    if (rc != SQLITE_OK) {
        // Copied first, because a ROLLBACK that fails would overwrite m_errMsg with its own
        // message and hide why the insert failed.
        const std::string message = m_errMsg;
        runLocked("ROLLBACK", {}, nullptr);
        hold.unlock();
        appendError(errText, message);
        return rc;
    }
    // A busy COMMIT leaves the transaction open, so it can simply be tried again. The deadline is
    // the one set before BEGIN: time spent waiting there is no longer available here.
    while ((rc = runLocked("COMMIT", {}, nullptr)) == SQLITE_BUSY && !pastDeadline(deadline)) {
        hold.unlock();
        pauseBeforeRetry();
        hold.lock();
    }
    if (rc != SQLITE_OK) {
        const std::string message = m_errMsg;
        // The transaction has to end even now, or the next BEGIN on this connection would fail as
        // nested.
        runLocked("ROLLBACK", {}, nullptr);
        hold.unlock();
        log("ERROR ", "myOperationDB::Insert COMMIT failed: " + message);
        appendError(errText, message);
        return rc;
    }
    return SQLITE_OK;
}

// Feeds a list to the overload below one row at a time. With three rows, a constraint broken by
// the second gives failedRow 1, while success or a failure tied to no row, such as a busy
// database, gives 3.
int myOperationDB::InsertAll(const std::string& table, const std::vector<std::vector<std::string>>& rows,
                             std::string& errText, size_t& failedRow)
{
    size_t next = 0;
    const int rc = InsertAll(
        table,
        [&](std::vector<std::string>& row) {
            if (next == rows.size())
                return RowStep::End;
            // A copy, because the other overload moves texts out of the row it is handed, and the
            // caller's list has to stay intact.
            row = rows[next++];
            return RowStep::Row;
        },
        errText, failedRow);
    if (failedRow == kNoRow)
        failedRow = rows.size();
    return rc;
}

// Stores all rows in one transaction or none of them. nextRow is called with g_dbLock held and the
// transaction open, so it must not call methods of this class that take the lock. failedRow is the
// index of the row that failed, or kNoRow when no single row is to blame.
int myOperationDB::InsertAll(const std::string& table, const RowSource& nextRow, std::string& errText,
                             size_t& failedRow)
{
    failedRow = kNoRow;
    const MailTable* known = findTable(table);
    if (!known)
        return refuse(SQLITE_MISUSE, "not a mail table", &errText);
    const size_t first = known->hasId ? 1 : 0;
    const size_t columns = known->columns.size() - first;
    if (!m_db) {
        appendError(errText, "the database is closed");
        return SQLITE_MISUSE;
    }

    // Every row binds all columns (an absent value as NULL), so one
    // statement serves them all.
    std::string names;
    std::string marks;
    for (size_t i = 0; i < columns; ++i) {
        names += (i ? "," : "") + quoted(known->columns[first + i]);
        marks += i ? ",?" : "?";
    }
    const std::string sql = "INSERT INTO " + quoted(table) + "(" + names + ") VALUES(" + marks + ")";

    const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyDeadlineMs);
    std::unique_lock<std::mutex> hold(g_dbLock);
    int rc;
    while ((rc = runLocked("BEGIN EXCLUSIVE TRANSACTION", {}, nullptr)) == SQLITE_BUSY && !pastDeadline(deadline)) {
        hold.unlock();
        pauseBeforeRetry();
        hold.lock();
    }
    if (rc != SQLITE_OK) {
        if (rc == SQLITE_BUSY)
            log("WARNING ", sql + " the database is busy!");
        appendError(errText, m_errMsg);
        return rc;
    }
    // Ends the transaction before reporting. A message from sqlite3_errmsg becomes a std::string
    // before the call, so the ROLLBACK cannot change it. The lock is still held and is released
    // when InsertAll returns.
    auto fail = [&](int code, const std::string& message) {
        runLocked("ROLLBACK", {}, nullptr);
        if (code == SQLITE_AUTH || code == SQLITE_RANGE)
            log("ERROR ", "myOperationDB: " + message);
        appendError(errText, message);
        return code;
    };

    Statement stmt;
    rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), stmt.out(), nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, sqlite3_errmsg(m_db));
    SqlParams params(columns);
    std::vector<std::string> row;
    for (size_t r = 0;; ++r) {
        // Set before the source is asked, so a source that stops with an error is reported at the
        // row it failed to deliver.
        failedRow = r;
        // The last pass moved texts out of this row, and a source may add to it instead of
        // assigning, so it starts empty each time.
        row.clear();
        const RowStep step = nextRow(row);
        if (step == RowStep::End) {
            failedRow = kNoRow;
            break;
        }
        if (step == RowStep::Stop)
            return fail(SQLITE_ABORT, "the rows ended in an error");
        if (row.size() > columns)
            return fail(SQLITE_RANGE, "more values than columns");
        // Each slot is written on every pass, even for a short row; otherwise a value of the
        // previous row would be stored again.
        for (size_t i = 0; i < columns; ++i) {
            const std::string& column = known->columns[first + i];
            if (i >= row.size() || row[i].empty())
                params[i] = SqlNull{};
            else if (!isPasswordColumn(table, column))
                params[i] = std::move(row[i]); // the row is the source's to refill
            else if (!storedText(table, column, row[i], params[i]))
                return fail(SQLITE_AUTH, kNoPasswordKey);
        }
        rc = bindAll(stmt.get(), params);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt.get());
        // A finished INSERT answers SQLITE_DONE. SQLITE_OK is turned into an error so that rows
        // which were rolled back can never be reported as stored.
        if (rc != SQLITE_DONE)
            return fail(rc == SQLITE_OK ? SQLITE_ERROR : rc, sqlite3_errmsg(m_db));
        // SQLite refuses new bindings on a statement that was stepped and not reset. The reset
        // also means that no statement is still active when COMMIT runs.
        sqlite3_reset(stmt.get());
    }
    while ((rc = runLocked("COMMIT", {}, nullptr)) == SQLITE_BUSY && !pastDeadline(deadline)) {
        hold.unlock();
        pauseBeforeRetry();
        hold.lock();
    }
    if (rc != SQLITE_OK) {
        log("ERROR ", "myOperationDB::InsertAll COMMIT failed: " + m_errMsg);
        return fail(rc, m_errMsg);
    }
    return SQLITE_OK;
}

int myOperationDB::SelectAll(const std::string& table, std::vector<std::string>& values,
                             std::vector<std::string>& columns, std::string& errText)
{
    if (m_openFailed)
        return -1;
    if (!findTable(table))
        return refuse(SQLITE_MISUSE, "not a mail table", &errText);
    const std::string sql = "SELECT * FROM " + quoted(table);
    ResultSet rows;
    int rc;
    {
        std::lock_guard<std::mutex> hold(g_dbLock);
        log("INFO ", "myOperationDB::SelectAll:" + sql);
        rc = runLocked(sql, {}, &rows);
    }
    // Both outputs are replaced even when the statement failed, and may then hold the rows read
    // before the error.
    values = std::move(rows.values);
    columns = std::move(rows.columns);
    if (rc != SQLITE_OK) {
        appendError(errText, m_errMsg);
        if (!errText.empty())
            log("ERROR ", "On myOperationDB::SelectAll call sqlite3_exec error:" + errText);
        else
            log("ERROR ", "On myOperationDB::SelectAll call sqlite3_exec error code:" + std::to_string(rc));
    }
    return rc;
}

int myOperationDB::SelectFromId(const std::string& table, int64_t id, std::vector<std::string>& values,
                                std::vector<std::string>& columns, std::string& errText)
{
    // An id below 1 is turned away without a message in errText. An id that matches no row is
    // different: it gives SQLITE_OK with both outputs empty.
    if (id < 1)
        return -1;
    const MailTable* known = findTable(table);
    if (!known || !known->hasId)
        return refuse(SQLITE_MISUSE, "no mail table with an ID", &errText);
    ResultSet rows;
    const int rc = run("SELECT * FROM " + quoted(table) + " WHERE " + quoted(known->columns[0]) + " = ?", {id},
                       &rows);
    values = std::move(rows.values);
    columns = std::move(rows.columns);
    if (rc != SQLITE_OK)
        appendError(errText, m_errMsg);
    return rc;
}

int myOperationDB::Update(const std::string& table, int64_t id, const std::vector<std::string>& values)
{
    const MailTable* known = findTable(table);
    if (!known)
        return refuse(SQLITE_MISUSE, "not a mail table", nullptr);
    const std::vector<std::string>& contact = contactColumns();
    if (values.size() > contact.size())
        return refuse(SQLITE_RANGE, "more values than contact columns", nullptr);
    // Of the listed tables only contacts has these columns in this exact spelling, so a non-empty
    // list passes for that table alone. That is why the condition below can name ID directly.
    for (size_t i = 0; i < values.size(); ++i)
        if (!hasColumn(*known, contact[i]))
            return refuse(SQLITE_MISUSE, "not a contact table", nullptr);
    if (values.empty())
        return refuse(SQLITE_ERROR, "nothing to set", nullptr);

    std::string assignments;
    SqlParams params;
    for (size_t i = 0; i < values.size(); ++i) {
        assignments += (i ? "," : "") + quoted(contact[i]) + " = ?";
        zemto::DB::SqlValue param;
        // An empty text clears its column to NULL, while columns past the end of the list stay
        // untouched: {"Ann", ""} sets NAME and clears MAILACCOUNT.
        if (!textOrNull(table, contact[i], values[i], param))
            return refuse(SQLITE_AUTH, kNoPasswordKey, nullptr);
        params.push_back(std::move(param));
    }
    // The id goes last because its mark is the last one in the text. An id that matches no row
    // changes nothing and still gives SQLITE_OK.
    params.emplace_back(id);
    return run("UPDATE " + quoted(table) + " SET " + assignments + " WHERE ID = ?", params, nullptr);
}

int myOperationDB::Update(const std::string& table, const std::string& id, const std::string& column,
                          const std::string& value, std::string& errText)
{
    const MailTable* known = findTable(table);
    if (!known || !known->hasId || !hasColumn(*known, column))
        return refuse(SQLITE_MISUSE, "not a column of a mail table", &errText);
    zemto::DB::SqlValue stored;
    // Unlike the positional Update, this keeps an empty value as an empty text and does not turn
    // it into NULL.
    if (!storedText(table, column, value, stored))
        return refuse(SQLITE_AUTH, kNoPasswordKey, &errText);
    // The id is bound as text; SQLite converts it for the comparison with the integer key, so "7"
    // finds row 7 and "abc" finds none.
    const int rc = run("UPDATE " + quoted(table) + " SET " + quoted(column) + " = ? WHERE " +
                           quoted(known->columns[0]) + " = ?",
                       {std::move(stored), id}, nullptr);
    if (rc != SQLITE_OK)
        appendError(errText, m_errMsg);
    return rc;
}

int myOperationDB::Updates(const std::string& table, int64_t id, const std::vector<std::string>& values)
{
    // Positions of the account row's columns among the values.
    constexpr size_t kReceiveTimer = 12;
    // Value i belongs to column i + 1, since the id is not among the values: 12 is RECVTIMER and
    // 15 is AccountActive in the order the account table is created with. Changing that order
    // means changing these numbers.
    constexpr size_t kAccountActive = 15;

    if (m_openFailed)
        return -1;
    const MailTable* known = findTable(table);
    if (!known || !known->hasId)
        return refuse(SQLITE_MISUSE, "no mail table with an ID", nullptr);
    // The columns are named by the table's rows, as they are stored.
    ResultSet first;
    // Column names come only with a row, as appendRow works, so an empty table ends here with -1.
    if (run("SELECT * FROM " + quoted(table) + " LIMIT 1", {}, &first) != SQLITE_OK || first.columns.empty())
        return -1;
    if (values.size() > first.columns.size() - 1)
        return refuse(SQLITE_RANGE, "more values than columns", nullptr);

    std::string assignments;
    SqlParams params;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& column = first.columns[i + 1];
        const std::string& value = values[i];
        // Tested ahead of the empty check, so this column is written whenever the list reaches it:
        // one exact text gives "false", and anything else, even an empty one, gives "true".
        if (i == kAccountActive) {
            params.emplace_back(std::string(value == "账号不活动" ? "false" : "true"));
        } else if (value.empty()) {
            // Empty means leave the column as it is, whereas the positional Update would set NULL.
            continue;
        } else if (i == kReceiveTimer) {
            int64_t number = 0;
            // "30" is read to its end and bound as the number 30. For "30s" parsing stops at the
            // s, before the end, so the whole text is bound instead.
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), number);
            // A text that is not a whole number is left to the column's affinity.
            if (parsed.ec == std::errc() && parsed.ptr == value.data() + value.size())
                params.emplace_back(number);
            else
                params.emplace_back(value);
        } else {
            zemto::DB::SqlValue stored;
            if (!storedText(table, column, value, stored))
                return refuse(SQLITE_AUTH, kNoPasswordKey, nullptr);
            params.push_back(std::move(stored));
        }
        // The comma depends on what was already added, not on i, because empty values are skipped:
        // {"", "", "Bob"} gives just "AliasName" = ?.
        assignments += (assignments.empty() ? "" : ",") + quoted(column) + " = ?";
    }
    if (assignments.empty())
        return refuse(SQLITE_ERROR, "nothing to set", nullptr);
    params.emplace_back(id);
    return run("UPDATE " + quoted(table) + " SET " + assignments + " WHERE " + quoted(first.columns[0]) + " = ?",
               params, nullptr);
}

int myOperationDB::Delete(const std::string& table, int64_t id, std::string& errText)
{
    return Delete(table, std::to_string(id), errText);
}

int myOperationDB::Delete(const std::string& table, const std::string& id, std::string& errText)
{
    const MailTable* known = findTable(table);
    if (!known || !known->hasId)
        return refuse(SQLITE_MISUSE, "no mail table with an ID", &errText);
    // The key's name is taken from the table list because its spelling differs between tables, ID
    // in some and id in others, and hasColumn compares exactly.
    return DeleteWhere(table, known->columns[0], id, errText);
}

int myOperationDB::DeleteWhere(const std::string& table, const std::string& column, const std::string& value,
                               std::string& errText)
{
    const MailTable* known = findTable(table);
    if (!known || !hasColumn(*known, column))
        return refuse(SQLITE_MISUSE, "not a column of a mail table", &errText);
    // Removes every row whose column equals the value; no match is still SQLITE_OK. NULL is never
    // equal to anything, so an empty value does not find rows where Insert stored NULL for an
    // empty text.
    const int rc = run("DELETE FROM " + quoted(table) + " WHERE " + quoted(column) + " = ?", {value}, nullptr);
    if (rc != SQLITE_OK)
        appendError(errText, m_errMsg);
    return rc;
}

bool myOperationDB::SelectContant(const std::string& table, const std::string& text,
                                  std::vector<std::string>& values, std::vector<std::string>& columns)
{
    const MailTable* known = findTable(table);
    if (!known || !hasColumn(*known, "MYGROUP")) {
        refuse(SQLITE_MISUSE, "not a contact table", nullptr);
        return false;
    }
    // The text may occur anywhere in a column, and % and _ inside it act as LIKE wildcards. An
    // empty text gives "%%", which matches any row where at least one of the three columns is not
    // NULL.
    const std::string pattern = "%" + text + "%";
    ResultSet rows;
    // ?1 stands in all three places, so one bound value serves them and the count in bindAll is 1.
    const int rc = run("SELECT ID,NAME,MAILACCOUNT,TIME FROM " + quoted(table) +
                           " WHERE NAME LIKE ?1 OR MAILACCOUNT LIKE ?1 OR MYGROUP LIKE ?1",
                       {pattern}, &rows);
    if (rc != SQLITE_OK)
        return false;
    values = std::move(rows.values);
    columns = std::move(rows.columns);
    return true;
}

int myOperationDB::runCallerText(const std::string& sql, const std::vector<std::string>* values, ResultSet* result)
{
    std::lock_guard<std::mutex> hold(g_dbLock);
    // Without a connection there is nowhere to set an authorizer; runLocked then only records that
    // the database is closed.
    if (!m_db)
        return runLocked(sql, asTexts(values), result);
    bool refused = false;
    // SQLite consults the authorizer while compiling, so it has to be in place before runLocked.
    // It is removed before the lock is released: it points at a local variable, and it would
    // otherwise refuse the password writes of Insert and Updates.
    sqlite3_set_authorizer(m_db, guardPassword, &refused);
    const int rc = runLocked(sql, asTexts(values), result);
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    // Statements ahead of the refused one in the same text may already have run, since each is
    // compiled only when its turn comes.
    if (refused)
        refuse(rc, "a statement text may not write the mail password nor create a trigger; the password is stored "
                   "enciphered by Insert, Update or Updates",
               nullptr);
    return rc;
}

int myOperationDB::execuSql(const std::string& sql, ResultSet* result, const std::vector<std::string>* values)
{
    if (result)
        result->clear();
    return runCallerText(sql, values, result);
}

// Differs from the std::string overload in two ways: rows are added to result without clearing it,
// and a failure is logged. A string literal selects this one. A null text counts as an empty one.
int myOperationDB::execuSql(const char* sql, ResultSet* result, const std::vector<std::string>* values)
{
    const int rc = runCallerText(sql ? sql : "", values, result);
    if (rc != SQLITE_OK)
        log("ERROR ", m_errMsg);
    return rc;
}

int myOperationDB::execuSql_AddSleep(const std::string& sql, ResultSet* result, const std::vector<std::string>* values)
{
    // execuSql takes g_dbLock per try, so the connection that keeps the
    // database busy can finish its own statements in between.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyDeadlineMs);
    int rc;
    // Each try starts the whole text again. execuSql clears result first, so rows from a
    // broken-off try are not doubled, but a text of several statements would repeat those that had
    // already succeeded.
    while ((rc = execuSql(sql, result, values)) == SQLITE_BUSY && !pastDeadline(deadline))
        pauseBeforeRetry();
    if (rc == SQLITE_BUSY)
        log("WARNING ", sql + " the database is busy!");
    return rc;
}

int myOperationDB::exeQuery(const std::string& sql, ResultSet& result, const std::vector<std::string>* values)
{
    // c_str() picks the overload that logs failures and keeps what result already holds, so a
    // caller reusing a ResultSet must clear it first.
    return execuSql(sql.c_str(), &result, values);
}

int myOperationDB::updateAccount(const std::string& sql, const std::vector<std::string>& values)
{
    // The text passes the same guard as other caller texts, so one that sets PASSWORD is refused;
    // Update or Updates must be used for that column.
    return execuSql(sql, nullptr, &values);
}
