/*
 * Answers questions about companies, departments, employees and managers by running SQL with bound
 * values and turning the rows into JSON. Functions without a connection parameter open the private
 * database themselves and write text to the caller's string; those that take a connection fill a
 * value or row list, so several can share one connection for one answer. Nested answers run
 * further statements for each row of an outer result. Some functions map a failure to
 * DatabaseError, others pass on the raw result code or let only the text show it.
 */
#include "database/OrgQueries.h"

#include "database/CreateDB.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"

namespace zemto::business {

namespace {

// The companies of the user's employee rows; GetDepartmentInfos_01 adds
// the department of each row.
const char* const kUserCompaniesSql =
    "SELECT t1.company_id AS company_id, t2.company_name AS company_name"
    " FROM (SELECT company_id, department_id FROM t_qv_employee WHERE user_id = ?) AS t1"
    " LEFT JOIN (SELECT company_name, id FROM t_qv_company) AS t2 ON t1.company_id = t2.id";

// The left join keeps an employee row whose company is not in the mirror; its company_name is then
// NULL and constructJsonValue leaves that member out.
const char* const kUserDepartmentsSql =
    "SELECT t1.company_id AS company_id, t2.company_name AS company_name,"
    " t1.department_id AS department_id"
    " FROM (SELECT company_id, department_id FROM t_qv_employee WHERE user_id = ?) AS t1"
    " LEFT JOIN (SELECT company_name, id FROM t_qv_company) AS t2 ON t1.company_id = t2.id";

// The rows and joins of the department list; the name of a top-level
// department's parent is its company's name.
#define DEPARTMENT_LIST_SELECT                                                                  \
    "SELECT t1.id AS id, t1.name AS name, t1.parent_id AS parent_id,"                           \
    " CASE WHEN t1.parent_id = -1 THEN t3.company_name ELSE t2.name END AS parent_department_name" \
    " FROM t_qv_department AS t1"                                                               \
    " LEFT JOIN t_qv_department AS t2 ON t1.parent_id = t2.id"                                  \
    " LEFT JOIN t_qv_company AS t3 ON t1.company_id = t3.id"                                    \
    " WHERE t1.company_id = ?1"

const char* const kAllDepartmentsSql = DEPARTMENT_LIST_SELECT;

// Leaves out the descendants of department ?2. UNION drops repeated rows,
// so the walk ends also when the mirror's tree holds a cycle.
const char* const kDepartmentsOutsideSql =
    "WITH RECURSIVE up(id, parent_id, name) AS ("
    " SELECT id, parent_id, name FROM t_qv_department WHERE company_id = ?1 AND parent_id = ?2"
    " UNION"
    " SELECT d.id, d.parent_id, d.name FROM t_qv_department AS d JOIN up ON d.parent_id = up.id) "
    DEPARTMENT_LIST_SELECT " AND t1.id NOT IN (SELECT id FROM up)";

#undef DEPARTMENT_LIST_SELECT

// Callers pass the query call as the first argument and the value it fills as the second. The
// value is taken by reference, so it is read only after the query has run, whatever order the
// arguments are evaluated in. On failure out keeps its earlier text.
int serialiseOnSuccess(int status, const Json::Value& value, std::string& out)
{
    if (status == 0)
        out = JsonValueToString(value);
    return status;
}

// The department name and the job as one line: "name-job", or whichever of
// the two is there.
std::string departmentAndJob(const std::string& department, const std::string& job)
{
    // "Sales" and "Lead" give "Sales-Lead"; the dash appears only when both are there, and two
    // empty texts give "".
    if (!department.empty() && !job.empty())
        return department + "-" + job;
    if (!department.empty())
        return department;
    return job;
}

} // namespace

int GetCompanyAuthority_01(const std::string& userId, int& ownsCompany, int& isEmployee,
                           std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::RowList rows;
    if (db.execSql("SELECT id FROM t_qv_company WHERE user_id = ?", rows, {userId}) != 0)
        return DatabaseError;
    ownsCompany = rows.empty() ? 0 : 1;

    if (db.execSql("SELECT id FROM t_qv_employee WHERE user_id = ?", rows, {userId}) != 0)
        return DatabaseError;
    isEmployee = rows.empty() ? 0 : 1;

    // lower() is SQLite's own: only the ASCII letters change.
    if (db.execSql("SELECT lower(email) AS email FROM t_qv_employee WHERE user_id = ?", rows,
                   {userId}) != 0)
        return DatabaseError;
    // One element per employee row, so an address used in two companies appears twice. Without
    // employee rows the value stays null and out becomes "".
    Json::Value emails;
    constructJsonArrayValueHasNull(rows, emails);
    out = JsonValueToString(emails);
    return 0;
}

int GetCompanyDomains(zemto::DB::CDataBase& db, const std::string& companyId, Json::Value& target)
{
    zemto::DB::RowList rows;
    if (db.execSql("SELECT id, company_domain FROM t_qv_company_domain WHERE company_id = ?", rows,
                   {companyId}) != 0)
        return DatabaseError;
    constructJsonArrayValueHasNull(rows, target);
    return 0;
}

int GetCompanyDomains_01(const std::string& companyId, std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    Json::Value domains;
    return serialiseOnSuccess(GetCompanyDomains(db, companyId, domains), domains, out);
}

int GetCompanyManager(zemto::DB::CDataBase& db, const std::string& companyId, Json::Value& target)
{
    // NULL user names sort lowest, so managers without an employee row come last.
    static const char* const sql =
        "SELECT t1.id AS id, t1.manager_employee_id AS employee_id, t2.name AS name, t2.job AS job,"
        " t3.head_image AS head_image, t4.name AS department_name"
        " FROM t_qv_company_manager AS t1"
        " LEFT JOIN t_qv_employee AS t2 ON t1.manager_employee_id = t2.id"
        " LEFT JOIN publicDb.t_head_image AS t3 ON t2.user_id = t3.id"
        " LEFT JOIN t_qv_department AS t4 ON t2.department_id = t4.id"
        " WHERE t1.company_id = ? ORDER BY t2.user_name DESC";
    zemto::DB::RowList rows;
    if (db.execSql(sql, rows, {companyId}) != 0)
        return DatabaseError;
    for (const auto& row : rows) {
        Json::Value manager;
        // columnText gives "" for NULL, so each manager has all five members, even one without an
        // employee row or head image.
        manager["id"] = columnText(*row, "id");
        manager["employee_id"] = columnText(*row, "employee_id");
        manager["name"] = columnText(*row, "name");
        manager["departmentlists"] =
            departmentAndJob(columnText(*row, "department_name"), columnText(*row, "job"));
        manager["head_image"] = columnText(*row, "head_image");
        target.append(manager);
    }
    return 0;
}

int GetCompanyManager_01(const std::string& companyId, std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    // The manager statement names publicDb.t_head_image, so the attach must succeed before SQLite
    // can prepare it.
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    Json::Value managers;
    return serialiseOnSuccess(GetCompanyManager(db, companyId, managers), managers, out);
}

// The department asked for stays in the list; only what lies below it goes. With 5 above 6 and 6
// above 7, asking for "5" collects 6, then 7, and lists 5 with the departments outside its branch.
// "5" takes that path because the byte '5' is higher than '-'.
int GetDepartmentsList(zemto::DB::CDataBase& db, const std::string& companyId,
                       const std::string& departmentId, Json::Value& target)
{
    zemto::DB::RowList rows;
    // Every non-negative decimal id sorts after "-1"; "-1" itself, the empty
    // text and anything before it select the whole company.
    const int rc = departmentId.compare("-1") > 0
                       ? db.execSql(kDepartmentsOutsideSql, rows, {companyId, departmentId})
                       : db.execSql(kAllDepartmentsSql, rows, {companyId});
    if (rc != 0)
        return DatabaseError;
    constructJsonArrayValueHasNull(rows, target);
    return 0;
}

int GetDepartmentsList_01(const std::string& companyId, const std::string& departmentId,
                          std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    Json::Value departments;
    return serialiseOnSuccess(GetDepartmentsList(db, companyId, departmentId, departments),
                              departments, out);
}

void GetOrganizationalStructure_01(zemto::DB::CDataBase& db, const std::string& companyId,
                                   Json::Value& target)
{
    zemto::DB::RowList rows;
    // Ascending parent_id puts the top level, whose parent is -1, ahead of departments with a
    // positive parent. It does not promise parents before children: a child of 3 precedes
    // department 3 itself when that one lies under 10.
    if (db.execSql("SELECT id, name, parent_id FROM t_qv_department WHERE company_id = ?"
                   " ORDER BY parent_id ASC",
                   rows, {companyId}) != 0)
        return;
    // Reached also without rows; the member is then null, which tells a company without
    // departments from a failed query.
    _constructJson(rows, target, "departments");
}

int GetCompanyAndDepartmentsInfo_01(std::string& out, const std::string& companyId)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    Json::Value structure;
    GetOrganizationalStructure_01(db, companyId, structure);
    out = JsonValueToString(structure);
    RemoveSpecialChar(out);
    return 0;
}

int GetOrganizationalStructures_01(std::string& out, const std::string& userId)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::RowList rows;
    const int rc = db.execSql(kUserCompaniesSql, rows, {userId});
    Json::Value companies;
    if (rc == 0) {
        for (const auto& row : rows) {
            Json::Value company;
            // Wrapping the row in a list meets the one-row condition of constructJsonValue. The
            // departments then join the same object; if their query fails, the company is still
            // listed without them and rc does not change.
            constructJsonValue({row}, company);
            GetOrganizationalStructure_01(db, columnText(*row, "company_id"), company);
            companies.append(company);
        }
    }
    out = JsonValueToString(companies);
    RemoveSpecialChar(out);
    return rc;
}

// Each outer row becomes a company object that is also handed on as the target, so child
// departments and employees land beside the company's own members. The statement must name its
// columns company_id and department_id, because they are looked up by those names and a missing
// one reads as "".
int GetDepartmentInfoJson_01(const char* sql, const zemto::DB::SqlParams& params, std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::RowList rows;
    const int rc = db.execSql(sql, rows, params);
    if (rc != 0)
        return rc;
    Json::Value companies;
    for (const auto& row : rows) {
        Json::Value company;
        constructJsonValue({row}, company);
        // A NULL id selects nothing; the status does not matter here.
        GetDepartmentAndEmployees_01(db, company, columnText(*row, "company_id"),
                                     columnText(*row, "department_id"));
        companies.append(company);
    }
    out = JsonValueToString(companies);
    RemoveSpecialChar(out);
    return 0;
}

int GetDepartmentInfos_01(std::string& out, const std::string& userId)
{
    return GetDepartmentInfoJson_01(kUserDepartmentsSql, {userId}, out);
}

// Collects the child departments, counts the employees of each with one statement per child, then
// adds the department's own employees. A failed child or count query leaves target untouched; a
// failed employee query comes after "departments" was set, so that member stays.
int GetDepartmentAndEmployees_01(zemto::DB::CDataBase& db, Json::Value& target,
                                 const std::string& companyId, const std::string& departmentId)
{
    // An empty department id matches no row: the top level is asked for with "-1".
    zemto::DB::RowList rows;
    int rc = db.execSql("SELECT id, name FROM t_qv_department WHERE company_id = ? AND parent_id = ?",
                        rows, {companyId, departmentId});
    if (rc != 0)
        return rc;
    Json::Value departments;
    constructJsonArrayValue(rows, departments);

    // Only each child's own employees are counted, not those further down.
    for (Json::Value& department : departments) {
        // A row whose columns are all NULL became a null element; its id reads as "", and setting
        // employee_count below makes it an object.
        const std::string id = department.isObject() ? department.get("id", "").asString() : "";
        rc = db.execSql("SELECT count(*) AS count FROM t_qv_employee"
                        " WHERE company_id = ? AND department_id = ?",
                        rows, {companyId, id});
        if (rc != 0)
            return rc;
        department["employee_count"] = rows.empty() ? "0" : columnText(*rows.front(), "count");
    }
    target["departments"] = departments;

    zemto::DB::RowList employees;
    rc = GetEmployees_01(db, companyId, departmentId, employees);
    if (rc != 0)
        return rc;
    // Indexing the target creates the member, so without this check "employees" would appear as
    // null when there are none.
    if (!employees.empty())
        constructJsonArrayValue(employees, target["employees"]);
    return 0;
}

// The status is dropped, so the text alone carries the result: {"departments":null} when the
// queries succeed without rows, and "" when the child or a count query fails, as the value is then
// still null.
int GetChildDepartmentAndEmployees_01(const std::string& companyId, const std::string& departmentId,
                                      std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    Json::Value answer;
    GetDepartmentAndEmployees_01(db, answer, companyId, departmentId);
    out = JsonValueToString(answer);
    return 0;
}

// Lists the children without head-counts. Rows are appended, so a target that already holds an
// array grows.
int GetDirectlyDepartmentsJson_01(zemto::DB::CDataBase& db, Json::Value& target,
                                  const std::string& companyId, const std::string& parentId)
{
    zemto::DB::RowList rows;
    if (db.execSql("SELECT id, name FROM t_qv_department WHERE company_id = ? AND parent_id = ?",
                   rows, {companyId, parentId}) != 0)
        return DatabaseError;
    constructJsonArrayValue(rows, target);
    return 0;
}

// Hands back rows rather than JSON, which lets the caller test for an empty result before it
// creates a member.
int GetEmployees_01(zemto::DB::CDataBase& db, const std::string& companyId,
                    const std::string& departmentId, zemto::DB::RowList& rows)
{
    return db.execSql("SELECT id, name FROM t_qv_employee WHERE company_id = ? AND department_id = ?",
                      rows, {companyId, departmentId});
}

} // namespace zemto::business
