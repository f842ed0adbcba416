#include "heartbeat/Heartbeat.h"

#include "common/ConnectServer.h"
#include "common/Globals.h"
#include "common/RequestServer.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/Transaction.h"
#include "getData/RowMode.h"
#include "heartbeat/HeartMessages.h"
#include "heartbeat/HeartbeatThread.h"
#include "heartbeat/RowTexts.h"

#include <json/reader.h>
#include <json/value.h>

#include <exception>
#include <algorithm>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zemto::business {

namespace {

// The version keys a pass needs, with the row id each is offered.
const char* const kPrivateKeys[] = {
    "qv_company_version",     "qv_company_manager_version", "qv_department_version",
    "qv_employee_version",    "qv_email_conf_version",      "qv_email_contacts_version",
    "instances_version",      "instance_auth_version",      "app_private_user_id_list_version",
    "qv_company_domain_version",
};
const char* const kPublicKeys[] = {
    "application_types_version", "applications_version", "head_image_version", "users_version",
};

// Creates the missing version rows of one database in one transaction; the
// first failure rolls them all back. A failure does not stop the pass: it
// runs with the versions that exist.
template <size_t N>
void ensureVersionKeys(zemto::DB::CDataBase& db, const char* const (&keys)[N])
{
    zemto::DB::Transaction transaction(db);
    int offeredId = 1;
    for (const char* key : keys) {
        if (addTableVersion(db, key, offeredId++) != 0)
            return;
    }
    transaction.commit();
}

// One table of a reply: its text, the local table and its version key, the
// row model that applies it, and the rows it leaves out (see applyTableRows).
struct TableText {
    const std::string& json;
    const char* table;
    const char* versionKey;
    int (*apply)(zemto::DB::CDataBase&, const std::string&, const std::string&, const std::string&,
                 bool, int64_t);
    int64_t newerThan = kEveryRow;
};

template <class Model>
int applyWith(zemto::DB::CDataBase& db, const std::string& json, const std::string& table,
              const std::string& versionKey, bool keepVersions, int64_t newerThan)
{
    return synDataToLocal<Model>(db, json, table, versionKey, keepVersions, newerThan);
}

// The rows of a table that a pass still applies. A pass asked for the rows
// above the version it sent; when another pass has moved the stored version
// beyond that while this one waited for its reply, the rows up to the stored
// version are already in the table, as new as this reply has them or newer.
int64_t rowsNewerThan(uint64_t sent, uint64_t stored)
{
    if (stored <= sent)
        return kEveryRow;
    return static_cast<int64_t>(std::min<uint64_t>(stored, std::numeric_limits<int64_t>::max()));
}

// The stored versions as they are now, or the sent ones when they cannot be
// read (then every row is applied).
struct VersionsNow {
    PubVersions pub;
    PriVersions pri;

    VersionsNow(zemto::DB::CDataBase& publicDb, zemto::DB::CDataBase& privateDb,
                const PubVersions& sentPub, const PriVersions& sentPri)
        : pub(sentPub), pri(sentPri)
    {
        getPubTablesVersion(publicDb, pub);
        getPriTablesVersion(privateDb, pri);
    }
};

// Applies the tables of one database inside one transaction. 0, or -200 when
// the transaction cannot begin or commit (then nothing of it stays, and
// neither do its version steps).
int applyToDatabase(zemto::DB::CDataBase& db, const char* which, const TableText* tables,
                    size_t count, bool keepVersions)
{
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0) {
        std::cout << "\nERROR heartbeat: no transaction on the " << which
                  << " database: " << db.lastError() << std::flush;
        return kLocalError;
    }
    for (size_t i = 0; i < count; ++i) {
        tables[i].apply(db, tables[i].json, tables[i].table, tables[i].versionKey, keepVersions,
                        tables[i].newerThan);
        // SQLite took back every row of this transaction: nothing more is
        // written, so the next pass asks again from the committed versions.
        if (db.transactionLost()) {
            std::cout << "\nERROR heartbeat: the " << which << " database lost its transaction at "
                      << tables[i].table << ": " << db.lastError() << std::flush;
            return kLocalError;
        }
    }
    if (transaction.commit() != 0) {
        std::cout << "\nERROR heartbeat: the " << which
                  << " database did not commit: " << db.lastError() << std::flush;
        return kLocalError;
    }
    return 0;
}

std::unique_ptr<Json::CharReader> tableReader()
{
    Json::CharReaderBuilder builder;
    // Comments are allowed but not kept: keeping them doubles the parse time
    // of a large table.
    builder["collectComments"] = false;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

// False for a text that is not JSON, and for one nested deeper than the
// reader's limit, which jsoncpp throws for: both are bad texts of the table.
bool readJson(Json::CharReader& reader, std::string_view text, Json::Value& out)
{
    std::string errors;
    try {
        return reader.parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {
        out = Json::Value();
        return false;
    }
}

// Rows of one table that SQLite refused in this pass: another connection
// holding the file (no busy time-out is set) skips them silently otherwise.
// One line per table and pass, with the first refusal's code.
class SkippedRows {
public:
    void note(const zemto::DB::CDataBase& db)
    {
        if (db.lastCode() == 0)
            return; // the row itself was unusable, not refused by SQLite
        if (count_++ == 0) {
            code_ = db.lastCode();
            message_ = db.lastError();
        }
    }

    void report(const std::string& table) const
    {
        if (count_ == 0)
            return;
        std::cout << "\nWARNING heartbeat: " << count_ << " rows of " << table
                  << " skipped, SQLite code " << code_ << " (" << message_ << ")" << std::flush;
    }

private:
    size_t count_ = 0;
    int code_ = 0;
    std::string message_;
};

short platformField(uint64_t platform)
{
    return static_cast<short>(static_cast<uint16_t>(platform & 0xFFFFu));
}

template <class Request>
void fillHead(Request& request, const UserState& session, uint64_t sequence, uint64_t platform)
{
    request.userId = session.userId;
    request.token = session.token;
    request.sequence = sequence;
    request.loginCount = session.loginCount;
    request.platform = platformField(platform);
}

// The application tables, in the order a pass applies them.
template <class Reply>
void publicApplicationTables(const Reply& reply, const PubVersions& sent, const PubVersions& now,
                             std::vector<TableText>& out)
{
    out.push_back({reply.applicationTypes, "t_application_types", "application_types_version",
                   &applyWith<ApplicationTypesMode>,
                   rowsNewerThan(sent.application_types_version, now.application_types_version)});
    out.push_back({reply.applications, "t_applications", "applications_version",
                   &applyWith<ApplicationsMode>,
                   rowsNewerThan(sent.applications_version, now.applications_version)});
}

template <class Reply>
void privateApplicationTables(const Reply& reply, const PriVersions& sent, const PriVersions& now,
                              std::vector<TableText>& out)
{
    out.push_back({reply.instances, "t_instances", "instances_version", &applyWith<InstancesMode>,
                   rowsNewerThan(sent.instances_version, now.instances_version)});
    out.push_back({reply.instanceAuth, "t_instance_auth", "instance_auth_version",
                   &applyWith<InstanceAuthMode>,
                   rowsNewerThan(sent.instance_auth_version, now.instance_auth_version)});
    out.push_back({reply.appPrivateUserIdList, "t_app_private_user_id_list",
                   "app_private_user_id_list_version", &applyWith<AppPrivateUserList>,
                   rowsNewerThan(sent.app_private_user_id_list_version,
                                 now.app_private_user_id_list_version)});
}

int applyReply(const HeartResponse_08& reply, zemto::DB::CDataBase& publicDb,
               zemto::DB::CDataBase& privateDb, bool keepVersions, const PubVersions& sentPub,
               const PriVersions& sentPri)
{
    const VersionsNow now(publicDb, privateDb, sentPub, sentPri);
    std::vector<TableText> publicTables;
    publicApplicationTables(reply, sentPub, now.pub, publicTables);
    publicTables.push_back({reply.headImage, "t_head_image", "head_image_version",
                            &applyWith<HeadImageMode>,
                            rowsNewerThan(sentPub.head_image_version, now.pub.head_image_version)});
    publicTables.push_back({reply.users, "t_users", "users_version", &applyWith<UsersMode>,
                            rowsNewerThan(sentPub.users_version, now.pub.users_version)});

    std::vector<TableText> privateTables;
    privateApplicationTables(reply, sentPri, now.pri, privateTables);
    privateTables.push_back({reply.company, "t_qv_company", "qv_company_version",
                             &applyWith<CompanyMode>,
                             rowsNewerThan(sentPri.qv_company_version, now.pri.qv_company_version)});
    privateTables.push_back(
        {reply.companyDomain, "t_qv_company_domain", "qv_company_domain_version",
         &applyWith<CompanyDomainMode>,
         rowsNewerThan(sentPri.qv_company_domain_version, now.pri.qv_company_domain_version)});
    privateTables.push_back(
        {reply.companyManager, "t_qv_company_manager", "qv_company_manager_version",
         &applyWith<CompanyManagerMode>,
         rowsNewerThan(sentPri.qv_company_manager_version, now.pri.qv_company_manager_version)});
    privateTables.push_back(
        {reply.department, "t_qv_department", "qv_department_version", &applyWith<DepartmentMode>,
         rowsNewerThan(sentPri.qv_department_version, now.pri.qv_department_version)});
    privateTables.push_back(
        {reply.employee, "t_qv_employee", "qv_employee_version", &applyWith<EmployeeMode>,
         rowsNewerThan(sentPri.qv_employee_version, now.pri.qv_employee_version)});

    const int publicResult = applyToDatabase(publicDb, "public", publicTables.data(),
                                             publicTables.size(), keepVersions);
    const int privateResult = applyToDatabase(privateDb, "private", privateTables.data(),
                                              privateTables.size(), keepVersions);
    return publicResult != 0 ? publicResult : privateResult;
}

int applyReply(const HeartResponse_09& reply, zemto::DB::CDataBase& publicDb,
               zemto::DB::CDataBase& privateDb, bool keepVersions, const PubVersions& sentPub,
               const PriVersions& sentPri)
{
    const VersionsNow now(publicDb, privateDb, sentPub, sentPri);
    std::vector<TableText> publicTables;
    publicApplicationTables(reply, sentPub, now.pub, publicTables);
    std::vector<TableText> privateTables;
    privateApplicationTables(reply, sentPri, now.pri, privateTables);

    const int publicResult = applyToDatabase(publicDb, "public", publicTables.data(),
                                             publicTables.size(), keepVersions);
    const int privateResult = applyToDatabase(privateDb, "private", privateTables.data(),
                                              privateTables.size(), keepVersions);
    return publicResult != 0 ? publicResult : privateResult;
}

void fillVersions(HeartRequest_08& request, const PubVersions& pub, const PriVersions& pri)
{
    request.applicationsVersion = pub.applications_version;
    request.applicationTypesVersion = pub.application_types_version;
    request.instancesVersion = pri.instances_version;
    request.instanceAuthVersion = pri.instance_auth_version;
    request.appPrivateUserIdListVersion = pri.app_private_user_id_list_version;
    request.companyVersion = pri.qv_company_version;
    request.companyDomainVersion = pri.qv_company_domain_version;
    request.companyManagerVersion = pri.qv_company_manager_version;
    request.departmentVersion = pri.qv_department_version;
    request.employeeVersion = pri.qv_employee_version;
    request.headImageVersion = pub.head_image_version;
    request.usersVersion = pub.users_version;
}

void fillVersions(HeartRequest_09& request, const PubVersions& pub, const PriVersions& pri)
{
    request.applicationsVersion = pub.applications_version;
    request.applicationTypesVersion = pub.application_types_version;
    request.instancesVersion = pri.instances_version;
    request.instanceAuthVersion = pri.instance_auth_version;
    request.appPrivateUserIdListVersion = pri.app_private_user_id_list_version;
}

template <class Request, class Reply>
int16_t exchangeAndApply(const char* callName, mivat::net::Client& client,
                         const UserState& session, uint64_t sequence, bool keepVersions,
                         zemto::DB::CDataBase& publicDb, zemto::DB::CDataBase& privateDb,
                         const PubVersions& publicVersions, const PriVersions& privateVersions,
                         uint64_t platform, std::string& message, CallCompleted done)
{
    message.clear();
    const int16_t connected =
        connectServer(serverListSnapshot(g_serverList_cloud), configSnapshot().cloudPort, client,
                      message);
    if (connected < 0) {
        client.close();
        notifyCompleted(done, callName, connected, message);
        return connected;
    }

    Request request;
    fillHead(request, session, sequence, platform);
    fillVersions(request, publicVersions, privateVersions);
    Reply reply;
    int16_t result = _requestServer(request, reply, callName, client, message);
    if (!takesSuccessPath(result)) {
        client.close();
        notifyCompleted(done, callName, result, message);
        return result;
    }

    detail::forceLogoutFor(reply.loginInfo, session);
    message = reply.description;
    int applied = 0;
    {
        // Only the local work is serialised: the exchange above ran without
        // the lock, so a pass stuck on the network holds up no other pass.
        std::lock_guard<PassLock> pass(heartbeatPassLock());
        applied = applyReply(reply, publicDb, privateDb, keepVersions, publicVersions,
                             privateVersions);
    }
    if (applied != 0)
        result = kLocalError;
    notifyCompleted(done, callName, result, message);
    return result;
}

int16_t runOwnPass(uint64_t sequence, bool keepVersions, detail::HeartKind kind)
{
    zemto::DB::CDataBase privateDb(g_privateDatabasePath.c_str());
    zemto::DB::CDataBase publicDb(g_publicDatabasePath.c_str());
    PriVersions privateVersions;
    PubVersions publicVersions;
    {
        // Local work only; it waits for a pass that applies its rows, never
        // for one that waits on the network.
        std::lock_guard<PassLock> pass(heartbeatPassLock());
        ensureVersionKeys(privateDb, kPrivateKeys);
        ensureVersionKeys(publicDb, kPublicKeys);
        getPriTablesVersion(privateDb, privateVersions);
        getPubTablesVersion(publicDb, publicVersions);
    }

    mivat::net::Client client(0, false);
    std::string message;
    return detail::heartPass(kind, client, sessionSnapshot(), sequence, keepVersions, publicDb,
                             privateDb, publicVersions, privateVersions, g_clientPlatform.load(),
                             message, nullptr);
}

} // namespace

PassLock& heartbeatPassLock()
{
    // Never destroyed: a detached heartbeat thread may still hold it while
    // the process exits.
    static PassLock* const lock = new PassLock;
    return *lock;
}

int applyTableRows(zemto::DB::CDataBase& db, const std::string& json, const std::string& table,
                   const std::string& versionKey, bool keepVersions, const RowApplier& apply,
                   const MemberRowApplier& applyMembers, int64_t newerThan)
{
    if (json.empty())
        return 0;
    const std::unique_ptr<Json::CharReader> reader = tableReader();

    bool complete = true;
    // Set when a failed row took the whole transaction with it: the table
    // ends there, and its version stays.
    bool lost = false;
    // The version the table may move to: the data_version of the last row
    // applied while no row had been skipped yet.
    std::optional<int64_t> version;
    SkippedRows skipped;
    auto rowFailed = [&] {
        complete = false;
        lost = db.transactionLost();
        if (!lost)
            skipped.note(db);
    };
    auto applyRow = [&](const Json::Value& row) {
        if (row.isObject()) {
            const Json::Value& dataVersion = row["data_version"];
            if (dataVersion.isInt64() && dataVersion.asInt64() <= newerThan)
                return;
        }
        if (apply(db, row, table, versionKey) == 0) {
            if (complete)
                version = row["data_version"].asInt64();
        } else {
            rowFailed();
        }
    };
    RowMembers members;
    // Applies a row read without a document; false when the row is to be
    // read as a document instead.
    auto appliedFlat = [&](std::string_view text) {
        if (!applyMembers || !members.read(text))
            return false;
        // A version given as text fails as the document's does, which
        // only the document's way reproduces.
        const MemberValue dataVersion = members.find("data_version");
        if (dataVersion.kind == MemberValue::Kind::Text)
            return false;
        if (dataVersion.kind == MemberValue::Kind::Integer && dataVersion.number <= newerThan)
            return true;
        if (applyMembers(db, members, table, versionKey) == 0) {
            if (complete)
                version = dataVersion.number;
        } else {
            rowFailed();
        }
        return true;
    };

    std::vector<std::string_view> rowTexts;
    if (findRowTexts(json, table, rowTexts)) {
        // Row by row: a table of many rows is never held as one document.
        // A row text of the plain form always reads; should one not, the
        // table ends there as after any other unreadable row.
        try {
            Json::Value row;
            for (size_t i = 0; i < rowTexts.size() && !lost; ++i) {
                const std::string_view text = rowTexts[i];
                if (i + 1 < rowTexts.size())
                    prefetchRowText(rowTexts[i + 1]);
                if (appliedFlat(text))
                    continue;
                if (!readJson(*reader, text, row)) {
                    complete = false;
                    break;
                }
                applyRow(row);
            }
        } catch (const std::exception& e) {
            std::cout << '\n' << e.what() << std::flush;
            complete = false;
        }
    } else {
        Json::Value root;
        if (!readJson(*reader, json, root))
            return -1;
        try {
            // Read only: a missing member must not be added to the document.
            const Json::Value& rows = std::as_const(root)[table];
            for (Json::ArrayIndex i = 0; i < rows.size() && !lost; ++i)
                applyRow(rows[i]);
        } catch (const std::exception& e) {
            std::cout << '\n' << e.what() << std::flush;
            complete = false;
        }
    }

    skipped.report(table);
    if (lost)
        return -1;
    if (!keepVersions && version) {
        if (updateDataVersion(db, versionKey, *version) != 0) {
            std::cout << "\nERROR heartbeat: the version of " << table
                      << " did not advance: " << db.lastError() << std::flush;
            return -1;
        }
    }
    return complete ? 0 : -1;
}

int16_t heart_02(uint64_t sequence, bool keepVersions)
{
    return runOwnPass(sequence, keepVersions, detail::HeartKind::Full);
}

int16_t heart_03(uint64_t sequence, bool keepVersions)
{
    return runOwnPass(sequence, keepVersions, detail::HeartKind::Light);
}

int16_t heart_08(mivat::net::Client& client, uint64_t sequence, bool keepVersions,
                 zemto::DB::CDataBase& publicDb, zemto::DB::CDataBase& privateDb,
                 const PubVersions& publicVersions, const PriVersions& privateVersions,
                 uint64_t platform, std::string& message, CallCompleted done)
{
    return detail::heartPass(detail::HeartKind::Full, client, sessionSnapshot(), sequence,
                             keepVersions, publicDb, privateDb, publicVersions, privateVersions,
                             platform, message, done);
}

int16_t heart_09(mivat::net::Client& client, uint64_t sequence, bool keepVersions,
                 zemto::DB::CDataBase& publicDb, zemto::DB::CDataBase& privateDb,
                 const PubVersions& publicVersions, const PriVersions& privateVersions,
                 uint64_t platform, std::string& message, CallCompleted done)
{
    return detail::heartPass(detail::HeartKind::Light, client, sessionSnapshot(), sequence,
                             keepVersions, publicDb, privateDb, publicVersions, privateVersions,
                             platform, message, done);
}

namespace detail {

int16_t heartPass(HeartKind kind, mivat::net::Client& client, const UserState& session,
                  uint64_t sequence, bool keepVersions, zemto::DB::CDataBase& publicDb,
                  zemto::DB::CDataBase& privateDb, const PubVersions& publicVersions,
                  const PriVersions& privateVersions, uint64_t platform, std::string& message,
                  CallCompleted done)
{
    if (kind == HeartKind::Full) {
        return exchangeAndApply<HeartRequest_08, HeartResponse_08>(
            "heart_08", client, session, sequence, keepVersions, publicDb, privateDb,
            publicVersions, privateVersions, platform, message, done);
    }
    return exchangeAndApply<HeartRequest_09, HeartResponse_09>(
        "heart_09", client, session, sequence, keepVersions, publicDb, privateDb, publicVersions,
        privateVersions, platform, message, done);
}

} // namespace detail

} // namespace zemto::business
