/*
 * Runs the install and uninstall calls through one shared template. The public functions only
 * choose the request and reply classes, fill in the application id and platform and pass the
 * command name; operateApp then connects, adds the user id and token, exchanges the packets and
 * applies the results. Its exits all go through BusinessCall::finish, so the callback is notified
 * after a failure as well as after a success.
 */
#include "applications/AppInstall.h"

#include "applications/AppInstallMessages.h"
#include "common/BusinessCall.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "heartbeat/Heartbeat.h"

namespace zemto::business {

std::string bussinessData;

namespace {

// Sequence number of the heartbeat that follows an install or uninstall.
constexpr uint64_t kAfterInstallSequence = 50;

template <class Request, class Reply>
int16_t operateApp(const char* command, Request& request, std::string& message, CallCompleted done)
{
    BusinessCall call(command, message, done);
    const int16_t connected =
        call.toServerList(serverListSnapshot(g_serverList_cloud), call.settings().cloudPort);
    if (connected < 0)
        return call.finish(connected);

    // The session is read after the connection stands, so the request carries the user id and
    // token as they are just before sending.
    const UserState session = sessionSnapshot();
    request.userId = session.userId;
    request.token = session.token;
    Reply reply;
    const int16_t code = call.exchange(request, reply);
    if (!takesSuccessPath(code))
        return call.finish(code);

    // `call` refers to this same string, so the text set here is what finish hands to the
    // callback.
    message = reply.description;
    heart_02(kAfterInstallSequence, true);
    // Reached only on the success path and after the heartbeat, so a failed call leaves the
    // previous text in place.
    bussinessData = reply.data;
    return call.finish(code);
}

int installId(uint64_t applicationId)
{
    // Keeps the low 32 bits: 4294967301 (0x100000005) becomes 5, and an id with bit 31 set comes
    // out negative, 4294967295 as -1.
    return static_cast<int>(static_cast<uint32_t>(applicationId & 0xFFFFFFFFu));
}

} // namespace

int16_t installationApp(uint64_t applicationId, std::string& message, CallCompleted done)
{
    if (g_clientPlatform.load() == 2)
        return installationApp_02(applicationId, 2, message, done);
    return installationApp_01(applicationId, message, done);
}

int16_t installationApp_01(uint64_t applicationId, std::string& message, CallCompleted done)
{
    InstallationAppRequest_01 request;
    request.applicationId = installId(applicationId);
    return operateApp<InstallationAppRequest_01, InstallationAppResponse_01>(
        "installationApp_01", request, message, done);
}

int16_t installationApp_02(uint64_t applicationId, int16_t platform, std::string& message,
                           CallCompleted done)
{
    InstallationAppRequest_02 request;
    request.applicationId = installId(applicationId);
    request.platform = platform;
    return operateApp<InstallationAppRequest_02, InstallationAppResponse_02>(
        "installationApp_02", request, message, done);
}

int16_t uninstallApp_01(uint64_t applicationId, std::string& message, CallCompleted done)
{
    UninstallAppRequest_01 request;
    request.applicationId = applicationId;
    return operateApp<UninstallAppRequest_01, UninstallAppResponse_01>("uninstallApp_01", request,
                                                                        message, done);
}

int16_t uninstallApp_02(uint64_t applicationId, int16_t platform, std::string& message,
                        CallCompleted done)
{
    UninstallAppRequest_02 request;
    request.applicationId = applicationId;
    request.platform = platform;
    return operateApp<UninstallAppRequest_02, UninstallAppResponse_02>("uninstallApp_02", request,
                                                                        message, done);
}

} // namespace zemto::business
