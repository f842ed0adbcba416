/*
 * Carries out the account operations as request and reply exchanges with a server: registration,
 * password recovery and SMS checks before login, profile and password changes after it. Each
 * function fills a request and hands it to one of two helpers: authCall talks to the
 * authentication server without session data, while sessionCall picks a host from a list and adds
 * the session's user id and token. Account creation and the start of password recovery store the
 * user id from the reply, and the later verification and SMS steps send it, so those steps depend
 * on an earlier call having set it.
 */
#include "account/Account.h"

#include "account/AccountMessages.h"
#include "common/BusinessCall.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "common/Upload.h"
#include "common/Wipe.h"
#include "database/JsonRows.h"

#include <json/value.h>

#include <mutex>

namespace zemto::business {

namespace {

// A pre-login call: one exchange with the authentication server; on the
// success path the description becomes the message and `onSuccess` sees the
// reply.
template <typename Resp, typename Req, typename OnSuccess>
int16_t authCall(const char* command, Req& request, std::string& message, CallCompleted done,
                 OnSuccess onSuccess)
{
    // The call object is given message and done up front, and the code passes through call.finish
    // on success and failure alike.
    BusinessCall call(command, message, done);
    call.toAuthServer();
    Resp reply;
    const int16_t code = call.exchange(request, reply);
    // On any other code the reply is ignored: onSuccess does not run, so the caller's output
    // strings and the stored user id keep their old values.
    if (takesSuccessPath(code)) {
        message = reply.description;
        // Runs before finish, so outputs such as json are already filled when the call is
        // finished. It also runs before this function returns, which lets callers pass lambdas
        // that capture their locals by reference.
        onSuccess(reply);
    }
    return call.finish(code);
}

// For calls that need just the code and the description from the reply.
template <typename Resp, typename Req>
int16_t authCall(const char* command, Req& request, std::string& message, CallCompleted done)
{
    return authCall<Resp>(command, request, message, done, [](const Resp&) {});
}

// A post-login call: connects to a host of `servers` on the configured
// `port`, fills the session's user id and token into the request, and runs
// the exchange as authCall does.
template <typename Resp, typename Req, typename OnSuccess>
int16_t sessionCall(const char* command, const std::vector<std::string>& servers,
                    unsigned short zemto::Config::*port, Req& request, std::string& message, CallCompleted done,
                    OnSuccess onSuccess)
{
    BusinessCall call(command, message, done);
    // The port arrives as a pointer to a Config member and is read from this call's own settings,
    // so one helper serves both the cloud and the authentication port.
    const int16_t connected = call.toServerList(servers, call.settings().*port);
    // With no connection the request is never sent, but the code still goes through finish like
    // any other result.
    if (connected < 0) {
        return call.finish(connected);
    }
    // User id and token come from a single snapshot, so they belong together even if the session
    // changes meanwhile. onSuccess gets the same snapshot and thus sees the id the request was
    // sent with.
    const UserState session = sessionSnapshot();
    request.userId = session.userId;
    request.token = session.token;
    Resp reply;
    const int16_t code = call.exchange(request, reply);
    if (takesSuccessPath(code)) {
        message = reply.description;
        onSuccess(reply, session);
    }
    return call.finish(code);
}

// Shorthand for post-login calls to the cloud servers whose reply carries nothing to keep beyond
// the description.
template <typename Resp, typename Req>
int16_t cloudCall(const char* command, Req& request, std::string& message, CallCompleted done)
{
    return sessionCall<Resp>(command, serverListSnapshot(g_serverList_cloud), &zemto::Config::cloudPort, request,
                             message, done, [](const Resp&, const UserState&) {});
}

// This is the id of the account flow, kept apart from the one in sessionSnapshot() that
// sessionCall sends.
void setSessionUserId(unsigned long long userId)
{
    setAccountFlowUserId(userId);
}

unsigned long long sessionUserId()
{
    return accountFlowUserId();
}

std::string userIdJson(unsigned long long userId)
{
    Json::Value value(Json::objectValue);
    // The cast names the exact 64-bit type of JsonCpp. Where that is a different type from
    // unsigned long long, the constructor call would be ambiguous without it.
    value["userId"] = Json::UInt64(userId);
    return JsonValueToString(value);
}

} // namespace

// On success the new user id goes two ways: into the account flow for the following steps, and to
// the caller in json as an object with the single member userId.
int16_t createAccount_01(const std::string& text1, const std::string& text2, bool flag, int16_t value,
                         std::string& json, std::string& message, CallCompleted done)
{
    CreateAccountRequest_01 request;
    request.text1 = text1;
    request.text2 = text2;
    request.flag = flag;
    request.value = value;
    const int16_t code = authCall<CreateAccountResponse_01>("createAccount_01", request, message, done,
                                                            [&](const CreateAccountResponse_01& reply) {
                                                                setSessionUserId(reply.userId);
                                                                json = userIdJson(reply.userId);
                                                            });
    // The request holds its own copies of the texts, so they are wiped here once the exchange is
    // over, whatever the code. The caller's strings are const and stay as they are.
    wipe(request.text1);
    wipe(request.text2);
    return code;
}

// Works as createAccount_01 does, with a third text that is sent and wiped like the other two.
int16_t createAccount_02(const std::string& text1, const std::string& text2, const std::string& text3,
                         bool flag, int16_t value, std::string& json, std::string& message, CallCompleted done)
{
    CreateAccountRequest_02 request;
    request.text1 = text1;
    request.text2 = text2;
    request.text3 = text3;
    request.flag = flag;
    request.value = value;
    const int16_t code = authCall<CreateAccountResponse_02>("createAccount_02", request, message, done,
                                                            [&](const CreateAccountResponse_02& reply) {
                                                                setSessionUserId(reply.userId);
                                                                json = userIdJson(reply.userId);
                                                            });
    wipe(request.text1);
    wipe(request.text2);
    wipe(request.text3);
    return code;
}

// Fetches the profile and returns it as JSON. Of the reply, the balance alone is also stored in
// the shared user state; the other fields reach just the caller.
int16_t refreshAccount_01(std::string& json, std::string& message, CallCompleted done)
{
    RefreshAccountRequest_01 request;
    return sessionCall<RefreshAccountResponse_01>(
        "refreshAccount_01", serverListSnapshot(g_serverList_cloud), &zemto::Config::cloudPort, request, message,
        done, [&](const RefreshAccountResponse_01& reply, const UserState& session) {
            {
                // g_userState is shared, so the write takes the session lock. The inner block
                // releases it before the JSON is built.
                std::lock_guard<std::mutex> lock(sessionLock());
                g_userState.balance = reply.balance;
            }
            Json::Value value(Json::objectValue);
            value["name"] = reply.name;
            value["mobile"] = reply.mobile;
            value["email"] = reply.email;
            // Taken from the snapshot the request was sent with, not from the reply.
            value["userId"] = Json::UInt64(session.userId);
            value["balance"] = static_cast<double>(reply.balance);
            value["headImage"] = reply.headImage;
            value["introduction"] = reply.introduction;
            json = JsonValueToString(value);
        });
}

int16_t setUserHeadImage_01(const std::string& headImage, std::string& message, CallCompleted done)
{
    SetUserHeadImageRequest_01 request;
    request.headImage = headImage;
    return cloudCall<SetUserHeadImageResponse_01>("setUserHeadImage_01", request, message, done);
}

int16_t editAccountInfo_01(const std::string& text1, const std::string& text2, bool flag1,
                           const std::string& text3, bool flag2, std::string& message, CallCompleted done)
{
    EditAccountInfoRequest_01 request;
    request.text1 = text1;
    request.text2 = text2;
    request.flag1 = flag1;
    request.text3 = text3;
    request.flag2 = flag2;
    return cloudCall<EditAccountInfoResponse_01>("editAccountInfo_01", request, message, done);
}

int16_t editAccountIntroduction_01(const std::string& introduction, std::string& message, CallCompleted done)
{
    EditAccountIntroductionRequest_01 request;
    request.introduction = introduction;
    return cloudCall<EditAccountIntroductionResponse_01>("editAccountIntroduction_01", request, message, done);
}

// Changes the password of the logged-in user. It goes to the authentication servers but needs the
// user id and token, so it uses sessionCall with the auth list and port rather than authCall.
int16_t setLoginPassword_01(const std::string& text1, const std::string& text2, std::string& message,
                            CallCompleted done)
{
    SetLoginPasswordRequest_01 request;
    request.text1 = text1;
    request.text2 = text2;
    const int16_t code = sessionCall<SetLoginPasswordResponse_01>(
        "setLoginPassword_01", serverListSnapshot(g_serverList_auth), &zemto::Config::authPort, request, message,
        done, [](const SetLoginPasswordResponse_01&, const UserState&) {});
    wipe(request.text1);
    wipe(request.text2);
    return code;
}

int16_t verifyMobileExisted_01(const std::string& mobile, std::string& message, CallCompleted done)
{
    VerifyMobileExistedRequest_01 request;
    request.mobile = mobile;
    // The reply names a user id too; it is not the session's.
    return authCall<VerifyMobileExistedResponse_01>("verifyMobileExisted_01", request, message, done);
}

// First step of password recovery: the reply says which user the text belongs to, and that id is
// stored for verifyGetBackLoginPassword_01.
int16_t getBackLoginPassword_01(const std::string& text, std::string& message, CallCompleted done)
{
    GetBackLoginPasswordRequest_01 request;
    request.text = text;
    return authCall<GetBackLoginPasswordResponse_01>(
        "getBackLoginPassword_01", request, message, done,
        [](const GetBackLoginPasswordResponse_01& reply) { setSessionUserId(reply.userId); });
}

int16_t verifyGetBackLoginPassword_01(const std::string& text1, const std::string& text2,
                                      std::string& message, CallCompleted done)
{
    VerifyGetBackLoginPasswordRequest_01 request;
    // The id comes from the account flow, as no login session is needed here.
    // getBackLoginPassword_01 or an account creation must have set it before.
    request.userId = sessionUserId();
    request.text1 = text1;
    request.text2 = text2;
    const int16_t code =
        authCall<VerifyGetBackLoginPasswordResponse_01>("verifyGetBackLoginPassword_01", request, message, done);
    wipe(request.text1);
    wipe(request.text2);
    return code;
}

int16_t sendSMSVerifyCode_01(const std::string& mobile, bool flag, std::string& message, CallCompleted done)
{
    SendSMSVerifyCodeRequest_01 request;
    // Reads the same stored id, so the code is requested for the account the flow last dealt with.
    request.userId = sessionUserId();
    request.mobile = mobile;
    request.flag = flag;
    return authCall<SendSMSVerifyCodeResponse_01>("sendSMSVerifyCode_01", request, message, done);
}

int16_t verifySendSMS_01(const std::string& text1, const std::string& text2, bool flag, std::string& message,
                         CallCompleted done)
{
    VerifySendSMSRequest_01 request;
    request.userId = sessionUserId();
    request.text1 = text1;
    request.text2 = text2;
    request.flag = flag;
    // The reply names a user id too; it is not the session's.
    return authCall<VerifySendSMSResponse_01>("verifySendSMS_01", request, message, done);
}

int16_t addUserMobileUniqueIdentity_01(const std::string& text1, const std::string& text2,
                                       std::string& message, CallCompleted done)
{
    AddUserMobileUniqueIdentityRequest_01 request;
    request.text1 = text1;
    request.text2 = text2;
    return authCall<AddUserMobileUniqueIdentityResponse_01>("addUserMobileUniqueIdentity_01", request, message,
                                                            done);
}

// Works in two steps: uploads the image bytes, then sets the resulting address as the head image
// through the cloud call.
int16_t setUserHeadImageUrl_01(const char* data, int length, const std::string& extName, std::string& address,
                               std::string& message)
{
    std::string uploaded;
    // An upload that reports success but yields no address counts as failed too. The local string
    // keeps the caller's address unchanged in both cases.
    if (httpPostData(data, length, extName, uploaded, message) != 0 || uploaded.empty()) {
        return kUploadFailed;
    }
    // Assigned before the second step, so the caller has the uploaded address even when setting it
    // as head image fails; the returned code is that of the second step.
    address = uploaded;
    return setUserHeadImage_01(uploaded, message);
}

} // namespace zemto::business
