/*
 * Gives C hosts plain functions over the sign-in calls of account/SignIn. Each export runs its
 * body inside guardExport, turns its pointer and count pairs into std::string, makes the call and
 * widens the int16_t code to int. Exports with a `len` parameter then pass the JSON and the
 * message to storeJsonResult; the others return the code alone and drop the message text. No
 * session state is kept here: a login changes it through the called function, and the later cloud
 * calls read it from there.
 */
#include "account/SignInExports.h"

#include "account/SignIn.h"
#include "common/CInterface.h"
#include "common/Wipe.h"

#include <string>
#include <utility>

using namespace zemto::business;

namespace {

using PasswordLogin = int16_t (*)(const std::string&, const std::string&, const std::string&, int16_t,
                                  std::string&, std::string&, CallCompleted);

// The shared body of the three password logins, which differ only in the function behind `call`
// and the name given to guardExport. When a text is refused the body returns before
// storeJsonResult, so `len` is not written and a host must look at the code before it reads the
// length.
int passwordLogin(const char* name, PasswordLogin call, const char* account, unsigned int accountLength,
                  const char* password, unsigned int passwordLength, const char* extra,
                  unsigned int extraLength, short clientType, int* len)
{
    // The lambda declares no return type, so its return statements must agree on one; the casts to
    // int provide that, as int16_t and int side by side would not compile.
    return guardExport(name, [&] {
        std::string accountText, passwordText, extraText;
        // A null `extra` with count 0 is accepted, while a null `extra` with count 3 ends here
        // with -1005 and no request is sent.
        if (!makeTexts({{account, accountLength, &accountText},
                        {password, passwordLength, &passwordText},
                        {extra, extraLength, &extraText}})) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string json, message;
        // The completion callback is spelled out because default arguments are not part of a
        // function pointer's type.
        const int16_t code = call(accountText, passwordText, extraText, clientType, json, message, nullptr);
        // This clears the copy made for this call; the login function wipes the one in its request
        // itself. It comes before the result is stored, so a failure while storing cannot leave
        // this copy unwiped.
        wipe(passwordText);
        // After a failed login `json` is still the empty string it started as, so the stored
        // result carries the message alone.
        storeJsonResult(json, message, len);
        return static_cast<int>(code);
    });
}

} // namespace

ZEMTO_EXPORT int _login_01(const char* account, unsigned int accountLength, const char* password,
                           unsigned int passwordLength, const char* extra, unsigned int extraLength,
                           short clientType, int* len)
{
    return passwordLogin("_login_01", login_01, account, accountLength, password, passwordLength, extra,
                         extraLength, clientType, len);
}

ZEMTO_EXPORT int _login_02(const char* account, unsigned int accountLength, const char* password,
                           unsigned int passwordLength, const char* extra, unsigned int extraLength,
                           short clientType, int* len)
{
    return passwordLogin("_login_02", login_02, account, accountLength, password, passwordLength, extra,
                         extraLength, clientType, len);
}

// The host passes no platform id: login_03 takes it from g_clientPlatform, which therefore has to
// be set before this call.
ZEMTO_EXPORT int _login_03(const char* account, unsigned int accountLength, const char* password,
                           unsigned int passwordLength, const char* extra, unsigned int extraLength,
                           short clientType, int* len)
{
    return passwordLogin("_login_03", login_03, account, accountLength, password, passwordLength, extra,
                         extraLength, clientType, len);
}

// A success replaces a session that is already open, since shareLogin_01 keeps signIn's default
// rule, OpenSession::Replacing.
ZEMTO_EXPORT int _shareLogin_01(const char* text, unsigned int textLength, short value, short clientType,
                                int* len)
{
    return guardExport("_shareLogin_01", [&] {
        std::string shareText;
        if (!textFromC(text, textLength, shareText)) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string json, message;
        const int16_t code = shareLogin_01(shareText, value, clientType, json, message);
        storeJsonResult(json, message, len);
        return static_cast<int>(code);
    });
}

// Needs an earlier login, which supplies the cloud server list, user id and token. A negative code
// may mean that no cloud server was reached and the request was never sent.
ZEMTO_EXPORT int _updateScanCodeLoginUserId_01(const char* first, unsigned int firstLength,
                                               const char* second, unsigned int secondLength)
{
    return guardExport("_updateScanCodeLoginUserId_01", [&] {
        std::string firstText, secondText;
        if (!makeTexts({{first, firstLength, &firstText}, {second, secondLength, &secondText}})) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string message;
        return static_cast<int>(updateScanCodeLoginUserId_01(firstText, secondText, message));
    });
}

ZEMTO_EXPORT int _getShareLoginVerifyCode_01(const char* text, unsigned int textLength)
{
    return guardExport("_getShareLoginVerifyCode_01", [&] {
        std::string value;
        if (!textFromC(text, textLength, value)) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string message;
        return static_cast<int>(getShareLoginVerifyCode_01(value, message));
    });
}

ZEMTO_EXPORT int _verifyShareLoginSMS_01(const char* text1, unsigned int length1, const char* text2,
                                         unsigned int length2, const char* text3, unsigned int length3,
                                         short value, short clientType, int* len)
{
    return guardExport("_verifyShareLoginSMS_01", [&] {
        std::string first, second, third;
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}, {text3, length3, &third}})) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string json, message;
        const int16_t code = verifyShareLoginSMS_01(first, second, third, value, clientType, json, message);
        storeJsonResult(json, message, len);
        return static_cast<int>(code);
    });
}

ZEMTO_EXPORT int _shareLoginCreateAccount_01(const char* text1, unsigned int length1, const char* text2,
                                             unsigned int length2, const char* text3, unsigned int length3,
                                             const char* text4, unsigned int length4, short value,
                                             short clientType, int* len)
{
    return guardExport("_shareLoginCreateAccount_01", [&] {
        std::string first, second, third, fourth;
        if (!makeTexts({{text1, length1, &first},
                        {text2, length2, &second},
                        {text3, length3, &third},
                        {text4, length4, &fourth}})) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string json, message;
        const int16_t code =
            shareLoginCreateAccount_01(first, second, third, fourth, value, clientType, json, message);
        storeJsonResult(json, message, len);
        return static_cast<int>(code);
    });
}

// The empty JSON text leaves "description" as the only member of the result. The fixed 0 loses
// nothing, as logout_01 has no other return value.
ZEMTO_EXPORT int _logout_01(int reason, int* len)
{
    return guardExport("_logout_01", [&] {
        std::string message;
        logout_01(reason, message);
        storeJsonResult("", message, len);
        return 0;
    });
}

// A server code on the success path comes back as 0, so a reply of -9 also gives 0 here; other
// codes pass through unchanged.
ZEMTO_EXPORT int _logoffUser_01()
{
    return guardExport("_logoffUser_01", [] {
        std::string message;
        return static_cast<int>(logoffUser_01(message));
    });
}
