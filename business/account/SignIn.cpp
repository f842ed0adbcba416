#include "account/SignIn.h"

#include "account/SignInMessages.h"
#include "common/BusinessCall.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "common/Wipe.h"
#include "database/JsonRows.h"
#include "heartbeat/HeartbeatThread.h"
#include "im/ImLink.h"
#include "utils/Utils.h"

#include <json/value.h>

#include <iostream>
#include <mutex>
#include <type_traits>
#include <vector>

namespace zemto::business {

namespace {

// The platform id as the requests carry it: its low 16 bits.
short platformId()
{
    return static_cast<short>(static_cast<uint16_t>(g_clientPlatform.load() & 0xFFFFu));
}

// The most hosts kept of each server list of a sign-in reply. The server
// choice draws positions at random until every one has failed, so a long
// list of dead hosts would hold every later call for minutes.
constexpr size_t kMaxServers = 64;

// Replaces `list` with the comma-separated hosts of `text`, keeping the first
// kMaxServers of them.
void takeServerList(const std::string& text, std::vector<std::string>& list, const char* which)
{
    mivat::utils::splitString(text, list, ",");
    if (list.size() > kMaxServers) {
        std::cout << "\nWARNING the " << which << " server list holds " << list.size()
                  << " hosts; the first " << kMaxServers << " are kept" << std::flush;
        list.resize(kMaxServers);
    }
}

// Opens the session from a sign-in reply.
void startSession(const SignInReply& reply, int16_t clientType, const std::string& authHost)
{
    {
        std::lock_guard<std::mutex> lock(sessionLock());
        g_userState.userId = reply.userId;
        g_userState.token = reply.token;
        g_userState.balance = reply.balance;
        g_userState.loginCount = reply.loginCount;
        g_userState.clientType = clientType;
        resetAccountFlowUserIdLocked();
        // Never cleared: after n logins the list holds the host n times.
        g_serverList_auth.push_back(authHost);
        takeServerList(reply.cloudServers, g_serverList_cloud, "cloud");
        takeServerList(reply.fileServers, g_serverList_file, "file");
        takeServerList(reply.imServers, g_serverList_im, "im");
    }
    g_isLogin = true;
    _heartbeatStoping = false;
}

std::string loginJson(const SignInReply& reply, bool withHeadImage)
{
    Json::Value value(Json::objectValue);
    value["userId"] = Json::UInt64(reply.userId);
    value["token"] = reply.token;
    value["name"] = reply.name;
    value["mobile"] = reply.mobile;
    value["key"] = reply.key;
    if (withHeadImage) {
        value["headImg"] = reply.headImg;
    }
    return JsonValueToString(value);
}

// Whether a sign-in's answer may replace a session that is open already. A
// sign-in the user asked for does; a scan-code answer does not: its question
// may have been on its way while the user signed in by another road, and
// the session that road opened is the one a window shows.
enum class OpenSession { Replacing, OnlyWhenNoneIsOpen };

// Makes the decision whether an answer opens its session one step with the
// opening itself, so that no sign-in opens a session between another one's
// check and its opening. Held across the retirement of a heartbeat thread,
// which waits a bounded time (about a second), never on the network.
std::mutex& openingLock()
{
    static std::mutex lock;
    return lock;
}

// Opens the session of a sign-in's answer unless `rule` keeps the one that is
// open; false when it does.
bool openSession(const SignInReply& reply, int16_t clientType, const std::string& authHost, OpenSession rule)
{
    std::lock_guard<std::mutex> opening(openingLock());
    if (rule == OpenSession::OnlyWhenNoneIsOpen && g_isLogin)
        return false;
    // A heartbeat thread still running belongs to the session being
    // replaced: it ends before the new session opens, so that it never runs
    // on into the new one.
    retireHeartbeat();
    startSession(reply, clientType, authHost);
    return true;
}

// Every login call: one exchange with the authentication server and, on the
// success path, the session and the JSON text from the reply.
template <typename Resp, typename Req>
int16_t signIn(const char* command, Req& request, int16_t clientType, std::string& json,
               std::string& message, CallCompleted done, OpenSession rule = OpenSession::Replacing)
{
    BusinessCall call(command, message, done);
    call.toAuthServer();
    Resp reply;
    const int16_t code = call.exchange(request, reply);
    if (!takesSuccessPath(code)) {
        return call.finish(code);
    }
    message = reply.description;
    if (!openSession(reply, clientType, call.settings().authHost, rule)) {
        std::cout << "\nINFO " << command << " answered " << code
                  << " once a session was open: the answer is dropped, the session stays" << std::flush;
        return call.finish(kSessionAlreadyOpen);
    }
    json = loginJson(reply, !std::is_same_v<Resp, LoginResponse_01>);
    return call.finish(code);
}

template <typename Req>
Req passwordRequest(const std::string& account, const std::string& password,
                    const std::string& extra, int16_t clientType)
{
    Req request;
    request.account = account;
    request.password = password;
    request.clientType = clientType;
    request.extra = extra;
    return request;
}

} // namespace

int16_t login_01(const std::string& account, const std::string& password, const std::string& extra,
                 int16_t clientType, std::string& json, std::string& message, CallCompleted done)
{
    auto request = passwordRequest<LoginRequest_01>(account, password, extra, clientType);
    const int16_t code = signIn<LoginResponse_01>("login_01", request, clientType, json, message, done);
    wipe(request.password);
    return code;
}

int16_t login_02(const std::string& account, const std::string& password, const std::string& extra,
                 int16_t clientType, std::string& json, std::string& message, CallCompleted done)
{
    auto request = passwordRequest<LoginRequest_02>(account, password, extra, clientType);
    const int16_t code = signIn<LoginResponse_02>("login_02", request, clientType, json, message, done);
    wipe(request.password);
    return code;
}

int16_t login_03(const std::string& account, const std::string& password, const std::string& extra,
                 int16_t clientType, std::string& json, std::string& message, CallCompleted done)
{
    auto request = passwordRequest<LoginRequest_03>(account, password, extra, clientType);
    request.platformId = platformId();
    const int16_t code = signIn<LoginResponse_03>("login_03", request, clientType, json, message, done);
    wipe(request.password);
    return code;
}

int16_t shareLogin_01(const std::string& text, int16_t value, int16_t clientType, std::string& json,
                      std::string& message, CallCompleted done)
{
    ShareLoginRequest_01 request;
    request.text = text;
    request.value = value;
    request.clientType = clientType;
    request.platformId = platformId();
    return signIn<ShareLoginResponse_01>("shareLogin_01", request, clientType, json, message, done);
}

int16_t scanCodeLogin_01(const std::string& scanCode, int16_t clientType, std::string& json,
                         std::string& message, CallCompleted done)
{
    ScanCodeLoginRequest_01 request;
    request.scanCode = scanCode;
    request.clientType = clientType;
    request.platformId = platformId();
    return signIn<ScanCodeLoginResponse_01>("scanCodeLogin_01", request, clientType, json, message,
                                            done, OpenSession::OnlyWhenNoneIsOpen);
}

int16_t verifyShareLoginSMS_01(const std::string& text1, const std::string& text2,
                               const std::string& text3, int16_t value, int16_t clientType,
                               std::string& json, std::string& message, CallCompleted done)
{
    VerifyShareLoginSMSRequest_01 request;
    request.text1 = text1;
    request.text2 = text2;
    request.text3 = text3;
    request.value = value;
    request.clientType = clientType;
    return signIn<VerifyShareLoginSMSResponse_01>("verifyShareLoginSMS_01", request, clientType, json,
                                                  message, done);
}

int16_t shareLoginCreateAccount_01(const std::string& text1, const std::string& text2,
                                   const std::string& text3, const std::string& text4, int16_t value,
                                   int16_t clientType, std::string& json, std::string& message,
                                   CallCompleted done)
{
    ShareLoginCreateAccountRequest_01 request;
    request.text1 = text1;
    request.text2 = text2;
    request.text3 = text3;
    request.text4 = text4;
    request.value = value;
    request.clientType = clientType;
    return signIn<ShareLoginCreateAccountResponse_01>("shareLoginCreateAccount_01", request,
                                                      clientType, json, message, done);
}

int16_t getShareLoginVerifyCode_01(const std::string& text, std::string& message, CallCompleted done)
{
    BusinessCall call("getShareLoginVerifyCode_01", message, done);
    call.toAuthServer();
    GetShareLoginVerifyCodeRequest_01 request;
    request.text = text;
    GetShareLoginVerifyCodeResponse_01 reply;
    const int16_t code = call.exchange(request, reply);
    if (takesSuccessPath(code)) {
        message = reply.description;
    }
    return call.finish(code);
}

int16_t updateScanCodeLoginUserId_01(const std::string& first, const std::string& second,
                                     std::string& message, CallCompleted done)
{
    BusinessCall call("updateScanCodeLoginUserId_01", message, done);
    const int16_t connected =
        call.toServerList(serverListSnapshot(g_serverList_cloud), call.settings().cloudPort);
    if (connected < 0) {
        return call.finish(connected);
    }
    const UserState session = sessionSnapshot();
    UpdateScanCodeLoginUserIdRequest_01 request;
    request.userId = session.userId;
    request.token = session.token;
    request.first = first;
    request.second = second;
    UpdateScanCodeLoginUserIdResponse_01 reply;
    const int16_t code = call.exchange(request, reply);
    if (takesSuccessPath(code)) {
        message = reply.description;
    }
    return call.finish(code);
}

int16_t logoffUser_01(std::string& message, CallCompleted done)
{
    BusinessCall call("logoffUser_01", message, done);
    const int16_t connected =
        call.toServerList(serverListSnapshot(g_serverList_cloud), call.settings().cloudPort);
    if (connected < 0) {
        return call.finish(connected);
    }
    const UserState session = sessionSnapshot();
    LogoffUserRequest_01 request;
    request.userId = session.userId;
    request.token = session.token;
    LogoffUserResponse_01 reply;
    const int16_t code = call.exchange(request, reply);
    if (!takesSuccessPath(code)) {
        return call.finish(code);
    }
    call.close();
    message = reply.description;
    g_isLogin = false;
    // The messaging disconnect's outcome shows only in the message text.
    disConnectIM_01(0, message);
    return 0;
}

int16_t logout_01(int reason, std::string& message, CallCompleted)
{
    g_isLogin = false;
    disConnectIM_01(reason, message);
    return 0;
}

} // namespace zemto::business
