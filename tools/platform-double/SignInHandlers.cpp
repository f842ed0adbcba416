// The sign-in calls: password, share and scan-code logins, the share-login
// verify code, the scan confirmation from the phone, and account removal.

#include "PlatformDouble.h"

#include <mutex>

namespace platform_double {

namespace {

constexpr short kMalformed = -100;
constexpr short kNoSuchAccount = -2;
constexpr short kWrongPassword = -3;
constexpr short kTokenInvalid = -5;
constexpr short kNotBound = -6;
constexpr short kScanNotConfirmed = -7;
constexpr short kWrongVerifyCode = -8;

// The verdict of a sign-in: who signs in, or why not.
struct SignIn {
    short code = 0;
    std::string description;
    const SeedUser* user = nullptr;
};

SignIn accepted(PlatformState& state)
{
    // Every login counts: the heartbeat compares this number to notice a
    // second terminal.
    ++state.user.loginCount;
    return {0, "登录成功", &state.user};
}

// Sends a sign-in reply of class `typeName`. LoginResponse_01 carries an int
// where the others carry the head-image address.
void replySignIn(Exchange& exchange, const std::string& typeName, const SignIn& verdict,
                 const PlatformState& state)
{
    static const SeedUser nobody{};
    const SeedUser& user = verdict.user != nullptr ? *verdict.user : nobody;
    const unsigned long long userId = verdict.user != nullptr ? user.userId : 0ULL;
    const std::string token = verdict.user != nullptr ? user.token : "";
    const std::string name = verdict.user != nullptr ? user.name : "";
    const std::string mobile = verdict.user != nullptr ? user.mobile : "";
    const std::string key = verdict.user != nullptr ? user.key : "";
    const unsigned long long loginCount = verdict.user != nullptr ? user.loginCount : 0ULL;
    const float balance = verdict.user != nullptr ? user.balance : 0.0f;
    if (typeName == "LoginResponse_01") {
        exchange.reply(typeName, verdict.code, verdict.description, userId, token, name, mobile, 0,
                       loginCount, balance, key, state.cloudServers, state.imServers, state.fileServers);
    } else {
        const std::string headImg = verdict.user != nullptr ? user.headImg : "";
        exchange.reply(typeName, verdict.code, verdict.description, userId, token, name, mobile, headImg,
                       loginCount, balance, key, state.cloudServers, state.imServers, state.fileServers);
    }
}

// A user signs in by the phone number or by the account number (the user
// id), as the login window's hint "账号/手机号" offers; the remembered
// account is the account number.
bool namesUser(const std::string& account, const SeedUser& user)
{
    return account == user.account || account == std::to_string(user.userId);
}

// login_01, login_02, login_03: account, password, client type, extra text, "" [, platform id].
Handler passwordLogin(const std::string& replyType)
{
    return [replyType](Exchange& exchange) {
        const Request& request = exchange.request();
        PlatformState& state = exchange.state();
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto account = request.get<std::string>(0);
        const auto password = request.get<std::string>(1);
        SignIn verdict;
        if (!account || !password || !request.get<short>(2)) {
            verdict = {kMalformed, "请求格式错误", nullptr};
        } else if (!namesUser(*account, state.user) || state.accountRemoved) {
            verdict = {kNoSuchAccount, "账号不存在", nullptr};
        } else if (*password != state.user.password) {
            verdict = {kWrongPassword, "密码错误", nullptr};
        } else {
            verdict = accepted(state);
        }
        replySignIn(exchange, replyType, verdict, state);
    };
}

// shareLogin_01: share text, a short, client type, "", platform id.
void shareLogin(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto text = exchange.request().get<std::string>(0);
    SignIn verdict;
    if (!text) {
        verdict = {kMalformed, "请求格式错误", nullptr};
    } else if (*text != state.user.shareText || state.accountRemoved) {
        verdict = {kNotBound, "该账号尚未绑定", nullptr};
    } else {
        verdict = accepted(state);
    }
    replySignIn(exchange, "ShareLoginResponse_01", verdict, state);
}

// scanCodeLogin_01: scan code, client type, "", platform id. A code signs in
// once the phone has confirmed it.
void scanCodeLogin(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto code = exchange.request().get<std::string>(0);
    SignIn verdict;
    if (!code) {
        verdict = {kMalformed, "请求格式错误", nullptr};
    } else if (state.confirmedScanCodes.erase(*code) == 0) {
        state.lastUnconfirmedScanCode = *code;
        verdict = {kScanNotConfirmed, "等待扫码确认", nullptr};
    } else {
        verdict = accepted(state);
    }
    replySignIn(exchange, "ScanCodeLoginResponse_01", verdict, state);
}

bool verifyCodeMatches(const PlatformState& state, const std::string& mobile, const std::string& code)
{
    const auto sent = state.sentVerifyCodes.find(mobile);
    return sent != state.sentVerifyCodes.end() && sent->second == code;
}

// verifyShareLoginSMS_01: share text, mobile, verify code, a short, client type.
void verifyShareLoginSMS(Exchange& exchange)
{
    const Request& request = exchange.request();
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto mobile = request.get<std::string>(1);
    const auto code = request.get<std::string>(2);
    SignIn verdict;
    if (!request.get<std::string>(0) || !mobile || !code) {
        verdict = {kMalformed, "请求格式错误", nullptr};
    } else if (!verifyCodeMatches(state, *mobile, *code)) {
        verdict = {kWrongVerifyCode, "验证码错误", nullptr};
    } else {
        verdict = accepted(state);
    }
    replySignIn(exchange, "VerifyShareLoginSMSResponse_01", verdict, state);
}

// shareLoginCreateAccount_01: share text, mobile, verify code, password, a
// short, client type, "". The double signs the seeded user in.
void shareLoginCreateAccount(Exchange& exchange)
{
    const Request& request = exchange.request();
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto mobile = request.get<std::string>(1);
    const auto code = request.get<std::string>(2);
    SignIn verdict;
    if (!mobile || !code) {
        verdict = {kMalformed, "请求格式错误", nullptr};
    } else if (!verifyCodeMatches(state, *mobile, *code)) {
        verdict = {kWrongVerifyCode, "验证码错误", nullptr};
    } else {
        state.accountRemoved = false;
        verdict = accepted(state);
    }
    replySignIn(exchange, "ShareLoginCreateAccountResponse_01", verdict, state);
}

// getShareLoginVerifyCode_01: the mobile number to send the code to.
void getShareLoginVerifyCode(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto mobile = exchange.request().get<std::string>(0);
    if (!mobile) {
        exchange.reply("GetShareLoginVerifyCodeResponse_01", kMalformed, "请求格式错误");
        return;
    }
    state.sentVerifyCodes[*mobile] = state.user.verifyCode;
    exchange.reply("GetShareLoginVerifyCodeResponse_01", 0, "验证码已发送");
}

bool sessionValid(const Request& request, const PlatformState& state)
{
    const auto userId = request.get<unsigned long long>(0);
    const auto token = request.get<std::string>(1);
    return userId && token && *userId == state.user.userId && *token == state.user.token &&
           !state.accountRemoved;
}

// updateScanCodeLoginUserId_01: user id, token, scan code, a second text.
// The phone confirms the scan code for its signed-in user.
void updateScanCodeLoginUserId(Exchange& exchange)
{
    const Request& request = exchange.request();
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto scanCode = request.get<std::string>(2);
    if (!sessionValid(request, state)) {
        exchange.reply("UpdateScanCodeLoginUserIdResponse_01", kTokenInvalid, "登录已失效");
        return;
    }
    if (!scanCode) {
        exchange.reply("UpdateScanCodeLoginUserIdResponse_01", kMalformed, "请求格式错误");
        return;
    }
    state.confirmedScanCodes.insert(*scanCode);
    exchange.reply("UpdateScanCodeLoginUserIdResponse_01", 0, "扫码成功");
}

// logoffUser_01: user id, token, "".
void logoffUser(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!sessionValid(exchange.request(), state)) {
        exchange.reply("LogoffUserResponse_01", kTokenInvalid, "登录已失效");
        return;
    }
    state.accountRemoved = true;
    exchange.reply("LogoffUserResponse_01", 0, "账号已注销");
}

} // namespace

void registerSignInHandlers(HandlerTable& table)
{
    table["login_01"] = passwordLogin("LoginResponse_01");
    table["login_02"] = passwordLogin("LoginResponse_02");
    table["login_03"] = passwordLogin("LoginResponse_03");
    table["shareLogin_01"] = shareLogin;
    table["scanCodeLogin_01"] = scanCodeLogin;
    table["verifyShareLoginSMS_01"] = verifyShareLoginSMS;
    table["shareLoginCreateAccount_01"] = shareLoginCreateAccount;
    table["getShareLoginVerifyCode_01"] = getShareLoginVerifyCode;
    table["updateScanCodeLoginUserId_01"] = updateScanCodeLoginUserId;
    table["logoffUser_01"] = logoffUser;
}

} // namespace platform_double
