#pragma once

#include "database/DataBase.h"

#include <json/value.h>

#include <cstdint>
#include <string>

// The organisation tree one level at a time: the departments below a
// department with their head-counts and the given employee's membership,
// and the drill-down answer that opens one department of the top level or
// lists a deeper department with its ancestors. Ids are decimal texts; a
// department whose parent is "-1" is top-level.
//
// The mirror's tree comes from the server and is not trusted to be a tree:
// every walk up or down ends on a cycle or a missing parent. A walk up that
// meets one fails with -200.
namespace zemto::business {

// Status of a walk that met a cycle or a department that is not there.
constexpr int kBrokenDepartmentTree = -200;

// {"departments":[...]} for department "-1" (the top level, its first
// department opened) or for another department (see GetOrganizaDepartmentsJson);
// line feed kept, written only on status 0. 0, or -200.
int GetOrganizaDepartments_01(const std::string& companyId, const std::string& departmentId,
                              const std::string& employeeId, std::string& out);

// Sets target["departments"], never null:
// - "-1": the top-level department items, the first one with its children;
// - a top-level department: the same list with that department opened;
// - a deeper department: the department (stored name, children, 1 in
//   "belong_current" when the employee's own department) followed by each
//   ancestor up to the top level, named "...".
// 0, or -200 (a failed statement, a department not found, a broken tree).
int GetOrganizaDepartmentsJson(zemto::DB::CDataBase& db, const std::string& companyId,
                               const std::string& departmentId, const std::string& employeeId,
                               Json::Value& target);

// The department items of the departments directly below a parent, as an
// array ended by a line feed, or "" when there is none. 0, or -200.
int GetDirectlyDepartments_01(const std::string& companyId, const std::string& parentId,
                              const std::string& employeeId, std::string& out);

// Appends one item per child department: {"belong_current": 1 own
// department of the employee, 2 above it, else 0; "child_departments": [];
// "employee_count": head-count of the subtree; "has_child": "1" or "0";
// "id"; "name"}. 0, or -200 with the target unchanged.
int GetDirectlyDepartment(zemto::DB::CDataBase& db, const std::string& companyId,
                          const std::string& parentId, const std::string& employeeId,
                          Json::Value& target);

// Sets "id", "name" (the stored name when showName is 1, else "..."),
// "has_child" and "employee_count" (the head-count when showName is 0, else
// 0) of a department of the company, and its parent id ("" when NULL).
// No row: 0 with nothing set. 0, or -200.
int GetDepartmentInfo(zemto::DB::CDataBase& db, const std::string& companyId,
                      const std::string& departmentId, std::string& parentId, int showName,
                      Json::Value& target);

// Appends one path item per department from `departmentId` up to its
// top-level department ("-1" appends nothing). 0, or -200 for a failed
// statement, a department not found, a NULL parent or a cycle.
int GetParentDepartmentInfo(zemto::DB::CDataBase& db, const std::string& companyId,
                            const std::string& departmentId, const std::string& employeeId,
                            int showName, Json::Value& target);

// True when the employee row has that company and department.
bool EmployeeIsInDepartment(zemto::DB::CDataBase& db, const std::string& companyId,
                            const std::string& departmentId, const std::string& employeeId);

// 1 when the employee's department is `departmentId`, 2 when it lies below
// it, 0 otherwise; -200 for a failed statement or a broken tree.
int EmployeeIsInDepartmentRecursive(zemto::DB::CDataBase& db, const std::string& companyId,
                                    const std::string& departmentId, const std::string& employeeId);

// 2 when `targetId` lies above `departmentId`; 0 when the walk up reaches
// the top level or a NULL parent, or `departmentId` itself is not there;
// -200 for a failed statement, a cycle, or a parent that is not there.
int IsInDepartmentRecursive(zemto::DB::CDataBase& db, const std::string& companyId,
                            const std::string& departmentId, const std::string& targetId);

// Employees of the department and of every department below it; 0 on failure.
int64_t GetDepartmentEmployeeNum(zemto::DB::CDataBase& db, const std::string& companyId,
                                 const std::string& departmentId);

} // namespace zemto::business
