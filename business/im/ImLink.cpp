#include "im/ImLink.h"

#include "common/BusinessCall.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "im/DisConnectIMMessages.h"

std::atomic<bool> g_disconnectIM{false};
std::atomic<uint64_t> g_employeeId{0};

namespace zemto::business {

int16_t disConnectIM_01(int reason, std::string& message, CallCompleted done)
{
    g_disconnectIM = true;
    // The shutdown inside close() also wakes a receive blocked on the link.
    g_socket_im.close();

    BusinessCall call("disConnectIM_01", message, done);
    const int16_t connected =
        call.toServerList(serverListSnapshot(g_serverList_im), call.settings().imPort);
    if (connected < 0) {
        call.close();
        return connected;
    }

    const UserState session = sessionSnapshot();
    DisConnectIMRequest_01 request;
    request.userId = session.userId;
    request.token = session.token;
    request.employeeId = g_employeeId;
    request.clientType = session.clientType;
    request.reason = static_cast<short>(reason);

    DisConnectIMResponse_01 reply;
    const int16_t code = call.exchange(request, reply);
    if (takesSuccessPath(code)) {
        message = reply.description;
    }
    return call.finish(code);
}

} // namespace zemto::business
