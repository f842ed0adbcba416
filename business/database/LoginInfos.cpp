#include "database/LoginInfos.h"

#include "common/PrivateFiles.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/JsonRows.h"

#include <climits>
#include <cstdint>

namespace zemto::business {

namespace {

bool parseDecimal(const std::string& text, int64_t& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + static_cast<uint64_t>(c - '0');
    }
    if (result > static_cast<uint64_t>(INT64_MAX))
        return false;
    value = static_cast<int64_t>(result);
    return true;
}

// The saved-login file holds passwords: it is created owner-only.
zemto::DB::CDataBase openStore()
{
    if (!g_passwordDatabasePath.empty())
        createPrivateFile(g_passwordDatabasePath);
    return zemto::DB::CDataBase(g_passwordDatabasePath.c_str());
}

} // namespace

int SetLoginInfos(const std::string& rowId, const std::string& userId, const std::string& name,
                  const std::string& phone, const std::string& password, bool remember)
{
    int64_t numericUserId = 0;
    if (!userId.empty() && !parseDecimal(userId, numericUserId))
        return DatabaseError;
    if (rowId.empty() && userId.empty())
        return DatabaseError; // a new row needs its account

    std::string sql;
    zemto::DB::SqlParams params;
    const int64_t autoLogin = remember ? 1 : 0;
    if (!rowId.empty()) {
        std::string assignments;
        auto assign = [&assignments](const char* text) {
            if (!assignments.empty())
                assignments += ", ";
            assignments += text;
        };
        if (!userId.empty()) {
            assign("user_id = ?");
            params.emplace_back(numericUserId);
        }
        if (!name.empty()) {
            assign("name = ?");
            params.emplace_back(name);
        }
        if (!phone.empty()) {
            assign("phone = ?");
            params.emplace_back(phone);
        }
        if (!password.empty()) {
            if (remember) {
                assign("password = ?");
                params.emplace_back(password);
            } else {
                assign("password = NULL");
            }
        }
        assign("is_auto_login = ?");
        params.emplace_back(autoLogin);
        sql = "UPDATE t_qv_login_infos SET " + assignments + " WHERE id = ?";
        params.emplace_back(rowId);
    } else {
        sql = "INSERT INTO t_qv_login_infos(user_id, name, phone, password, is_auto_login) "
              "VALUES(?, ?, ?, ?, ?)";
        params = {numericUserId, name, phone, password, autoLogin};
    }

    zemto::DB::CDataBase db = openStore();
    return MappingDatabaseReturnValue(db.execSql(sql.c_str(), params));
}

int GetLoginInfos(std::string& out)
{
    zemto::DB::CDataBase db = openStore();
    zemto::DB::RowList rows;
    if (db.execSql("SELECT * FROM t_qv_login_infos", rows) != 0)
        return DatabaseError;
    Json::Value list;
    constructJsonArrayValue(rows, list);
    out = JsonValueToString(list);
    return 0;
}

std::string int2Str(int value)
{
    return std::to_string(value);
}

} // namespace zemto::business
