// The messaging server's calls.

#include "PlatformDouble.h"

#include <mutex>

namespace platform_double {

namespace {

// disConnectIM_01: user id, token, employee id, client type, reason.
void disConnectIM(Exchange& exchange)
{
    const Request& request = exchange.request();
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto userId = request.get<unsigned long long>(0);
    const auto token = request.get<std::string>(1);
    if (!userId || !token || *userId != state.user.userId || *token != state.user.token) {
        exchange.reply("DisConnectIMResponse_01", -5, "登录已失效");
        return;
    }
    exchange.reply("DisConnectIMResponse_01", 0, "已断开");
}

} // namespace

void registerMessagingHandlers(HandlerTable& table)
{
    table["disConnectIM_01"] = disConnectIM;
}

} // namespace platform_double
