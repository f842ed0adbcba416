// Installing and removing applications: an install adds an instance of the
// application for the user and counts it on the catalogue row; an uninstall
// marks the instance and any authorisations for it deleted. The next
// heartbeat reports the changed rows. An install grants no authorisation:
// the owner of an instance has it without one (as the seeded 日程 shows), and
// a grant of one's own instance would list it twice among one's applications.

#include "PlatformDouble.h"

#include <mutex>

namespace platform_double {

namespace {

// These refusal codes go into Verdict::code and on into the reply; 0, the default there, means
// success.
constexpr short kMalformed = -100;
constexpr short kTokenInvalid = -5;
constexpr short kNoSuchApplication = -10;
constexpr short kAlreadyInstalled = -11;
constexpr short kNotInstalled = -12;

// Each instance installed here gets this same create_time, so the column can't tell installs
// apart; the row's id and data version can.
const std::string kCreated = "2021-06-01 10:00:00";

// The user's live instance of the application, or 0.
long long instanceOf(const Company& company, long long applicationId, long long userId)
{
    // Rows come in ascending id, so if a user had two live instances the lower id would win.
    // Tombstones are passed over, which is what lets an uninstalled application be installed
    // again.
    for (const auto& [id, row] : company.rows("t_instances")) {
        if (row.deleted)
            continue;
        bool sameApp = false;
        bool sameUser = false;
        // Fields are a list of pairs, not a map, so both columns are picked out in one walk.
        // std::get throws if either column holds text, so t_instances rows must keep both as
        // numbers.
        for (const auto& [column, value] : row.fields) {
            if (column == "application_id")
                sameApp = std::get<long long>(value) == applicationId;
            if (column == "user_id")
                sameUser = std::get<long long>(value) == userId;
        }
        if (sameApp && sameUser)
            return id;
    }
    return 0;
}

// The map is sorted, so its last key is the highest id. Deleted rows stay in the table and still
// count here, so the id of an uninstalled instance is not handed out again. With 300001 and 300002
// present the result is 300003; an empty table gives `first`.
long long nextId(const Company& company, const std::string& table, long long first)
{
    const auto& rows = company.rows(table);
    return rows.empty() ? first : std::max(first, rows.rbegin()->first + 1);
}

// Adds `delta` through Company::change, which gives the catalogue row a new data version; writing
// the field directly would leave the heartbeat unaware of it. Nothing happens when the row is
// missing, and change itself refuses a deleted one.
void countInstall(Company& company, long long applicationId, long long delta)
{
    const Company::Row* app = company.find("t_applications", applicationId);
    if (app == nullptr)
        return;
    for (const auto& [column, value] : app->fields) {
        if (column == "install_count") {
            company.change("t_applications", applicationId, column, std::get<long long>(value) + delta);
            return;
        }
    }
}

// The outcome that install and uninstall hand back and the handlers pass to the reply. `data` is
// JSON text on success and empty on refusal.
struct Verdict {
    short code = 0;
    std::string description;
    std::string data;
};

// Reads parameters 0 and 1, which both have to be present and match the one user of the state. A
// removed account fails even with the right token. The caller holds state.mutex.
bool sessionValid(const Request& request, const PlatformState& state)
{
    const auto userId = request.get<unsigned long long>(0);
    const auto token = request.get<std::string>(1);
    return userId && token && *userId == state.user.userId && *token == state.user.token
           && !state.accountRemoved;
}

// Adds a new row rather than reviving an old tombstone, then raises the count. On freshly seeded
// data, installing application 2 creates instance 300003, takes its install_count from 0 to 1 and
// returns {"instanceId":300003}.
Verdict install(PlatformState& state, long long applicationId)
{
    Company& company = state.company;
    const Company::Row* app = company.find("t_applications", applicationId);
    if (app == nullptr || app->deleted)
        return {kNoSuchApplication, "应用不存在", ""};
    const long long userId = static_cast<long long>(state.user.userId);
    // This has to come before the put: uninstall removes one instance per call, so a second live
    // row would survive it.
    if (instanceOf(company, applicationId, userId) != 0)
        return {kAlreadyInstalled, "应用已安装", ""};
    const long long instance = nextId(company, "t_instances", 300001);
    company.put("t_instances", instance,
                {{"application_id", applicationId}, {"create_time", kCreated}, {"user_id", userId}});
    countInstall(company, applicationId, 1);
    return {0, "安装成功", "{\"instanceId\":" + std::to_string(instance) + "}"};
}

// Asks only for a live instance, not for a live catalogue row, so an application that has left the
// catalogue can still be uninstalled.
Verdict uninstall(PlatformState& state, long long applicationId)
{
    Company& company = state.company;
    const long long instance =
        instanceOf(company, applicationId, static_cast<long long>(state.user.userId));
    if (instance == 0)
        return {kNotInstalled, "应用未安装", ""};
    company.remove("t_instances", instance);
    // The ids are gathered first and removed in a second loop, so no row changes while the table
    // is being read.
    std::vector<long long> grants;
    for (const auto& [id, row] : company.rows("t_instance_auth")) {
        for (const auto& [column, value] : row.fields) {
            // Grants already deleted are skipped: remove would stamp their tombstones with a new
            // version and the heartbeat would send them again.
            if (!row.deleted && column == "instance_id" && std::get<long long>(value) == instance)
                grants.push_back(id);
        }
    }
    for (const long long id : grants)
        company.remove("t_instance_auth", id);
    countInstall(company, applicationId, -1);
    return {0, "卸载成功", "{\"instanceId\":" + std::to_string(instance) + "}"};
}

// installationApp_01/_02: user id, token, application id (int) [, platform].
Handler installHandler(const std::string& replyType, bool withPlatform)
{
    return [replyType, withPlatform](Exchange& exchange) {
        const Request& request = exchange.request();
        PlatformState& state = exchange.state();
        // Held from the checks to the reply. Two installs at once could otherwise both find no
        // instance and both add one.
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto applicationId = request.get<int>(2);
        Verdict verdict;
        // The format is checked before the session, so a request without an application id gets
        // -100 even if its token is wrong. The test also makes the later *applicationId valid.
        if (!applicationId || (withPlatform && !request.get<short>(3)))
            verdict = {kMalformed, "请求格式错误", ""};
        else if (!sessionValid(request, state))
            verdict = {kTokenInvalid, "登录已失效", ""};
        else
            verdict = install(state, *applicationId);
        exchange.reply(replyType, verdict.code, verdict.description, verdict.data);
    };
}

// uninstallApp_01/_02: user id, token, application id (u64) [, platform].
Handler uninstallHandler(const std::string& replyType, bool withPlatform)
{
    return [replyType, withPlatform](Exchange& exchange) {
        const Request& request = exchange.request();
        PlatformState& state = exchange.state();
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto applicationId = request.get<unsigned long long>(2);
        Verdict verdict;
        // Same order as for installing: format, then session, then the work itself. The platform
        // only has to be present; its value is not used.
        if (!applicationId || (withPlatform && !request.get<short>(3)))
            verdict = {kMalformed, "请求格式错误", ""};
        else if (!sessionValid(request, state))
            verdict = {kTokenInvalid, "登录已失效", ""};
        else
            verdict = uninstall(state, static_cast<long long>(*applicationId));
        exchange.reply(replyType, verdict.code, verdict.description, verdict.data);
    };
}

} // namespace

void registerApplicationHandlers(HandlerTable& table)
{
    // The _01 and _02 forms share their handler code and differ in the reply type and in whether a
    // fourth parameter is required.
    table["installationApp_01"] = installHandler("InstallationAppResponse_01", false);
    table["installationApp_02"] = installHandler("InstallationAppResponse_02", true);
    table["uninstallApp_01"] = uninstallHandler("UninstallAppResponse_01", false);
    table["uninstallApp_02"] = uninstallHandler("UninstallAppResponse_02", true);
}

} // namespace platform_double
