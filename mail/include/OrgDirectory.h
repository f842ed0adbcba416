#pragma once

#include "AddressRows.h"

#include <string>
#include <vector>

class myOperationDB;

namespace zemto::DB {
class CDataBase;
}

// The rows of the organisation panel and the address list, read from the
// company mirror of the private database (t_qv_department, t_qv_employee)
// or from the JSON texts of the organisation queries. The windows only turn
// these rows into list rows and labels.
//
// Bad input (NULL columns, empty names, JSON that does not parse or has
// members of the wrong type) gives empty cells or no rows and a WARNING line,
// never an exception.
namespace zemto::mail {

// One row of an address list.
struct AddressRow {
    std::string line1;
    std::string line2;
    std::string badge;
    bool unregistered = false;
    // The department a department row opens; empty for a person.
    std::string departmentId;
    bool isDepartment = false;
};

// The top level: an empty department id stands for it, and the queries know
// it as "-1".
std::string orEmptyTopLevel(const std::string& departmentId);

// The organisation panel from the database: the direct sub-departments of a
// department with their own head-counts (a department whose count cannot be
// read is left out), then its employees with their first character as
// badge. An empty company id gives nothing.
std::vector<AddressRow> panelRowsFromDatabase(zemto::DB::CDataBase& db, const std::string& companyId,
                                              const std::string& departmentId);

// The organisation panel from the JSON of GetChildDepartmentAndEmployees_01:
// departments with their count followed by "人", then employees with the
// badge of jsonEmployeeBadge.
std::vector<AddressRow> panelRowsFromJson(const std::string& json);

// The company's departments from the database, for the breadcrumb; false
// after a failed query (logged).
bool departmentsFromDatabase(zemto::DB::CDataBase& db, const std::string& companyId,
                             std::vector<DepartmentEntry>& departments);

// The "departments" of GetCompanyAndDepartmentsInfo_01's JSON; entries
// whose members are not texts are skipped.
std::vector<DepartmentEntry> departmentsFromJson(const std::string& json);

// The address list from the database through the mail-table access: child
// departments with their head-counts, then employees with nameInitials as
// badge (the mirror keeps no registration status: nobody is unregistered).
std::vector<AddressRow> addressRowsFromDatabase(myOperationDB& db, const std::string& companyId,
                                                const std::string& departmentId);
// Its two steps: the child departments, then the employees.
void addressDepartmentRows(myOperationDB& db, const std::string& companyId, const std::string& parentId,
                           std::vector<AddressRow>& rows);
void addressEmployeeRows(myOperationDB& db, const std::string& companyId, const std::string& departmentId,
                         std::vector<AddressRow>& rows);

// The user's mail contacts, one row per contact and telephone or address,
// with nameInitials as badge; false after a failed query (logged).
bool mailContactRows(myOperationDB& db, const std::string& userId, std::vector<AddressRow>& rows);

} // namespace zemto::mail
