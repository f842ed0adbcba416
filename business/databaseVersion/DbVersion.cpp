/*
 * Reads and stamps the schema version that SQLite keeps in each file's user_version, and migrates
 * older private and saved-login files. __UpdateDbVersion picks the work by terminal type: types 1
 * and 2 get the conversation migration, type 0 the password step and then the company rebuild.
 * These steps open their own connection and wrap their statements in a Transaction, so a failure
 * undoes the tables and the stamp together. The functions that take a connection open no
 * transaction and leave that to their caller.
 */
#include "databaseVersion/DbVersion.h"

#include "common/Globals.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/Schema.h"
#include "database/Transaction.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace zemto::business {

namespace {

// The old rows are dropped, not copied, and the stored version of each table goes back to 0 with
// them. DROP TABLE has no IF EXISTS, so both tables must exist before this runs or the script
// fails.
const char* const kCompanyRebuild =
    "DROP TABLE t_qv_company;"
    "CREATE TABLE IF NOT EXISTS t_qv_company(id BIGINT(20) PRIMARY KEY NOT NULL,user_id BIGINT(20) "
    "NOT NULL,tax_number VARCHAR(50) NOT NULL,review_status INT(2),company_name VARCHAR(50) NOT "
    "NULL,trade_type_id  INT(11),province_id INT(11),city_id INT(11),area_id INT(11),create_time "
    "DATATIME,data_version BIGINT(20));"
    "UPDATE t_options SET value = 0 WHERE key = 'qv_company_version';"
    "DROP TABLE t_qv_employee;"
    "CREATE TABLE IF NOT EXISTS t_qv_employee(id BIGINT(20) PRIMARY KEY NOT NULL,user_id "
    "BIGINT(20) NOT NULL,user_name VARCHAR(50),company_id BIGINT(20),department_id "
    "BIGINT(20),name VARCHAR(50),job  VARCHAR(50),mobile VARCHAR(50),email  "
    "VARCHAR(50),create_time DATATIME,data_version BIGINT(20));"
    "UPDATE t_options SET value = 0 WHERE key = 'qv_employee_version';";

// The rebuild, then the employee index that dropping the table took with it.
const std::string& companyRebuildScript()
{
    // The index statement comes from the schema without a semicolon, hence the one added here. It
    // has to follow the CREATE TABLE of the employee table.
    static const std::string script = std::string(kCompanyRebuild) + schema::employeeDepartmentIndex() + ";";
    return script;
}

// The version-3 tables hold (id, name, chat_type, user_id, nickname,
// is_deleted) and (conversation_id, user_id, nickname); a file made from the
// current schema and stamped 3 has the time columns already. The copies name
// their columns, so both shapes migrate, and every existing row gets the same
// time stamp.
std::string conversationScript(long long now)
{
    const std::string t = std::to_string(now);
    // Each table is renamed first, because CREATE TABLE IF NOT EXISTS would do nothing while the
    // old one still held the name. The rows are then copied and the old table is dropped. The
    // version stamp comes last and belongs to the caller's transaction, so a rollback also takes
    // back the 4.
    return "ALTER TABLE t_im_conversation RENAME TO t_im_conversation_old;"
           "create table if not exists t_im_conversation(id varchar(50) NOT NULL,name "
           "varchar(50),chat_type TINYINT(4),user_id bigint(20),nickname varchar(20),last_visit_time "
           "timestamp,is_deleted int(1),CONSTRAINT const_im_conver UNIQUE(id));"
           "INSERT INTO t_im_conversation(id, name, chat_type, user_id, nickname, is_deleted, "
           "last_visit_time)SELECT id, name, chat_type, user_id, nickname, is_deleted, "
           + t
           + " AS last_visit_time FROM t_im_conversation_old;"
             "DROP TABLE t_im_conversation_old;"
             "ALTER TABLE t_im_conversation_members RENAME TO t_im_conversation_members_old;"
             "create table if not exists t_im_conversation_members(conversation_id varchar(50) NOT "
             "NULL,user_id bigint(20),nickname varchar(50),join_time timestamp,CONSTRAINT "
             "const_im_conver_mem UNIQUE(conversation_id, user_id));"
             "INSERT INTO t_im_conversation_members(conversation_id, user_id, nickname, "
             "join_time)SELECT conversation_id, user_id, nickname,"
           + t
           + " AS join_time FROM t_im_conversation_members_old;"
             "DROP TABLE t_im_conversation_members_old;"
             "PRAGMA user_version = 4; ";
}

long long nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool isAppType(short terminalType)
{
    return terminalType == 1 || terminalType == 2;
}

// Type 3, for example, is neither an app nor a client type: no version is configured for it and
// prcessPwd stamps nothing.
bool isClientType(short terminalType)
{
    return terminalType == 0 || terminalType == 4;
}

// Callers run this before their Transaction goes out of scope, so the error text is read before
// the rollback statement is sent. The rollback itself follows when the caller returns.
void reportFailure(const char* step, const zemto::DB::CDataBase& db)
{
    std::cout << "\nERROR " << step << " failed and was rolled back: " << db.lastError() << std::flush;
}

// The configured version text for the terminal type and database kind, or
// false when that combination is never stamped.
bool configuredVersion(short terminalType, int which, std::string& text)
{
    if (which != 0 && which != 1)
        return false;
    zemto::Config current = configSnapshot();
    if (isAppType(terminalType)) {
        text = which == 1 ? current.appPriDatabaseVersionNo : current.appPubDatabaseVersionNo;
        return true;
    }
    if (!isClientType(terminalType))
        return false;
    // Only the two private version texts decide whether the configuration counts as loaded.
    if (current.clientPriDatabaseVersionNo.empty() || current.appPriDatabaseVersionNo.empty()) {
        // The login window creates the public database before the business
        // start-up has loaded the configuration.
        try {
            // A failed load does not stop the function. If the text is still empty afterwards,
            // parseSchemaVersion refuses it and the caller returns DatabaseError.
            loadConfig("./");
        } catch (const std::exception& e) {
            std::cout << "\nERROR the configuration could not be loaded: " << e.what() << std::flush;
        }
        current = configSnapshot();
    }
    text = which == 1 ? current.clientPriDatabaseVersionNo : current.clientPubDatabaseVersionNo;
    return true;
}

int setUserVersion(zemto::DB::CDataBase& db, int version)
{
    // The number is formatted here from an int, never copied from a text.
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    return MappingDatabaseReturnValue(db.execSql(sql.c_str()));
}

} // namespace

// Accepts decimal digits only: "4" gives 4, while "-1", "1.0" and an empty text are refused. Ten
// digits are enough for INT_MAX, 2147483647, and keep the sum far inside a long long, so the range
// test can wait until after the loop. On a refusal `version` is left untouched.
bool parseSchemaVersion(const std::string& text, int& version)
{
    if (text.empty() || text.size() > 10)
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT_MAX)
        return false;
    version = static_cast<int>(value);
    return true;
}

int UpdateDbVersion(zemto::DB::CDataBase& db, short terminalType, int which)
{
    std::string text;
    // A combination without a configured version is not an error; the file simply keeps its stamp.
    if (!configuredVersion(terminalType, which, text))
        return 0;
    int version = 0;
    if (!parseSchemaVersion(text, version)) {
        std::cout << "\nERROR the configured schema version \"" << text << "\" is not a number"
                  << std::flush;
        return DatabaseError;
    }
    return setUserVersion(db, version);
}

int __GetDatabaseVersion(zemto::DB::CDataBase& db, bool rollbackOnError)
{
    zemto::DB::RowList rows;
    if (db.execSql("PRAGMA user_version", rows) != 0) {
        // Meant for a caller that has begun a transaction on this connection and wants it ended on
        // failure.
        if (rollbackOnError)
            db.execSql("rollback");
        return DatabaseError;
    }
    if (rows.empty() || rows.front()->empty())
        return 0;
    const std::string& value = rows.front()->begin()->second;
    if (zemto::DB::isNull(value))
        return 0;
    const long long version = std::strtoll(value.c_str(), nullptr, 10);
    // A stored negative number is returned as 0, so callers can take a negative result as a failed
    // read.
    return version < 0 || version > INT_MAX ? 0 : static_cast<int>(version);
}

int __UpdateDbVersion(short terminalType)
{
    if (isAppType(terminalType))
        return ConversationAddTimeKey_01(terminalType);
    if (terminalType != 0)
        return 0;

    std::string text;
    // The result needs no check: for type 0 and the private database this returns true on every
    // path.
    configuredVersion(terminalType, 1, text);
    int configured = 0;
    if (!parseSchemaVersion(text, configured)) {
        std::cout << "\nERROR the configured private schema version \"" << text
                  << "\" is not a number" << std::flush;
        return DatabaseError;
    }
    // The test uses the configured version, not the one stored in the file. With "1" both steps
    // below run; with "2" neither does.
    if (configured > 1)
        return 0;
    // Both steps run; the first failure is what the caller sees.
    const int pwdStatus = prcessPwd(0, "1");
    // This must come second: prcessPwd stamps the private file with 1 and the rebuild then raises
    // it to 2. In the other order the file would end at 1.
    const int rebuildStatus = __PCCompanyTableAdd();
    return pwdStatus != 0 ? pwdStatus : rebuildStatus;
}

// Works on two files with a separate transaction for each, so a failure in the saved-login part
// does not take back the private stamp already committed. versionText applies to the private file;
// the saved-login file gets the fixed version 1.
int prcessPwd(short terminalType, const std::string& versionText)
{
    {
        zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
        // Declared after the connection and therefore destroyed before it, so a pending rollback
        // still has an open database.
        zemto::DB::Transaction transaction(db);
        if (transaction.beginResult() != 0) {
            reportFailure("stamping the private database", db);
            return DatabaseError;
        }
        if (isAppType(terminalType) || isClientType(terminalType)) {
            int version = 0;
            if (!parseSchemaVersion(versionText, version) || setUserVersion(db, version) != 0) {
                reportFailure("stamping the private database", db);
                return DatabaseError;
            }
        }
        if (transaction.commit() != 0) {
            reportFailure("stamping the private database", db);
            return DatabaseError;
        }
    }
    if (!isClientType(terminalType))
        return 0;

    zemto::DB::CDataBase db(g_passwordDatabasePath.c_str());
    zemto::DB::Transaction transaction(db);
    zemto::DB::RowList rows;
    if (transaction.beginResult() != 0 || db.execSql("PRAGMA user_version", rows) != 0) {
        reportFailure("reading the saved-login version", db);
        return DatabaseError;
    }
    if (rows.empty())
        return 0;
    const std::string& value = rows.front()->begin()->second;
    // A new or never stamped file reads as 0 and has its passwords cleared; one stamped 1 skips
    // the update.
    const long long version = zemto::DB::isNull(value) ? 0 : std::strtoll(value.c_str(), nullptr, 10);
    // Passwords remembered before the file was versioned are cleared once.
    if (version <= 0
        && db.execSql("UPDATE t_qv_login_infos SET password = '' WHERE is_auto_login = 1") != 0) {
        reportFailure("clearing remembered passwords", db);
        return DatabaseError;
    }
    // The clearing and the stamp are committed together. If either fails, both are undone and the
    // next run tries again.
    if (db.execSql("PRAGMA user_version = 1") != 0 || transaction.commit() != 0) {
        reportFailure("stamping the saved-login database", db);
        return DatabaseError;
    }
    return 0;
}

int __PCCompanyTableAdd()
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::Transaction transaction(db);
    // The chain stops at the first failure and leaves the transaction open for the destructor to
    // roll back. SQLite's DROP and CREATE are transactional, so the old tables and their rows come
    // back.
    if (transaction.beginResult() != 0 || db.execSql(companyRebuildScript().c_str()) != 0
        || setUserVersion(db, 2) != 0 || transaction.commit() != 0) {
        reportFailure("rebuilding the company and employee tables", db);
        return DatabaseError;
    }
    return 0;
}

int ConversationAddTimeKey_01(short terminalType)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    const int version = __GetDatabaseVersion(db, true);
    if (version < 0)
        return version;
    // Only a file at version 3 is migrated. The script stamps 4, so a second call ends here.
    if (!isAppType(terminalType) || version != 3)
        return 0;

    const std::string script = conversationScript(nowMillis());
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0 || db.execSql(script.c_str()) != 0
        || transaction.commit() != 0) {
        reportFailure("adding the conversation time columns", db);
        return DatabaseError;
    }
    return 0;
}

// Runs the same rebuild as __PCCompanyTableAdd but does not stamp a version. The caller should
// have begun a transaction, since otherwise SQLite commits each statement of the script on its
// own.
int __CompanyTable_01(zemto::DB::CDataBase& db, bool rollbackOnError)
{
    if (db.execSql(companyRebuildScript().c_str()) == 0)
        return 0;
    if (rollbackOnError)
        db.execSql("rollback");
    return DatabaseError;
}

// Does not look at the current version, so the caller decides whether the file needs this. Run on
// a migrated file, it would overwrite every last_visit_time and join_time with the present moment.
int __ConversationDatabaseProcess(zemto::DB::CDataBase& db, bool rollbackOnError)
{
    const std::string script = conversationScript(nowMillis());
    if (db.execSql(script.c_str()) == 0)
        return 0;
    // With rollbackOnError false the caller's transaction is left for the caller to end.
    if (rollbackOnError)
        db.execSql("rollback");
    return DatabaseError;
}

} // namespace zemto::business
