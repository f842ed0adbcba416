/*
 * Builds the rows of an address list, and flat lists of departments, from a database or from a
 * JSON answer. The sources differ in how they are read, but their results pass through the same
 * small row builders, so a department or person has the same shape wherever it came from.
 * Department rows come before person rows, and an empty department id stands for the top level in
 * the database lookups. Faults are mostly handled by warning and going on with what could be read,
 * so an empty or short list does not prove that there is no more data.
 */
#include "OrgDirectory.h"

#include "ResultSet.h"
#include "database/DataBase.h"
#include "myOperationDB.h"

#include <json/reader.h>
#include <json/value.h>

#include <iostream>
#include <memory>
#include <sstream>

namespace zemto::mail {

namespace {

// The line break goes before the text, so a warning starts on a new line even after unfinished
// output; the flush makes it appear at once.
void warn(const std::string& text)
{
    std::cout << "\nWARNING " << text << std::flush;
}

// A missing column and an SQL NULL both come back as an empty text, so callers need no separate
// test for either.
std::string column(const zemto::DB::RowMap& row, const std::string& name)
{
    const auto found = row.find(name);
    if (found == row.end() || found->second == zemto::DB::nullStr)
        return std::string();
    return found->second;
}

// A JSON member as text: strings as they are, integers in decimal; anything
// else (absent included) is empty, with a warning when it was present.
std::string memberText(const Json::Value& object, const char* key, const char* where)
{
    // The object is const, so looking up an absent key gives a null value and does not add the
    // key. The argument must be a JSON object, which callers check first.
    const Json::Value& value = object[key];
    if (value.isString())
        return value.asString();
    // An id may arrive as 7 or as "7"; both give the text 7. The unsigned branch serves values
    // above the signed 64-bit range. Booleans and fractions such as 1.5 do not count as integral
    // and end in the warning.
    if (value.isIntegral())
        return value.isInt64() ? std::to_string(value.asInt64()) : std::to_string(value.asUInt64());
    if (!value.isNull())
        warn(std::string(where) + ": \"" + key + "\" is not a text");
    return std::string();
}

bool parseObject(const std::string& json, Json::Value& root, const char* where)
{
    // No answer at all is passed over without a warning; only text that fails to parse or is not
    // an object is reported.
    if (json.empty())
        return false;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(json);
    // The object test guards the lookups that follow, since JsonCpp does not allow a lookup by key
    // on an array or a number.
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) {
        warn(std::string(where) + ": not a JSON object");
        return false;
    }
    return true;
}

// The array under `key`, or null when it is missing (an empty answer) or
// of another type (warned).
const Json::Value* arrayMember(const Json::Value& root, const char* key, const char* where)
{
    // The pointer returned refers into root, so root must outlive its use.
    const Json::Value& value = root[key];
    if (value.isArray())
        return &value;
    if (!value.isNull())
        warn(std::string(where) + ": \"" + key + "\" is not an array");
    return nullptr;
}

// Rows of `columns` columns from a ResultSet, one vector per row.
std::vector<std::vector<std::string>> rowsOf(const ResultSet& result, std::size_t columns)
{
    // The values lie in one flat list, row after row, so columns must equal the number of columns
    // selected and be above zero for the loop to advance. Six values with two columns give three
    // rows; an incomplete row at the end is left out.
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = 0; at + columns <= result.values.size(); at += columns)
        rows.emplace_back(result.values.begin() + static_cast<std::ptrdiff_t>(at),
                          result.values.begin() + static_cast<std::ptrdiff_t>(at + columns));
    return rows;
}

// The id travels with the row so that the department's own content can be looked up later; the
// count is shown as given, with no unit added here.
AddressRow departmentRow(const std::string& name, const std::string& count, const std::string& id)
{
    AddressRow row;
    row.line1 = name;
    row.line2 = count;
    row.departmentId = id;
    row.isDepartment = true;
    return row;
}

// Leaves the department members at their defaults, which is what tells a person from a department.
AddressRow personRow(const std::string& name, const std::string& badge)
{
    AddressRow row;
    row.line1 = name;
    row.badge = badge;
    return row;
}

} // namespace

// Top-level entries carry -1 as their parent in the tables. Without this an empty id would be
// compared as an empty text and miss them.
std::string orEmptyTopLevel(const std::string& departmentId)
{
    return departmentId.empty() ? std::string("-1") : departmentId;
}

// Lists the direct children of one department: its subdepartments with their head counts, then its
// own employees. An empty company id gives no rows and runs no query.
std::vector<AddressRow> panelRowsFromDatabase(zemto::DB::CDataBase& db, const std::string& companyId,
                                              const std::string& departmentId)
{
    std::vector<AddressRow> rows;
    if (companyId.empty())
        return rows;
    const std::string parent = orEmptyTopLevel(departmentId);
    const char* const where = "On myAddressListView::RefreshChildDepartmentAndEmployees select db errno:";

    zemto::DB::RowList departments;
    int code = db.execSql("SELECT id, name FROM t_qv_department WHERE company_id = ? AND parent_id = ?",
                          departments, {companyId, parent});
    if (code != 0) {
        warn(where + std::to_string(code));
        return rows;
    }
    for (const auto& department : departments) {
        const std::string id = column(*department, "id");
        // One count query runs for each subdepartment. It counts the employees directly in it, not
        // those of departments further down.
        zemto::DB::RowList counted;
        code = db.execSql("SELECT count(*) AS count FROM t_qv_employee WHERE company_id = ? AND department_id = ?",
                          counted, {companyId, id});
        // A department whose count cannot be had is left out, while the others are still listed.
        if (code != 0 || counted.empty()) {
            warn(where + std::to_string(code));
            continue;
        }
        rows.push_back(departmentRow(column(*department, "name"), column(*counted.front(), "count"), id));
    }

    zemto::DB::RowList employees;
    code = db.execSql("SELECT name FROM t_qv_employee WHERE company_id = ? AND department_id = ?", employees,
                      {companyId, parent});
    // The department rows gathered so far are still returned when only the employees cannot be
    // read.
    if (code != 0) {
        warn("On myAddressListView::RefreshEmployees select db errno:" + std::to_string(code));
        return rows;
    }
    for (const auto& employee : employees) {
        const std::string name = column(*employee, "name");
        rows.push_back(personRow(name, firstCharacter(name)));
    }
    return rows;
}

// The JSON counterpart of panelRowsFromDatabase: departments first, then employees. It takes no
// ids, so the answer is expected to cover just the department to be shown.
std::vector<AddressRow> panelRowsFromJson(const std::string& json)
{
    std::vector<AddressRow> rows;
    const char* const where = "myAddressListView::RefreshChildDepartmentAndEmployees";
    Json::Value root;
    if (!parseObject(json, root, where))
        return rows;
    if (const Json::Value* departments = arrayMember(root, "departments", where)) {
        for (const Json::Value& element : *departments) {
            // One malformed element is skipped with a warning and does not cost the rest of the
            // list.
            if (!element.isObject()) {
                warn(std::string(where) + ": a department is not an object");
                continue;
            }
            // The unit is added here, so a count of 12 shows as "12人"; the database rows carry the
            // bare number. A missing count leaves the unit alone on the line.
            rows.push_back(departmentRow(memberText(element, "name", where),
                                         memberText(element, "employee_count", where) + "人",
                                         memberText(element, "id", where)));
        }
    }
    if (const Json::Value* employees = arrayMember(root, "employees", where)) {
        for (const Json::Value& element : *employees) {
            if (!element.isObject()) {
                warn(std::string(where) + ": an employee is not an object");
                continue;
            }
            const std::string name = memberText(element, "name", where);
            rows.push_back(personRow(name, jsonEmployeeBadge(name)));
        }
    }
    return rows;
}

// Returns false on a failed query, so that the caller can tell it from a company without
// departments. Entries are appended; what the vector already holds stays.
bool departmentsFromDatabase(zemto::DB::CDataBase& db, const std::string& companyId,
                             std::vector<DepartmentEntry>& departments)
{
    zemto::DB::RowList rows;
    // Fetches every department of the company in one query. The parent ids let the caller build
    // the tree, as no order is asked for.
    const int code = db.execSql("SELECT id AS department_id, name AS department_name, parent_id AS "
                                "department_parent_id FROM t_qv_department WHERE company_id = ?",
                                rows, {companyId});
    if (code != 0) {
        warn("On myAddressListView::RefreshLabels select db errno:" + std::to_string(code));
        return false;
    }
    for (const auto& row : rows)
        departments.push_back({column(*row, "department_id"), column(*row, "department_name"),
                               column(*row, "department_parent_id")});
    return true;
}

// Unlike the database version this has no failure result: unreadable JSON and an answer without
// departments both give an empty list.
std::vector<DepartmentEntry> departmentsFromJson(const std::string& json)
{
    std::vector<DepartmentEntry> departments;
    const char* const where = "myAddressListView::RefreshLabels";
    Json::Value root;
    if (!parseObject(json, root, where))
        return departments;
    if (const Json::Value* array = arrayMember(root, "departments", where)) {
        for (const Json::Value& element : *array) {
            if (!element.isObject()) {
                warn(std::string(where) + ": a department is not an object");
                continue;
            }
            departments.push_back({memberText(element, "id", where), memberText(element, "name", where),
                                   memberText(element, "parent_id", where)});
        }
    }
    return departments;
}

// Appends to rows and returns nothing, so a failed query looks the same as a department without
// children.
void addressDepartmentRows(myOperationDB& db, const std::string& companyId, const std::string& parentId,
                           std::vector<AddressRow>& rows)
{
    ResultSet result;
    const std::vector<std::string> keys{companyId, orEmptyTopLevel(parentId)};
    if (db.execuSql_AddSleep("SELECT id AS department_id, name AS department_name FROM t_qv_department "
                             "WHERE company_id = ? AND parent_id = ?",
                             &result, &keys) != 0)
        return;
    // The two columns follow the order of the SELECT: the id is at 0 and the name at 1. Changing
    // the query means changing these positions and the column count.
    for (const auto& department : rowsOf(result, 2)) {
        ResultSet counted;
        const std::vector<std::string> id{department[0]};
        // Stays empty when the count query fails; the department is listed all the same, unlike in
        // panelRowsFromDatabase.
        std::string count;
        if (db.execuSql_AddSleep("SELECT count(*) FROM t_qv_employee WHERE department_id = ?", &counted, &id) == 0 &&
            !counted.values.empty())
            count = counted.values.front();
        rows.push_back(departmentRow(department[1], count, department[0]));
    }
}

void addressEmployeeRows(myOperationDB& db, const std::string& companyId, const std::string& departmentId,
                         std::vector<AddressRow>& rows)
{
    ResultSet result;
    // The keys fill the question marks in order, company first and department second.
    const std::vector<std::string> keys{companyId, orEmptyTopLevel(departmentId)};
    if (db.execuSql_AddSleep("SELECT id AS employee_id, name AS employee_name FROM t_qv_employee "
                             "WHERE company_id = ? AND department_id = ?",
                             &result, &keys) != 0)
        return;
    for (const auto& employee : rowsOf(result, 2))
        rows.push_back(personRow(employee[1], nameInitials(employee[1])));
}

// The order of the two calls sets the order of the list, since both append to the same vector. A
// failure in one does not stop the other.
std::vector<AddressRow> addressRowsFromDatabase(myOperationDB& db, const std::string& companyId,
                                                const std::string& departmentId)
{
    std::vector<AddressRow> rows;
    addressDepartmentRows(db, companyId, departmentId, rows);
    addressEmployeeRows(db, companyId, departmentId, rows);
    return rows;
}

// Appends the mail contacts of one user, and returns false with a warning when the query fails,
// leaving rows as it was.
bool mailContactRows(myOperationDB& db, const std::string& userId, std::vector<AddressRow>& rows)
{
    // The joins are LEFT so that a contact without a telephone or an email address still appears.
    const std::string sql =
        "SELECT c.name AS name, l.telephone_id AS telephone_id, t.telephone AS telephone, "
        "l.email_id AS email_id, e.email AS email FROM t_email_contacts c "
        "LEFT JOIN t_contacts_telephone_email l ON l.contacts_id = c.id "
        "LEFT JOIN t_telephone t ON t.id = l.telephone_id "
        "LEFT JOIN t_email e ON e.id = l.email_id WHERE c.zemto_id = ?";
    ResultSet result;
    const std::vector<std::string> user{userId};
    const int code = db.execuSql_AddSleep(sql, &result, &user);
    if (code != 0) {
        // The logged statement still has its question mark, so the user's id does not reach the
        // output.
        warn("excel " + sql + " errno:" + std::to_string(code));
        return false;
    }
    // Five is the number of columns selected above and must change with them. Only the name, the
    // first column, goes into the row.
    for (const auto& contact : rowsOf(result, 5))
        rows.push_back(personRow(contact[0], nameInitials(contact[0])));
    return true;
}

} // namespace zemto::mail
