/*
 * Turns C arguments into std::string texts, runs the matching zemto::business call and hands its
 * outcome back to a C host. Each function runs its body inside guardExport and makes its texts, if
 * it takes some, before the call, giving up with kArgumentRefused when one cannot be made.
 * Functions with a `len` parameter go through withJsonResult, which collects the JSON and message
 * texts and stores them together; the head image upload at the end bypasses it. Password recovery
 * has an order: _getBackLoginPassword_01 must succeed first, because the steps after it send the
 * user id it left behind.
 */
#include "account/AccountExports.h"

#include "account/Account.h"
#include "common/CInterface.h"
#include "common/Upload.h"
#include "common/Wipe.h"

#include <string>

using namespace zemto::business;

namespace {

// Runs `call(json, message)` and stores its result; `call` returns the code.
template <typename Call>
int withJsonResult(int* len, Call&& call)
{
    // Both texts start empty, so a call that ignores its json argument leaves just the message to
    // store. Storing happens whatever the code is, which lets a host fetch the server's
    // description after a failure too; if `call` throws, this store is skipped.
    std::string json, message;
    const int16_t code = call(json, message);
    storeJsonResult(json, message, len);
    return code;
}

} // namespace

ZEMTO_EXPORT int _createAccount_01(const char* text1, unsigned int length1, const char* text2,
                                   unsigned int length2, bool flag, short value, int* len)
{
    return guardExport("_createAccount_01", [&] {
        std::string first, second;
        // A refusal returns before withJsonResult, so nothing is written through `len`; a host
        // must look at the code before it reads the length.
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}})) {
            return static_cast<int>(kArgumentRefused);
        }
        // The code is held in a variable so that both texts can be wiped once the call has used
        // them and before the lambda returns.
        const int code = withJsonResult(len, [&](std::string& json, std::string& message) {
            return createAccount_01(first, second, flag, value, json, message);
        });
        wipe(first);
        wipe(second);
        return code;
    });
}

ZEMTO_EXPORT int _createAccount_02(const char* text1, unsigned int length1, const char* text2,
                                   unsigned int length2, const char* text3, unsigned int length3, bool flag,
                                   short value, int* len)
{
    return guardExport("_createAccount_02", [&] {
        std::string first, second, third;
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}, {text3, length3, &third}})) {
            return static_cast<int>(kArgumentRefused);
        }
        // The three texts share one type, so their order must match the parameters of
        // createAccount_02; a swapped pair would still compile.
        const int code = withJsonResult(len, [&](std::string& json, std::string& message) {
            return createAccount_02(first, second, third, flag, value, json, message);
        });
        wipe(first);
        wipe(second);
        wipe(third);
        return code;
    });
}

ZEMTO_EXPORT int _refreshAccount_01(int* len)
{
    return guardExport("_refreshAccount_01", [&] {
        // With no texts to make there is no refusal path here. The lambda passes `json` on,
        // because this call fills it on success.
        return withJsonResult(
            len, [](std::string& json, std::string& message) { return refreshAccount_01(json, message); });
    });
}

ZEMTO_EXPORT int _setUserHeadImage_01(const char* headImage, unsigned int headImageLength, int* len)
{
    return guardExport("_setUserHeadImage_01", [&] {
        std::string address;
        if (!textFromC(headImage, headImageLength, address)) {
            return static_cast<int>(kArgumentRefused);
        }
        // The text is the image's address, not its bytes. The json parameter is unnamed because
        // the call has no JSON output, so the stored result holds the message alone.
        return withJsonResult(
            len, [&](std::string&, std::string& message) { return setUserHeadImage_01(address, message); });
    });
}

ZEMTO_EXPORT int _editAccountInfo_01(const char* text1, unsigned int length1, const char* text2,
                                     unsigned int length2, bool flag1, const char* text3, unsigned int length3,
                                     bool flag2, int* len)
{
    return guardExport("_editAccountInfo_01", [&] {
        std::string first, second, third;
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}, {text3, length3, &third}})) {
            return static_cast<int>(kArgumentRefused);
        }
        // The flags are interleaved with the texts, flag1 after the second and flag2 after the
        // third, in the same order as the fields of EditAccountInfoRequest_01.
        return withJsonResult(len, [&](std::string&, std::string& message) {
            return editAccountInfo_01(first, second, flag1, third, flag2, message);
        });
    });
}

ZEMTO_EXPORT int _editAccountIntroduction_01(const char* introduction, unsigned int introductionLength,
                                             int* len)
{
    return guardExport("_editAccountIntroduction_01", [&] {
        std::string text;
        if (!textFromC(introduction, introductionLength, text)) {
            return static_cast<int>(kArgumentRefused);
        }
        return withJsonResult(
            len, [&](std::string&, std::string& message) { return editAccountIntroduction_01(text, message); });
    });
}

// Needs an earlier login: the call picks its host from g_serverList_auth, which the logins fill,
// and gives -10002 while that list is empty.
ZEMTO_EXPORT int _setLoginPassword_01(const char* text1, unsigned int length1, const char* text2,
                                      unsigned int length2, int* len)
{
    return guardExport("_setLoginPassword_01", [&] {
        std::string first, second;
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}})) {
            return static_cast<int>(kArgumentRefused);
        }
        const int code = withJsonResult(len, [&](std::string&, std::string& message) {
            return setLoginPassword_01(first, second, message);
        });
        wipe(first);
        wipe(second);
        return code;
    });
}

ZEMTO_EXPORT int _verifyMobileExisted_01(const char* mobile, unsigned int mobileLength, int* len)
{
    return guardExport("_verifyMobileExisted_01", [&] {
        std::string text;
        if (!textFromC(mobile, mobileLength, text)) {
            return static_cast<int>(kArgumentRefused);
        }
        // The reply class has a user id field, but the call does not hand it out, so a host has
        // the code and the message to go by.
        return withJsonResult(
            len, [&](std::string&, std::string& message) { return verifyMobileExisted_01(text, message); });
    });
}

ZEMTO_EXPORT int _getBackLoginPassword_01(const char* text, unsigned int textLength, int* len)
{
    return guardExport("_getBackLoginPassword_01", [&] {
        std::string value;
        if (!textFromC(text, textLength, value)) {
            return static_cast<int>(kArgumentRefused);
        }
        // On success the id of the account to recover goes into the flow's state and not into the
        // JSON, so the host does not receive it although the next steps depend on it.
        return withJsonResult(
            len, [&](std::string&, std::string& message) { return getBackLoginPassword_01(value, message); });
    });
}

ZEMTO_EXPORT int _verifyGetBackLoginPassword_01(const char* text1, unsigned int length1, const char* text2,
                                                unsigned int length2, int* len)
{
    return guardExport("_verifyGetBackLoginPassword_01", [&] {
        std::string first, second;
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}})) {
            return static_cast<int>(kArgumentRefused);
        }
        // Relies on the user id stored by _getBackLoginPassword_01; the host passes just the two
        // texts, which are wiped after use.
        const int code = withJsonResult(len, [&](std::string&, std::string& message) {
            return verifyGetBackLoginPassword_01(first, second, message);
        });
        wipe(first);
        wipe(second);
        return code;
    });
}

ZEMTO_EXPORT int _sendSMSVerifyCode_01(const char* mobile, unsigned int mobileLength, bool flag, int* len)
{
    return guardExport("_sendSMSVerifyCode_01", [&] {
        std::string text;
        if (!textFromC(mobile, mobileLength, text)) {
            return static_cast<int>(kArgumentRefused);
        }
        // The flag travels unchanged into the request, next to the user id of the recovery flow.
        return withJsonResult(
            len, [&](std::string&, std::string& message) { return sendSMSVerifyCode_01(text, flag, message); });
    });
}

ZEMTO_EXPORT int _verifySendSMS_01(const char* text1, unsigned int length1, const char* text2,
                                   unsigned int length2, bool flag, int* len)
{
    return guardExport("_verifySendSMS_01", [&] {
        std::string first, second;
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}})) {
            return static_cast<int>(kArgumentRefused);
        }
        return withJsonResult(len, [&](std::string&, std::string& message) {
            return verifySendSMS_01(first, second, flag, message);
        });
    });
}

// The exported name has "Request" in it while the call it runs does not; hosts bind to the
// exported spelling, so it must stay.
ZEMTO_EXPORT int _addUserMobileUniqueIdentityRequest_01(const char* text1, unsigned int length1,
                                                        const char* text2, unsigned int length2, int* len)
{
    return guardExport("_addUserMobileUniqueIdentityRequest_01", [&] {
        std::string first, second;
        if (!makeTexts({{text1, length1, &first}, {text2, length2, &second}})) {
            return static_cast<int>(kArgumentRefused);
        }
        return withJsonResult(len, [&](std::string&, std::string& message) {
            return addUserMobileUniqueIdentity_01(first, second, message);
        });
    });
}

// Takes a file path, so it uploads through httpPost itself instead of calling
// setUserHeadImageUrl_01, which wants the image bytes in memory. The upload's message is dropped,
// since there is no `len` to report it through.
ZEMTO_EXPORT int _setUserHeadImageUrl_01(const char* path, int pathLength, const char* extName,
                                         int extNameLength)
{
    return guardExport("_setUserHeadImageUrl_01", [&] {
        std::string pathText, extText;
        if (!textFromC(path, pathLength, pathText) || !textFromC(extName, extNameLength, extText)) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string address, message;
        // Code 0 alone is not enough: an upload can succeed and still name no address, and going
        // on would set an empty head image.
        if (httpPost(pathText, extText, address, message) != 0 || address.empty()) {
            return static_cast<int>(kUploadFailed);
        }
        return static_cast<int>(setUserHeadImage_01(address, message));
    });
}
