#include "database/DeptDrillDown.h"

#include "database/CreateDB.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"

#include <set>

namespace zemto::business {

namespace {

const char* const kTopLevel = "-1";

// Departments directly below ?2, each with whether any department of the
// company has it as parent. The test for children is one probe of the
// parent index per listed department, not a count over the whole company.
const char* const kChildDepartmentsSql =
    "SELECT t1.id AS id, t1.name AS name, t1.parent_id AS parent_id,"
    " CASE WHEN EXISTS (SELECT 1 FROM t_qv_department AS t2"
    " WHERE t2.parent_id = t1.id AND t2.company_id = ?1) THEN 1 ELSE 0 END AS has_child"
    " FROM t_qv_department AS t1"
    " WHERE t1.parent_id = ?2 AND t1.company_id = ?1";

// One department of the company; ?3 = 1 shows its name, else "...".
const char* const kDepartmentInfoSql =
    "SELECT t1.id AS id, CASE WHEN ?3 = 1 THEN t1.name ELSE '...' END AS name,"
    " t1.parent_id AS parent_id, CASE WHEN t2.count > 0 THEN 1 ELSE 0 END AS has_child"
    " FROM t_qv_department AS t1"
    " LEFT JOIN (SELECT count(*) AS count, parent_id FROM t_qv_department"
    " WHERE parent_id = ?2 AND company_id = ?1) AS t2 ON t2.parent_id = t1.id"
    " WHERE t1.id = ?2 AND t1.company_id = ?1";

// The department's own employees plus those of every department below it.
// UNION drops ids already in `down`, so the walk ends on a cyclic tree too;
// its ids are therefore distinct, and joining them to the employees counts
// each employee once, as a membership test would, but through one probe of
// the employee index per department instead of a pass over the company.
const char* const kEmployeeCountSql =
    "WITH RECURSIVE down(id) AS ("
    " SELECT id FROM t_qv_department WHERE company_id = ?1 AND parent_id = ?2"
    " UNION"
    " SELECT d.id FROM t_qv_department AS d JOIN down ON d.parent_id = down.id) "
    "SELECT (SELECT count(*) FROM t_qv_employee WHERE department_id = ?2 AND company_id = ?1)"
    " AS cur_count,"
    " (SELECT count(*) FROM down JOIN t_qv_employee AS e"
    " ON e.company_id = ?1 AND e.department_id = down.id) AS employee_count";

Json::Value emptyArray()
{
    return Json::Value(Json::arrayValue);
}

// The list itself, or [] for a list without items.
Json::Value listOrEmpty(const Json::Value& list)
{
    return list.isNull() ? emptyArray() : list;
}

// Replaces "child_departments" of `item` with the items of its children
// (null when it has none). 0, or -200.
int openDepartment(zemto::DB::CDataBase& db, const std::string& companyId,
                   const std::string& employeeId, Json::Value& item)
{
    Json::Value children;
    if (GetDirectlyDepartment(db, companyId, item["id"].asString(), employeeId, children) != 0)
        return DatabaseError;
    item["child_departments"] = children;
    return 0;
}

} // namespace

int64_t GetDepartmentEmployeeNum(zemto::DB::CDataBase& db, const std::string& companyId,
                                 const std::string& departmentId)
{
    zemto::DB::RowList rows;
    if (db.execSql(kEmployeeCountSql, rows, {companyId, departmentId}) != 0 || rows.empty())
        return 0;
    return columnCount(*rows.front(), "employee_count") + columnCount(*rows.front(), "cur_count");
}

bool EmployeeIsInDepartment(zemto::DB::CDataBase& db, const std::string& companyId,
                            const std::string& departmentId, const std::string& employeeId)
{
    zemto::DB::RowList rows;
    return db.execSql("SELECT id FROM t_qv_employee"
                      " WHERE company_id = ? AND department_id = ? AND id = ?",
                      rows, {companyId, departmentId, employeeId}) == 0 &&
           !rows.empty();
}

int IsInDepartmentRecursive(zemto::DB::CDataBase& db, const std::string& /*companyId*/,
                            const std::string& departmentId, const std::string& targetId)
{
    // Each department is looked up once: meeting one again means a cycle.
    std::set<std::string> visited;
    std::string current = departmentId;
    zemto::DB::RowList rows;
    for (;;) {
        if (!visited.insert(current).second)
            return kBrokenDepartmentTree;
        if (db.execSql("SELECT parent_id FROM t_qv_department WHERE id = ?", rows, {current}) != 0)
            return DatabaseError;
        if (rows.empty())
            return visited.size() == 1 ? 0 : kBrokenDepartmentTree;
        const std::string parent = columnText(*rows.front(), "parent_id");
        if (parent.empty())
            return 0;
        if (parent == targetId)
            return 2;
        if (parent == kTopLevel)
            return 0;
        current = parent;
    }
}

int EmployeeIsInDepartmentRecursive(zemto::DB::CDataBase& db, const std::string& companyId,
                                    const std::string& departmentId, const std::string& employeeId)
{
    zemto::DB::RowList rows;
    if (db.execSql("SELECT department_id FROM t_qv_employee WHERE id = ?", rows, {employeeId}) != 0)
        return DatabaseError;
    if (rows.empty())
        return 0;
    const std::string own = columnText(*rows.front(), "department_id");
    if (own == departmentId)
        return 1;
    if (own.empty() || own == kTopLevel)
        return 0;
    return IsInDepartmentRecursive(db, companyId, own, departmentId);
}

int GetDirectlyDepartment(zemto::DB::CDataBase& db, const std::string& companyId,
                          const std::string& parentId, const std::string& employeeId,
                          Json::Value& target)
{
    zemto::DB::RowList rows;
    if (db.execSql(kChildDepartmentsSql, rows, {companyId, parentId}) != 0)
        return DatabaseError;
    for (const auto& row : rows) {
        const std::string id = columnText(*row, "id");
        const std::string hasChild = columnText(*row, "has_child");
        const int membership = EmployeeIsInDepartmentRecursive(db, companyId, id, employeeId);

        Json::Value item;
        item["id"] = id;
        item["name"] = columnText(*row, "name");
        item["has_child"] = hasChild.empty() ? "0" : hasChild;
        item["employee_count"] = Json::Int64(GetDepartmentEmployeeNum(db, companyId, id));
        item["belong_current"] = membership < 0 ? 0 : membership;
        item["child_departments"] = emptyArray();
        target.append(item);
    }
    return 0;
}

int GetDepartmentInfo(zemto::DB::CDataBase& db, const std::string& companyId,
                      const std::string& departmentId, std::string& parentId, int showName,
                      Json::Value& target)
{
    zemto::DB::RowList rows;
    if (db.execSql(kDepartmentInfoSql, rows, {companyId, departmentId, int64_t{showName}}) != 0)
        return DatabaseError;
    if (rows.empty())
        return 0;
    const zemto::DB::RowMap& row = *rows.front();
    parentId = columnText(row, "parent_id");
    target["id"] = columnText(row, "id");
    target["name"] = columnText(row, "name");
    target["has_child"] = columnText(row, "has_child");
    target["employee_count"] =
        showName == 0 ? Json::Int64(GetDepartmentEmployeeNum(db, companyId, target["id"].asString()))
                      : Json::Int64(0);
    return 0;
}

int GetParentDepartmentInfo(zemto::DB::CDataBase& db, const std::string& companyId,
                            const std::string& departmentId, const std::string& employeeId,
                            int showName, Json::Value& target)
{
    std::set<std::string> visited;
    std::string current = departmentId;
    while (current != kTopLevel) {
        if (!visited.insert(current).second)
            return kBrokenDepartmentTree;
        std::string parent;
        Json::Value item;
        const int status = GetDepartmentInfo(db, companyId, current, parent, showName, item);
        if (status != 0)
            return status;
        // No row, or a row without a parent: the path cannot reach the top.
        if (parent.empty())
            return kBrokenDepartmentTree;
        item["child_departments"] = emptyArray();
        item["belong_current"] = EmployeeIsInDepartment(db, companyId, current, employeeId) ? 1 : 0;
        target.append(item);
        current = parent;
    }
    return 0;
}

int GetOrganizaDepartmentsJson(zemto::DB::CDataBase& db, const std::string& companyId,
                               const std::string& departmentId, const std::string& employeeId,
                               Json::Value& target)
{
    if (departmentId == kTopLevel) {
        Json::Value list;
        if (GetDirectlyDepartment(db, companyId, kTopLevel, employeeId, list) != 0)
            return DatabaseError;
        if (!list.empty() && openDepartment(db, companyId, employeeId, list[0]) != 0)
            return DatabaseError;
        target["departments"] = listOrEmpty(list);
        return 0;
    }

    Json::Value focus;
    std::string parentId;
    if (GetDepartmentInfo(db, companyId, departmentId, parentId, 1, focus) != 0)
        return DatabaseError;

    if (parentId == kTopLevel) {
        Json::Value list;
        if (GetDirectlyDepartment(db, companyId, kTopLevel, employeeId, list) != 0)
            return DatabaseError;
        for (Json::Value& item : list) {
            if (item["id"].asString() == departmentId) {
                if (openDepartment(db, companyId, employeeId, item) != 0)
                    return DatabaseError;
                break;
            }
        }
        target["departments"] = listOrEmpty(list);
        return 0;
    }

    // A deeper department, or one that is not there (its path then fails).
    Json::Value children;
    if (GetDirectlyDepartment(db, companyId, departmentId, employeeId, children) != 0)
        return DatabaseError;
    focus["child_departments"] = children;
    focus["belong_current"] = EmployeeIsInDepartment(db, companyId, departmentId, employeeId) ? 1 : 0;
    focus["employee_count"] = Json::Int64(GetDepartmentEmployeeNum(db, companyId, departmentId));

    Json::Value path(Json::arrayValue);
    path.append(focus);
    const int status = GetParentDepartmentInfo(db, companyId, parentId, employeeId, 0, path);
    if (status != 0)
        return status;
    target["departments"] = path;
    return 0;
}

int GetOrganizaDepartments_01(const std::string& companyId, const std::string& departmentId,
                              const std::string& employeeId, std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    Json::Value answer;
    const int status = GetOrganizaDepartmentsJson(db, companyId, departmentId, employeeId, answer);
    if (status == 0)
        out = JsonValueToString(answer);
    return status;
}

int GetDirectlyDepartments_01(const std::string& companyId, const std::string& parentId,
                              const std::string& employeeId, std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    Json::Value items;
    const int status = GetDirectlyDepartment(db, companyId, parentId, employeeId, items);
    if (status == 0)
        out = JsonValueToString(items);
    return status;
}

} // namespace zemto::business
