#include "database/AppQueries.h"

#include "database/CreateDB.h"
#include "database/JsonRowWriter.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"

#include <utility>

namespace zemto::business {

namespace {

// Instances the user is authorised for; kind 2 uses the same rows without
// the user condition. The state condition on the catalogue row drops
// instances whose application is missing or not live.
const char* const kAuthorisedSql =
    "SELECT t1.instance_id AS instance_id, t2.application_id AS application_id, t3.name AS name,"
    " t4.name AS app_type_name, t3.user_id AS owner_id, t3.icon AS icon"
    " FROM t_instance_auth AS t1"
    " INNER JOIN t_instances AS t2 ON t1.instance_id = t2.id"
    " LEFT JOIN publicDb.t_applications AS t3 ON t2.application_id = t3.id"
    " LEFT JOIN publicDb.t_application_types AS t4 ON t3.application_type_id = t4.id"
    " WHERE t1.user_id = ? AND t3.state = 1";

const char* const kInstalledSql =
    "SELECT t1.id AS instance_id, t1.application_id AS application_id, t2.name AS name,"
    " t3.name AS app_type_name, t2.user_id AS owner_id, t2.icon AS icon"
    " FROM t_instances AS t1"
    " LEFT JOIN publicDb.t_applications AS t2 ON t1.application_id = t2.id"
    " LEFT JOIN publicDb.t_application_types AS t3 ON t2.application_type_id = t3.id"
    " WHERE t1.user_id = ? AND t2.state = 1";

// Every automatic authorisation in the file, whoever it belongs to.
const char* const kAutoInstallSql =
    "SELECT t1.instance_id AS instance_id, t2.application_id AS application_id, t3.name AS name,"
    " t4.name AS app_type_name, t3.user_id AS owner_id, t3.icon AS icon"
    " FROM t_instance_auth AS t1"
    " INNER JOIN t_instances AS t2 ON t1.instance_id = t2.id"
    " LEFT JOIN publicDb.t_applications AS t3 ON t2.application_id = t3.id"
    " LEFT JOIN publicDb.t_application_types AS t4 ON t3.application_type_id = t4.id"
    " WHERE t1.is_auto_install = 1 AND t3.state = 1";

// Both not-installed statements share this head; ?1 is the user id. A NULL
// application_id among the user's instances empties the result (NOT IN
// with a NULL in the set is never true), as SQL has it.
#define UNINSTALLED_HEAD                                                                      \
    "SELECT t3.id AS id, t3.name AS name, t3.icon AS icon FROM publicDb.t_applications AS t3" \
    " WHERE t3.id NOT IN (SELECT application_id FROM t_instances WHERE user_id = ?1)"         \
    " AND t3.id NOT IN (SELECT t2.application_id FROM t_instance_auth AS t1"                  \
    " INNER JOIN t_instances AS t2 ON t1.instance_id = t2.id WHERE t1.user_id = ?1)"          \
    " AND t3.name IS NOT NULL AND t3.state = 1 AND t3.is_show_on_desk = 1"

const char* const kUninstalledPublicSql = UNINSTALLED_HEAD " AND t3.is_private = 0";

const char* const kUninstalledPrivateSql =
    UNINSTALLED_HEAD " AND t3.is_private = 1"
                     " AND t3.id IN (SELECT application_id FROM t_app_private_user_id_list"
                     " WHERE user_id = ?1)";

#undef UNINSTALLED_HEAD

} // namespace

int GetApplicationsJson_01(zemto::DB::CDataBase& db, const std::string& userId, Json::Value& target,
                           int kind)
{
    zemto::DB::RowList rows;
    int rc = 0;
    switch (kind) {
    case kAuthorisedApplications:
        rc = db.execSql(kAuthorisedSql, rows, {userId});
        break;
    case kInstalledApplications:
        rc = db.execSql(kInstalledSql, rows, {userId});
        break;
    case kAutoInstallApplications:
        rc = db.execSql(kAutoInstallSql, rows);
        break;
    default:
        return DatabaseError;
    }
    if (rc != 0)
        return DatabaseError;
    constructJsonArrayValue(rows, target);
    return 0;
}

int GetApplicationLists_01(const std::string& userId, std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;

    // The answer is written straight from the rows, as the value tree of
    // GetApplicationsJson_01 would be written, but without building it: with
    // an icon in every row the tree and its copies cost more than the
    // statements. Members come in byte order of their keys, so the lists are
    // read in that order; a failure of any of them leaves `out` alone.
    static const std::pair<int, const char*> lists[] = {
        {kAuthorisedApplications, "{\"author\":"},
        {kAutoInstallApplications, ",\"defaultInstall\":"},
        {kInstalledApplications, ",\"install\":"},
    };
    std::string answer;
    // A caller that asks again holds the last answer: about the room needed.
    answer.reserve(out.size() + 64);
    for (const auto& [kind, head] : lists) {
        answer.append(head);
        JsonRowWriter writer;
        const auto visit = [&writer, &answer](const zemto::DB::RowView& row) { writer.appendElement(row, answer); };
        int rc = 0;
        if (kind == kAutoInstallApplications)
            rc = db.execSql(kAutoInstallSql, {}, visit);
        else
            rc = db.execSql(kind == kAuthorisedApplications ? kAuthorisedSql : kInstalledSql, {userId}, visit);
        if (rc != 0)
            return DatabaseError;
        writer.finishArray(answer);
    }
    // No line feed to cut: the text has none of its own, as RemoveSpecialChar
    // leaves the writer's after cutting its final one.
    answer.push_back('}');
    out.swap(answer);
    return 0;
}

int GetUninstalledAppListsJson_01(zemto::DB::CDataBase& db, const std::string& userId,
                                  Json::Value& target)
{
    zemto::DB::RowList rows;
    if (db.execSql(kUninstalledPublicSql, rows, {userId}) == 0)
        constructJsonArrayValue(rows, target);
    if (db.execSql(kUninstalledPrivateSql, rows, {userId}) != 0)
        return DatabaseError;
    constructJsonArrayValue(rows, target);
    return 0;
}

int GetUninstalledAppLists_01(const std::string& userId, std::string& out)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    Json::Value list;
    const int status = GetUninstalledAppListsJson_01(db, userId, list);
    if (status == 0)
        out = JsonValueToString(list);
    return status;
}

} // namespace zemto::business
