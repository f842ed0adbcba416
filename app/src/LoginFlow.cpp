/*
 * Turns the outcome of a login attempt into text and choices for the user, and prepares the data
 * around it. Reply text is parsed into a JSON object whose members are read by name, while result
 * codes map to messages. The functions keep no state of their own; only the session check reads
 * shared login globals.
 */
#include "LoginFlow.h"

#include "LoginForm.h"

#include "common/Globals.h"
#include "common/JsonRead.h"
#include "common/Session.h"
#include "heartbeat/HeartbeatThread.h"

#include <json/reader.h>

#include <memory>

namespace zemto::app {

// Only -2 uses the server's wording, with a fixed text when that is empty. Unlisted codes give an
// empty string.
std::string loginFailureText(short code, const std::string& serverMessage)
{
    switch (code) {
    case -1003:
        return "登录失败,请稍后重试!(-1003)";
    case -1001:
        return "登录失败,请稍后重试!(-1001)";
    case -4:
        return "没有找到用户，请重试！";
    case -3:
        return "账号或密码错误，请重试！";
    case -2:
        return serverMessage.empty() ? "登录失败,请稍后重试!(-2)" : serverMessage;
    default:
        return "";
    }
}

RetypeBox boxToRetype(const std::string& account)
{
    return isAccountNumber(account) ? RetypeBox::Password : RetypeBox::Account;
}

std::string firstSyncFailureText()
{
    return "登录失败,请稍后重试!(-1099)";
}

std::string otherTerminalNotice()
{
    return "检测到该账号在另一终端登录！";
}

std::string passwordToSend(const std::string& boxText, const std::string& placeholder,
                           const std::string& rememberedPassword)
{
    return boxText == placeholder ? rememberedPassword : boxText;
}

std::string replyMemberText(const Json::Value& reply, const char* name)
{
    return zemto::business::memberText(reply, name);
}

// Malformed text and valid JSON that is not an object, such as "[1]", both come back as a null
// value.
Json::Value parseLoginReply(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
        return Json::Value();
    return root;
}

bool sessionStillOpen(const zemto::business::UserState& session)
{
    // The login flag is tested first, so no snapshot is taken when logged out.
    return zemto::business::g_isLogin
           && zemto::business::detail::sameSession(zemto::business::sessionSnapshot(), session);
}

void wipe(std::string& secret)
{
    // Volatile keeps the compiler from dropping these writes as dead stores. They must precede
    // clear(), which sets the size to zero.
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        bytes[i] = 0;
    secret.clear();
}

} // namespace zemto::app
