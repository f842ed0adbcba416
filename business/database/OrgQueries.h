#pragma once

#include "database/DataBase.h"

#include <json/value.h>

#include <string>

// Read queries over the company mirror of the user's private database
// (companies, departments, employees, domains, managers). Ids are decimal
// texts, bound to the statements and matched against integer columns.
// Values come out as JSON strings and members in byte order of their keys;
// an empty answer is the text "", never "[]".
namespace zemto::business {

// Whether the user owns a company and is an employee anywhere (flags 1 or
// 0), and the user's e-mail addresses in lower case: [{"email"}, ...] with
// a NULL address as "", line feed kept. 0, or -200 at the first failing
// statement (flags written before it stay written).
int GetCompanyAuthority_01(const std::string& userId, int& ownsCompany, int& isEmployee,
                           std::string& out);

// [{"company_domain","id"}, ...] of a company, NULL as "", line feed kept.
int GetCompanyDomains_01(const std::string& companyId, std::string& out);
int GetCompanyDomains(zemto::DB::CDataBase& db, const std::string& companyId, Json::Value& target);

// The company's managers, by the employees' user_name descending:
// [{"departmentlists","employee_id","head_image","id","name"}, ...], line
// feed kept. "departmentlists" joins the department name and the job with
// "-" when both are non-empty. 0, or -200.
int GetCompanyManager_01(const std::string& companyId, std::string& out);
// The same on a connection with the public database attached.
int GetCompanyManager(zemto::DB::CDataBase& db, const std::string& companyId, Json::Value& target);

// The company's departments as [{"id","name","parent_department_name",
// "parent_id"}, ...] (NULL as ""), line feed kept. A department id that
// sorts after "-1" byte-wise leaves out the departments below it; "-1"
// lists them all. 0, or -200.
int GetDepartmentsList_01(const std::string& companyId, const std::string& departmentId,
                          std::string& out);
int GetDepartmentsList(zemto::DB::CDataBase& db, const std::string& companyId,
                       const std::string& departmentId, Json::Value& target);

// {"departments":[{"id","name","parent_id"}, ...]} ordered by parent_id, or
// {"departments":null}; no final line feed; "" when the statement fails.
// Always 0.
int GetCompanyAndDepartmentsInfo_01(std::string& out, const std::string& companyId);
// Sets target["departments"]; on a failure the target is untouched.
void GetOrganizationalStructure_01(zemto::DB::CDataBase& db, const std::string& companyId,
                                   Json::Value& target);

// One {"company_id","company_name","departments"} per employee row of the
// user; no final line feed. `out` is written also on a failure (then "").
// SQLite's result code of the statement.
int GetOrganizationalStructures_01(std::string& out, const std::string& userId);

// One {"company_id","company_name","department_id","departments",
// "employees"} per employee row of the user; no final line feed. SQLite's
// result code; `out` is written only on success.
int GetDepartmentInfos_01(std::string& out, const std::string& userId);
// Runs `sql` (a statement of GetDepartmentInfos_01 with its bound values)
// on the private database and builds the answer from its rows.
int GetDepartmentInfoJson_01(const char* sql, const zemto::DB::SqlParams& params, std::string& out);

// {"departments": child departments with their own head-counts as strings,
// "employees": the department's own employees}; a member is left out or
// null when there is nothing; line feed kept. The top level is "-1"; an
// empty department id matches nothing. Always 0 ("" when nothing was found).
int GetChildDepartmentAndEmployees_01(const std::string& companyId, const std::string& departmentId,
                                      std::string& out);
// 0, or SQLite's result code of the first failing statement.
int GetDepartmentAndEmployees_01(zemto::DB::CDataBase& db, Json::Value& target,
                                 const std::string& companyId, const std::string& departmentId);

// Appends {"id","name"} of the departments directly below a parent. 0 or -200.
int GetDirectlyDepartmentsJson_01(zemto::DB::CDataBase& db, Json::Value& target,
                                  const std::string& companyId, const std::string& parentId);

// Rows (id, name) of a department's own employees. SQLite's result code.
int GetEmployees_01(zemto::DB::CDataBase& db, const std::string& companyId,
                    const std::string& departmentId, zemto::DB::RowList& rows);

} // namespace zemto::business
