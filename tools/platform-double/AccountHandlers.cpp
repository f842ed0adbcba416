// The account calls: registration, the account record of the signed-in
// user, the login password and its recovery, and SMS verification.

#include "PlatformDouble.h"

#include <mutex>

namespace platform_double {

namespace {

// Negative values are the refusals sent as a reply's status; the handlers send 0 for success.
constexpr short kMalformed = -100;
constexpr short kNoSuchAccount = -2;
constexpr short kWrongPassword = -3;
constexpr short kTokenInvalid = -5;
constexpr short kWrongVerifyCode = -8;
constexpr short kAccountExists = -10;

const char* const kMalformedText = "请求格式错误";

// Compares parameters 0 and 1 with the one user the state holds. A missing parameter counts as an
// invalid session, and so does a removed account even when its token matches. The caller must hold
// state.mutex.
bool sessionValid(const Request& request, const PlatformState& state)
{
    const auto userId = request.get<unsigned long long>(0);
    const auto token = request.get<std::string>(1);
    return userId && token && *userId == state.user.userId && *token == state.user.token &&
           !state.accountRemoved;
}

// A number that was sent no code never matches. The entry is not used up by a match: a code
// accepted by verifySendSMS_01 still works in verifyGetBackLoginPassword_01. The caller must hold
// state.mutex.
bool verifyCodeMatches(const PlatformState& state, const std::string& mobile, const std::string& code)
{
    const auto sent = state.sentVerifyCodes.find(mobile);
    return sent != state.sentVerifyCodes.end() && sent->second == code;
}

// createAccount_01: account, password, a bool, a short, "".
// createAccount_02: account, password, a third text, a bool, a short, "".
// The seeded account exists already; any other gets the next id.
Handler createAccount(const std::string& replyType, size_t textCount)
{
    // Captured by copy, because the handler stays in the table long after this function has
    // returned.
    return [replyType, textCount](Exchange& exchange) {
        const Request& request = exchange.request();
        PlatformState& state = exchange.state();
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto account = request.get<std::string>(0);
        // The parameters after the leading texts move with textCount: with 2 the bool, short and
        // last text are at 2, 3 and 4, with 3 they are at 3, 4 and 5. They only have to be present
        // with the right type; their values are not used.
        if (!account || !request.get<std::string>(1) || !request.get<bool>(textCount) ||
            !request.get<short>(textCount + 1) || !request.get<std::string>(textCount + 2)) {
            // The id is sent as 0 in refusals too, so the reply has the same fields whatever the
            // outcome.
            exchange.reply(replyType, kMalformed, kMalformedText, 0ULL);
        } else if (*account == state.user.account && !state.accountRemoved) {
            // Once the seeded account is removed, its name is free again and falls through to the
            // success below.
            exchange.reply(replyType, kAccountExists, "账号已存在", 0ULL);
        } else {
            // Replies with the current number and then advances it. Nothing else is stored:
            // state.user remains the seeded account, and registering the same new name twice gives
            // two different ids.
            exchange.reply(replyType, 0, "注册成功", state.nextUserId++);
        }
    };
}

// refreshAccount_01: user id, token.
void refreshAccount(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const SeedUser& user = state.user;
    if (!sessionValid(exchange.request(), state)) {
        // Empty values stand in for name, mobile, email, balance, head image and introduction, in
        // the order of the successful reply below; a field added to one must be added to the
        // other.
        exchange.reply("RefreshAccountResponse_01", kTokenInvalid, "登录已失效", std::string(), std::string(),
                       std::string(), 0.0f, std::string(), std::string());
        return;
    }
    exchange.reply("RefreshAccountResponse_01", 0, "查询成功", user.name, user.mobile, user.email, user.balance,
                   user.headImg, user.introduction);
}

// A post-login call that changes the account: checks the session, then
// lets `apply` answer.
template <typename Apply>
Handler sessionEdit(const std::string& replyType, Apply apply)
{
    // The lock taken here is held until apply returns, so session check and change are one step
    // for other handlers. An apply function must not lock state.mutex again, as std::mutex is not
    // recursive, and it has to send the reply itself.
    return [replyType, apply](Exchange& exchange) {
        PlatformState& state = exchange.state();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!sessionValid(exchange.request(), state)) {
            // replyType serves only this refusal. The apply function names its own reply, so the
            // two names must agree where the handler is registered.
            exchange.reply(replyType, kTokenInvalid, "登录已失效");
            return;
        }
        apply(exchange, state);
    };
}

// setUserHeadImage_01: user id, token, the image's address.
void setUserHeadImage(Exchange& exchange, PlatformState& state)
{
    // Parameters 0 and 1 were checked by sessionEdit, so the call's own parameters start at 2.
    const auto address = exchange.request().get<std::string>(2);
    if (!address) {
        exchange.reply("SetUserHeadImageResponse_01", kMalformed, kMalformedText);
        return;
    }
    state.user.headImg = *address;
    exchange.reply("SetUserHeadImageResponse_01", 0, "头像已更新");
}

// editAccountInfo_01: user id, token, name, e-mail, a bool, a text, a bool.
void editAccountInfo(Exchange& exchange, PlatformState& state)
{
    const Request& request = exchange.request();
    const auto name = request.get<std::string>(2);
    const auto email = request.get<std::string>(3);
    // Everything is checked before the first assignment, so a malformed request leaves the record
    // as it was. The two bools and the text between them are required but not stored.
    if (!name || !email || !request.get<bool>(4) || !request.get<std::string>(5) || !request.get<bool>(6)) {
        exchange.reply("EditAccountInfoResponse_01", kMalformed, kMalformedText);
        return;
    }
    state.user.name = *name;
    state.user.email = *email;
    exchange.reply("EditAccountInfoResponse_01", 0, "资料已保存");
}

// editAccountIntroduction_01: user id, token, the introduction.
void editAccountIntroduction(Exchange& exchange, PlatformState& state)
{
    const auto introduction = exchange.request().get<std::string>(2);
    if (!introduction) {
        exchange.reply("EditAccountIntroductionResponse_01", kMalformed, kMalformedText);
        return;
    }
    state.user.introduction = *introduction;
    exchange.reply("EditAccountIntroductionResponse_01", 0, "简介已保存");
}

// setLoginPassword_01: user id, token, old password, new password.
void setLoginPassword(Exchange& exchange, PlatformState& state)
{
    const Request& request = exchange.request();
    const auto oldPassword = request.get<std::string>(2);
    const auto newPassword = request.get<std::string>(3);
    if (!oldPassword || !newPassword) {
        exchange.reply("SetLoginPasswordResponse_01", kMalformed, kMalformedText);
    } else if (*oldPassword != state.user.password) {
        exchange.reply("SetLoginPasswordResponse_01", kWrongPassword, "原密码错误");
    } else {
        // The token is left alone, so the session that changed the password stays valid.
        state.user.password = *newPassword;
        exchange.reply("SetLoginPasswordResponse_01", 0, "密码已修改");
    }
}

// verifyMobileExisted_01: 0, mobile number. Names the account that has it.
void verifyMobileExisted(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto mobile = exchange.request().get<std::string>(1);
    // Asked without a session: the number in parameter 0 has to be there, but its value is not
    // looked at.
    if (!mobile || !exchange.request().get<unsigned long long>(0)) {
        exchange.reply("VerifyMobileExistedResponse_01", kMalformed, kMalformedText, 0ULL);
    } else if (*mobile != state.user.mobile || state.accountRemoved) {
        // A removed account answers like an unknown number.
        exchange.reply("VerifyMobileExistedResponse_01", kNoSuchAccount, "手机号未注册", 0ULL);
    } else {
        exchange.reply("VerifyMobileExistedResponse_01", 0, "手机号已注册", state.user.userId);
    }
}

// getBackLoginPassword_01: 0, the account or its mobile number. Names the
// account to recover.
void getBackLoginPassword(Exchange& exchange)
{
    // The first step of password recovery. The id it returns goes into
    // verifyGetBackLoginPassword_01, which also needs a code that sendSMSVerifyCode_01 has
    // recorded for the account's mobile number.
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto text = exchange.request().get<std::string>(1);
    if (!text || !exchange.request().get<unsigned long long>(0)) {
        exchange.reply("GetBackLoginPasswordResponse_01", kMalformed, kMalformedText, 0ULL);
    } else if ((*text != state.user.account && *text != state.user.mobile) || state.accountRemoved) {
        exchange.reply("GetBackLoginPasswordResponse_01", kNoSuchAccount, "账号不存在", 0ULL);
    } else {
        exchange.reply("GetBackLoginPasswordResponse_01", 0, "请验证手机号", state.user.userId);
    }
}

// sendSMSVerifyCode_01: user id, mobile number, a bool. "Sends" the code.
void sendSMSVerifyCode(Exchange& exchange)
{
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto mobile = exchange.request().get<std::string>(1);
    if (!mobile || !exchange.request().get<unsigned long long>(0) || !exchange.request().get<bool>(2)) {
        exchange.reply("SendSMSVerifyCodeResponse_01", kMalformed, kMalformedText);
        return;
    }
    // Any number is accepted and gets the same code from the seeded user, so a test knows it
    // beforehand. What counts later is which numbers have an entry here; sending again leaves the
    // same code in place.
    state.sentVerifyCodes[*mobile] = state.user.verifyCode;
    exchange.reply("SendSMSVerifyCodeResponse_01", 0, "验证码已发送");
}

// verifySendSMS_01: user id, mobile number, verify code, a bool.
void verifySendSMS(Exchange& exchange)
{
    const Request& request = exchange.request();
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto userId = request.get<unsigned long long>(0);
    const auto mobile = request.get<std::string>(1);
    const auto code = request.get<std::string>(2);
    if (!userId || !mobile || !code || !request.get<bool>(3)) {
        exchange.reply("VerifySendSMSResponse_01", kMalformed, kMalformedText, 0ULL);
    } else if (!verifyCodeMatches(state, *mobile, *code)) {
        exchange.reply("VerifySendSMSResponse_01", kWrongVerifyCode, "验证码错误", 0ULL);
    } else {
        // The id is handed back as the caller sent it, without comparing it with the seeded user;
        // only number and code are checked.
        exchange.reply("VerifySendSMSResponse_01", 0, "验证成功", *userId);
    }
}

// verifyGetBackLoginPassword_01: user id of the account to recover, the
// verify code sent to its mobile number, the new password.
void verifyGetBackLoginPassword(Exchange& exchange)
{
    const Request& request = exchange.request();
    PlatformState& state = exchange.state();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto userId = request.get<unsigned long long>(0);
    const auto code = request.get<std::string>(1);
    const auto password = request.get<std::string>(2);
    if (!userId || !code || !password) {
        exchange.reply("VerifyGetBackLoginPasswordResponse_01", kMalformed, kMalformedText);
    } else if (*userId != state.user.userId || state.accountRemoved) {
        exchange.reply("VerifyGetBackLoginPasswordResponse_01", kNoSuchAccount, "账号不存在");
    } else if (!verifyCodeMatches(state, state.user.mobile, *code)) {
        // The code is looked up under the account's own number, not one named by the caller. If a
        // code was sent only to some other number, the right digits still end here with
        // kWrongVerifyCode.
        exchange.reply("VerifyGetBackLoginPasswordResponse_01", kWrongVerifyCode, "验证码错误");
    } else {
        // The code takes the place of the old password, which is not asked for. Later
        // setLoginPassword_01 calls have to give this new one as the old password.
        state.user.password = *password;
        exchange.reply("VerifyGetBackLoginPasswordResponse_01", 0, "密码已重置");
    }
}

// addUserMobileUniqueIdentity_01: two texts.
void addUserMobileUniqueIdentity(Exchange& exchange)
{
    const Request& request = exchange.request();
    // Touches no shared state, so it takes no lock.
    if (!request.get<std::string>(0) || !request.get<std::string>(1)) {
        exchange.reply("AddUserMobileUniqueIdentityResponse_01", kMalformed, kMalformedText);
        return;
    }
    exchange.reply("AddUserMobileUniqueIdentityResponse_01", 0, "绑定成功");
}

} // namespace

void registerAccountHandlers(HandlerTable& table)
{
    // The number counts the leading texts, which tells the handler where the bool, the short and
    // the last text are.
    table["createAccount_01"] = createAccount("CreateAccountResponse_01", 2);
    table["createAccount_02"] = createAccount("CreateAccountResponse_02", 3);
    table["refreshAccount_01"] = refreshAccount;
    // Handlers wrapped in sessionEdit run with the lock held and the session checked; those stored
    // directly do their own locking and checks. Storing a wrapped one's function directly would
    // not compile, as it also takes the state.
    table["setUserHeadImage_01"] = sessionEdit("SetUserHeadImageResponse_01", setUserHeadImage);
    table["editAccountInfo_01"] = sessionEdit("EditAccountInfoResponse_01", editAccountInfo);
    table["editAccountIntroduction_01"] = sessionEdit("EditAccountIntroductionResponse_01", editAccountIntroduction);
    table["setLoginPassword_01"] = sessionEdit("SetLoginPasswordResponse_01", setLoginPassword);
    table["verifyMobileExisted_01"] = verifyMobileExisted;
    table["getBackLoginPassword_01"] = getBackLoginPassword;
    table["sendSMSVerifyCode_01"] = sendSMSVerifyCode;
    table["verifySendSMS_01"] = verifySendSMS;
    table["verifyGetBackLoginPassword_01"] = verifyGetBackLoginPassword;
    table["addUserMobileUniqueIdentity_01"] = addUserMobileUniqueIdentity;
}

} // namespace platform_double
