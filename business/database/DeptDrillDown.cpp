#include "database/DeptDrillDown.h"

#include "database/CreateDB.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// The employee's place in the tree, read once for a whole list: their own
// department and every department above it. Each listed department's
// membership is then a lookup, not a walk up the tree of its own; the answers
// are those of EmployeeIsInDepartmentRecursive, with its failures read as 0.
class Membership {
public:
    Membership(zemto::DB::CDataBase& db, const std::string& employeeId)
    {
        zemto::DB::RowList rows;
        if (db.execSql("SELECT department_id FROM t_qv_employee WHERE id = ?", rows, {employeeId}) != 0 ||
            rows.empty())
            return;
        known_ = true;
        own_ = columnText(*rows.front(), "department_id");
        if (own_.empty() || own_ == kTopLevel)
            return;
        // The walk of IsInDepartmentRecursive without a target: every parent
        // it passes before the top level, a NULL parent, a missing row, a
        // failed statement or a cycle ends it.
        std::set<std::string> visited;
        std::string current = own_;
        while (visited.insert(current).second) {
            if (db.execSql("SELECT parent_id FROM t_qv_department WHERE id = ?", rows, {current}) != 0 ||
                rows.empty())
                return;
            const std::string parent = columnText(*rows.front(), "parent_id");
            if (parent.empty())
                return;
            above_.insert(parent);
            if (parent == kTopLevel)
                return;
            current = parent;
        }
    }

    // 1 for the employee's own department, 2 for one above it, else 0.
    int of(const std::string& departmentId) const
    {
        if (!known_)
            return 0;
        if (own_ == departmentId)
            return 1;
        return above_.count(departmentId) != 0 ? 2 : 0;
    }

private:
    bool known_ = false;
    std::string own_;
    std::set<std::string> above_;
};

// Head-counts of the top-level departments and of one level below them, from
// one read of the company: its employees per department and every
// department's parent, summed in memory. Asked of SQL one department at a
// time, those subtrees together read the whole company more than once.
// The answers are GetDepartmentEmployeeNum's: the first step down stays in
// the company, later steps follow any parent link, a department met again is
// not counted again (the department itself may be, once, as SQL counts it),
// and only the company's employees count.
class HeadCounts {
public:
    HeadCounts(zemto::DB::CDataBase& db, const std::string& companyId)
    {
        ok_ = db.execSql("SELECT department_id, count(*) FROM t_qv_employee"
                         " WHERE company_id = ?1 AND department_id IS NOT NULL GROUP BY department_id",
                         {companyId},
                         [this](const zemto::DB::RowView& row) {
                             employees_[std::string(row.text(0))] =
                                 std::strtoll(std::string(row.text(1)).c_str(), nullptr, 10);
                         }) == 0 &&
              db.execSql("SELECT id, parent_id, company_id = ?1 FROM t_qv_department"
                         " WHERE parent_id IS NOT NULL",
                         {companyId},
                         [this](const zemto::DB::RowView& row) {
                             Child child{std::string(row.text(0)), row.text(2) == "1"};
                             children_[std::string(row.text(1))].push_back(std::move(child));
                         }) == 0;
    }

    // The department's head-count, or nothing when the reads failed.
    std::optional<int64_t> of(const std::string& departmentId) const
    {
        if (!ok_)
            return std::nullopt;
        int64_t total = employeesOf(departmentId);
        std::unordered_set<std::string> seen;
        std::vector<const std::string*> pending;
        if (const auto found = children_.find(departmentId); found != children_.end())
            for (const Child& child : found->second)
                if (child.inCompany && seen.insert(child.id).second)
                    pending.push_back(&child.id);
        while (!pending.empty()) {
            const std::string& id = *pending.back();
            pending.pop_back();
            total += employeesOf(id);
            if (const auto found = children_.find(id); found != children_.end())
                for (const Child& child : found->second)
                    if (seen.insert(child.id).second)
                        pending.push_back(&child.id);
        }
        return total;
    }

private:
    struct Child {
        std::string id;
        bool inCompany = false;
    };

    int64_t employeesOf(const std::string& departmentId) const
    {
        const auto found = employees_.find(departmentId);
        return found == employees_.end() ? 0 : found->second;
    }

    bool ok_ = false;
    std::unordered_map<std::string, int64_t> employees_;
    std::unordered_map<std::string, std::vector<Child>> children_;
};

// Appends the items of the departments directly below `parentId` (see
// GetDirectlyDepartment). 0, or -200.
// `counts`, when given, answers the head-counts instead of one SQL walk per
// department.
int appendChildItems(zemto::DB::CDataBase& db, const std::string& companyId, const std::string& parentId,
                     const Membership& membership, const HeadCounts* counts, Json::Value& target)
{
    zemto::DB::RowList rows;
    if (db.execSql(kChildDepartmentsSql, rows, {companyId, parentId}) != 0)
        return DatabaseError;
    for (const auto& row : rows) {
        const std::string id = columnText(*row, "id");
        const std::string hasChild = columnText(*row, "has_child");

        Json::Value item;
        item["id"] = id;
        item["name"] = columnText(*row, "name");
        item["has_child"] = hasChild.empty() ? "0" : hasChild;
        std::optional<int64_t> count;
        if (counts)
            count = counts->of(id);
        item["employee_count"] = Json::Int64(count ? *count : GetDepartmentEmployeeNum(db, companyId, id));
        item["belong_current"] = membership.of(id);
        item["child_departments"] = emptyArray();
        target.append(item);
    }
    return 0;
}

// Replaces "child_departments" of `item` with the items of its children
// (null when it has none). 0, or -200.
int openDepartment(zemto::DB::CDataBase& db, const std::string& companyId, const Membership& membership,
                   const HeadCounts& counts, Json::Value& item)
{
    Json::Value children;
    if (appendChildItems(db, companyId, item["id"].asString(), membership, &counts, children) != 0)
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
    return appendChildItems(db, companyId, parentId, Membership(db, employeeId), nullptr, target);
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
        const Membership membership(db, employeeId);
        const HeadCounts counts(db, companyId);
        Json::Value list;
        if (appendChildItems(db, companyId, kTopLevel, membership, &counts, list) != 0)
            return DatabaseError;
        if (!list.empty() && openDepartment(db, companyId, membership, counts, list[0]) != 0)
            return DatabaseError;
        target["departments"] = listOrEmpty(list);
        return 0;
    }

    Json::Value focus;
    std::string parentId;
    if (GetDepartmentInfo(db, companyId, departmentId, parentId, 1, focus) != 0)
        return DatabaseError;

    if (parentId == kTopLevel) {
        const Membership membership(db, employeeId);
        const HeadCounts counts(db, companyId);
        Json::Value list;
        if (appendChildItems(db, companyId, kTopLevel, membership, &counts, list) != 0)
            return DatabaseError;
        for (Json::Value& item : list) {
            if (item["id"].asString() == departmentId) {
                if (openDepartment(db, companyId, membership, counts, item) != 0)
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
