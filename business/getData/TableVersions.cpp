#include "getData/TableVersions.h"

#include "database/DataBase.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace zemto::business {

namespace {

// The value of one digit in `base`, or -1 when the character is not one.
int digitValue(char c, unsigned base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// A stored value: decimal, "0x" hexadecimal or "0" octal, read up to the
// first character that does not fit; no digits give 0. NULL reads as 0.
// Digits only: strtoull would also take blanks and a sign, and a row the
// server stamped -1 would wrap to the largest version, after which every
// request asks for changes no row can have.
uint64_t parseStoredVersion(const std::string& value)
{
    if (zemto::DB::isNull(value))
        return 0;
    unsigned base = 10;
    size_t at = 0;
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')
        && digitValue(value[2], 16) >= 0) {
        base = 16;
        at = 2;
    } else if (!value.empty() && value[0] == '0') {
        base = 8;
    }
    uint64_t number = 0;
    for (; at < value.size(); ++at) {
        const int digit = digitValue(value[at], base);
        if (digit < 0)
            break;
        // Beyond the range the largest value stands, as strtoull gives it.
        if (number > (UINT64_MAX - static_cast<uint64_t>(digit)) / base)
            return UINT64_MAX;
        number = number * base + static_cast<uint64_t>(digit);
    }
    return number;
}

template <class Record>
using KeyFields = std::vector<std::pair<const char*, uint64_t Record::*>>;

template <class Record>
int readVersions(zemto::DB::CDataBase& db, Record& record, const KeyFields<Record>& fields)
{
    zemto::DB::RowList rows;
    const int rc = db.execSql("select key, value from t_options", rows);
    if (rc != 0)
        return rc;
    for (const auto& row : rows) {
        const std::string& key = (*row)["key"];
        for (const auto& [name, field] : fields) {
            if (key == name)
                record.*field = parseStoredVersion((*row)["value"]);
        }
    }
    return 0;
}

} // namespace

int addTableVersion(zemto::DB::CDataBase& db, const std::string& key, int offeredId)
{
    zemto::DB::RowList rows;
    if (db.execSql("select count(*) count from t_options where key = ?", rows, {key}) == 0
        && !rows.empty() && (*rows.front())["count"] == "1")
        return 0;

    int64_t id = offeredId;
    if (db.execSql("select count(*) count from t_options;", rows) == 0 && !rows.empty())
        id = std::strtoll((*rows.front())["count"].c_str(), nullptr, 10) + 1;

    return db.execSql("insert into t_options(id, key, value) values(?, ?, ?)",
                      {id, key, std::string("0")});
}

int getPriTablesVersion(zemto::DB::CDataBase& db, PriVersions& versions)
{
    // Never destroyed, as the heartbeat thread reads it until the process is
    // gone; so is the public one below.
    static const auto& fields = *new KeyFields<PriVersions>{
        {"qv_company_version", &PriVersions::qv_company_version},
        {"qv_company_domain_version", &PriVersions::qv_company_domain_version},
        {"qv_company_manager_version", &PriVersions::qv_company_manager_version},
        {"qv_department_version", &PriVersions::qv_department_version},
        {"qv_employee_version", &PriVersions::qv_employee_version},
        {"qv_email_conf_version", &PriVersions::qv_email_conf_version},
        {"qv_email_contacts_version", &PriVersions::qv_email_contacts_version},
        {"instances_version", &PriVersions::instances_version},
        {"instance_auth_version", &PriVersions::instance_auth_version},
        {"app_private_user_id_list_version", &PriVersions::app_private_user_id_list_version},
    };
    return readVersions(db, versions, fields);
}

int getPubTablesVersion(zemto::DB::CDataBase& db, PubVersions& versions)
{
    static const auto& fields = *new KeyFields<PubVersions>{
        {"applications_version", &PubVersions::applications_version},
        {"application_types_version", &PubVersions::application_types_version},
        {"areas_version", &PubVersions::areas_version},
        {"citys_version", &PubVersions::citys_version},
        {"provinces_version", &PubVersions::provinces_version},
        {"trade_types_version", &PubVersions::trade_types_version},
        {"head_image_version", &PubVersions::head_image_version},
        {"users_version", &PubVersions::users_version},
    };
    return readVersions(db, versions, fields);
}

int updateDataVersion(zemto::DB::CDataBase& db, const std::string& key, int64_t value)
{
    return db.execSql("update t_options set value = ? where key = ?", {std::to_string(value), key});
}

int savePriHeartData()
{
    return 0;
}

int savePubHeartData()
{
    return 0;
}

} // namespace zemto::business
