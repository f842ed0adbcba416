// The heartbeats: the full one ("heart_08") reports the changes of all twelve
// mirrored tables, the light one ("heart_09") those of the five application
// tables, each since the version the client sent for the table.

#include "PlatformDouble.h"

#include <mutex>

namespace platform_double {

namespace {

constexpr short kMalformed = -100;
constexpr short kTokenInvalid = -5;

// Field positions of the request: user id, token, sequence, login count, the
// table versions in the order of Company::tableNames(), the platform.
constexpr size_t kFirstVersion = 4;

std::string loginInfo(const SeedUser& user)
{
    const std::string count = std::to_string(user.loginCount);
    return "{\"login_count\":" + count + ",\"login_count_pad\":0,\"login_count_phone\":0,"
           "\"login_count_wexla\":" + count + "}";
}

// The verdict on a heartbeat request that names `tables` versions; fills
// `texts` with the changed rows when the request is good.
short answer(const Request& request, PlatformState& state, size_t tables,
             std::vector<std::string>& texts, std::string& description)
{
    texts.assign(tables, std::string());
    const auto userId = request.get<unsigned long long>(0);
    const auto token = request.get<std::string>(1);
    bool wellFormed = userId && token && request.get<unsigned long long>(2)
                      && request.get<unsigned long long>(3)
                      && request.get<short>(kFirstVersion + tables);
    for (size_t i = 0; i < tables; ++i)
        wellFormed = wellFormed && request.get<unsigned long long>(kFirstVersion + i);
    if (!wellFormed) {
        description = "请求格式错误";
        return kMalformed;
    }
    if (*userId != state.user.userId || *token != state.user.token || state.accountRemoved) {
        description = "登录已失效";
        return kTokenInvalid;
    }
    const auto& names = Company::tableNames();
    for (size_t i = 0; i < tables; ++i)
        texts[i] = state.company.changesSince(names[i], *request.get<unsigned long long>(kFirstVersion + i));
    description = "成功";
    return 0;
}

void fullHeartbeat(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<std::string> t;
    std::string description;
    const short code = answer(exchange.request(), state, 12, t, description);
    exchange.reply("HeartResponse_08", code, description, loginInfo(state.user), std::string(), t[0],
                   t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]);
}

void lightHeartbeat(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<std::string> t;
    std::string description;
    const short code = answer(exchange.request(), state, 5, t, description);
    exchange.reply("HeartResponse_09", code, description, loginInfo(state.user), std::string(), t[0],
                   t[1], t[2], t[3], t[4]);
}

} // namespace

void registerHeartbeatHandlers(HandlerTable& table)
{
    table["heart_08"] = fullHeartbeat;
    table["heart_09"] = lightHeartbeat;
}

} // namespace platform_double
