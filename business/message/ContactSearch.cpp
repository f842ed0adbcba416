/*
 * Answers a front end's small queries by reading the private database. The contact search runs in
 * layers: SearchContextsAndMsg_01 opens the connection, attaches the public database and holds the
 * transaction, while SearchEmployeeJson_01 queries and builds the JSON. The mail test and the
 * unread total need only the private database and open a connection without attaching anything.
 */
#include "message/ContactSearch.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"
#include "database/TextHelpers.h"
#include "database/Transaction.h"

#include <limits>

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;

// The hyphen appears only between two non-empty parts: "Sales" and "Clerk" give "Sales-Clerk",
// "Sales" alone stays "Sales", and two empty texts give an empty one.
std::string departmentList(const std::string& department, const std::string& job)
{
    if (department.empty())
        return job;
    if (job.empty())
        return department;
    return department + "-" + job;
}

} // namespace

int SearchEmployeeJson_01(CDataBase& db, const std::string& keyword, Json::Value& result, bool rollback)
{
    // The keyword is bound, never part of the SQL; as a LIKE pattern its
    // "%" and "_" still match any text and any one character.
    const std::string pattern = "%" + keyword + "%";
    RowList rows;
    // The left joins keep employees who have no department or picture. An empty keyword makes the
    // pattern "%%", which lists every employee the user id test lets through; that test also drops
    // rows whose user_id is NULL. The four bound patterns must match the four question marks.
    const int rc = db.execSql(
        "SELECT e.id AS id, e.user_id AS user_id, e.name AS name, e.job AS job,"
        " d.name AS department_name, h.head_image AS head_image"
        " FROM t_qv_employee e"
        " LEFT JOIN t_qv_department d ON d.id = e.department_id"
        " LEFT JOIN publicDb.t_head_image h ON h.id = e.user_id"
        " WHERE e.user_id <> -1"
        " AND (e.name LIKE ? OR e.user_name LIKE ? OR e.mobile LIKE ? OR e.user_id LIKE ?)",
        rows, {pattern, pattern, pattern, pattern});
    if (rc != 0) {
        // Only for callers that began a transaction by hand; SearchContextsAndMsg_01 passes false
        // because its Transaction object rolls back itself.
        if (rollback)
            db.execSql("rollback");
        return DatabaseError;
    }

    // Starts as null and becomes an array with the first append, so no match yields
    // {"employee":null}, not an empty list.
    Json::Value employees(Json::nullValue);
    for (const auto& row : rows) {
        Json::Value employee(Json::objectValue);
        employee["id"] = columnText(*row, "id");
        employee["user_id"] = columnText(*row, "user_id");
        employee["name"] = columnText(*row, "name");
        employee["departmentlists"] = departmentList(columnText(*row, "department_name"), columnText(*row, "job"));
        employee["head_image"] = columnText(*row, "head_image");
        employees.append(employee);
    }
    result["employee"] = employees;
    return 0;
}

int SearchContextsAndMsgJson_01(CDataBase& db, const std::string& keyword, int kind, Json::Value& result,
                                bool rollback)
{
    // Other kinds succeed without touching `result`, so no "employee" key is added.
    if (kind != 0)
        return 0;
    return SearchEmployeeJson_01(db, keyword, result, rollback);
}

int SearchContextsAndMsg_01(const std::string& keyword, int kind, std::string& result)
{
    // Declared before the transaction, so it is destroyed after it and a rollback on early return
    // still has its connection.
    CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    // One read transaction, so the employees and their pictures come from
    // one state of the store; it rolls back on every early return.
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0)
        return DatabaseError;
    // Tested only after attaching and beginning, so an unreadable store gives -200 for these kinds
    // as well.
    if (kind != 0) {
        transaction.commit();
        result.clear();
        return 0;
    }
    Json::Value found(Json::objectValue);
    if (SearchEmployeeJson_01(db, keyword, found, false) != 0)
        return DatabaseError;
    transaction.commit();
    result = JsonValueToString(found);
    return 0;
}

bool IsCompanyMail(const std::string& userId, const std::string& email)
{
    std::string address = email;
    String2Lower(address);
    CDataBase db(g_privateDatabasePath.c_str());
    RowList rows;
    // The whole address must match, not a part of it. The column is lowered in SQL because the
    // stored spelling may be mixed.
    if (db.execSql("SELECT id FROM t_qv_employee WHERE user_id = ? AND lower(email) = ?", rows, {userId, address})
        != 0)
        return false;
    return !rows.empty();
}

int GetAllMessageUnreadNum(CDataBase& db, int& count)
{
    RowList rows;
    // count(*) gives one row even for an empty table, so no row at all is treated as a failure.
    if (db.execSql("SELECT count(*) AS unread FROM t_im_message WHERE read_status = 0 AND msg_type <> 3", rows) != 0
        || rows.empty())
        return DatabaseError;
    const int64_t unread = columnCount(*rows.front(), "unread");
    // Clamped because the count is 64-bit: with a 32-bit int, 3000000000 is reported as 2147483647
    // instead of wrapping.
    count = unread > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(unread);
    return 0;
}

int GetAllMessageUnreadNum_01(int& count)
{
    CDataBase db(g_privateDatabasePath.c_str());
    return GetAllMessageUnreadNum(db, count);
}

} // namespace zemto::business
