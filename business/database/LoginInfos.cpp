#include "database/LoginInfos.h"

#include "common/PrivateFiles.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/JsonRows.h"

#include <cstdint>

namespace zemto::business {

namespace {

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
    // The account is bound as the text it is; the column's integer affinity
    // stores a decimal account as a number, and any other account (a mobile
    // number with a prefix, a mail address) as its text.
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
            params.emplace_back(userId);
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
        params = {userId, name, phone, password, autoLogin};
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
