#pragma once

#include <cstdint>
#include <string>

namespace zemto::DB {
class CDataBase;
}

// Each mirrored table's version is a row of t_options in its own database:
// key = table name without "t_" + "_version", value = the data_version of the
// last row applied, as decimal text.
namespace zemto::business {

// Versions of the private database, in the order the heartbeat sends them.
struct PriVersions {
    uint64_t qv_company_version = 0;
    uint64_t qv_company_domain_version = 0;
    uint64_t qv_company_manager_version = 0;
    uint64_t qv_department_version = 0;
    uint64_t qv_employee_version = 0;
    uint64_t qv_email_conf_version = 0;
    uint64_t qv_email_contacts_version = 0;
    uint64_t instances_version = 0;
    uint64_t instance_auth_version = 0;
    uint64_t app_private_user_id_list_version = 0;
};

// Versions of the public database.
struct PubVersions {
    uint64_t applications_version = 0;
    uint64_t application_types_version = 0;
    uint64_t areas_version = 0;
    uint64_t citys_version = 0;
    uint64_t provinces_version = 0;
    uint64_t trade_types_version = 0;
    uint64_t head_image_version = 0;
    uint64_t users_version = 0;
};

// Makes sure a t_options row exists for the key; a new row takes the row
// count + 1 as id (the offered id only when counting fails) and value 0.
// 0, or SQLite's result code of the insert.
int addTableVersion(zemto::DB::CDataBase& db, const std::string& key, int offeredId);

// Reads every t_options row into the record (unknown keys ignored, the last
// row of a repeated key wins). 0, or SQLite's result code with the record
// untouched.
int getPriTablesVersion(zemto::DB::CDataBase& db, PriVersions& versions);
int getPubTablesVersion(zemto::DB::CDataBase& db, PubVersions& versions);

// Sets the key's value; SQLite's result code.
int updateDataVersion(zemto::DB::CDataBase& db, const std::string& key, int64_t value);

int savePriHeartData();
int savePubHeartData();

} // namespace zemto::business
