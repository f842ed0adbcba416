/*
 * Turns C calls into calls of the messaging functions and carries their results back. Each export
 * runs its work inside guardExport, and text arguments are first made into strings with textFromC;
 * if that fails, the messaging function is not called and kArgumentRefused is the code. Exports
 * with a length pointer then store a JSON result, through withDescription or, where they add a key
 * of their own, directly. _sendMsg_01 hands its results back through pointers instead, and the two
 * void exports report nothing.
 */
#include "im/ImExports.h"

#include "common/CInterface.h"
#include "common/Upload.h"
#include "common/Wipe.h"
#include "database/JsonRows.h"
#include "im/ImLink.h"
#include "im/ImRequests.h"

#include <json/value.h>

#include <string>

using namespace zemto::business;

namespace {

// Runs `call(message)` (returning the code) once every text argument is
// made, and leaves {"description"} in g_strJsonData either way.
template <typename Call>
int withDescription(int* length, bool argumentsMade, Call&& call)
{
    // Stays empty when the arguments are refused, since the call that would fill it is skipped;
    // the result is stored all the same, so the caller does not read the text of an earlier call.
    std::string message;
    const int code = argumentsMade ? call(message) : kArgumentRefused;
    storeJsonResult(std::string(), message, length);
    return code;
}

} // namespace

ZEMTO_EXPORT int _connectIM_01(uint64_t employeeId, int* length)
{
    return guardExport("_connectIM_01", [&] {
        return withDescription(length, true, [&](std::string& message) { return connectIM_01(employeeId, message); });
    });
}

ZEMTO_EXPORT int _connectIM_02(uint64_t employeeId, const char* text, int textLength, int* length)
{
    return guardExport("_connectIM_02", [&] {
        std::string value;
        // A failed conversion does not return here: the flag goes into withDescription, which
        // still has to replace the stored result.
        const bool made = textFromC(text, textLength, value);
        return withDescription(length, made,
                               [&](std::string& message) { return connectIM_02(employeeId, value, message); });
    });
}

ZEMTO_EXPORT int _connectIM_03(const char* clientVersion, int clientVersionLength, const char* deviceToken,
                               int deviceTokenLength, int* length)
{
    return guardExport("_connectIM_03", [&] {
        std::string version;
        std::string token;
        // The second text is not converted once the first has failed, so the token may still be
        // empty when it is wiped below.
        const bool made = textFromC(clientVersion, clientVersionLength, version) &&
                          textFromC(deviceToken, deviceTokenLength, token);
        const int code = withDescription(
            length, made, [&](std::string& message) { return connectIM_03(version, token, message); });
        // Clears this function's own copy of the device token. It has to come after
        // withDescription, because the lambda reads the token by reference while the request is
        // made.
        wipe(token);
        return code;
    });
}

ZEMTO_EXPORT int _disConnectIM_01(int reason, int* length)
{
    return guardExport("_disConnectIM_01", [&] {
        return withDescription(length, true, [&](std::string& message) { return disConnectIM_01(reason, message); });
    });
}

ZEMTO_EXPORT int _createConversation_01(const char* conversation, int conversationLength, int* length)
{
    return guardExport("_createConversation_01", [&] {
        std::string text;
        const bool made = textFromC(conversation, conversationLength, text);
        std::string conversationId;
        std::string message;
        // withDescription is not used here because the result carries a key of its own. On a
        // refused argument the id stays empty, but "conversationId" is still in the JSON.
        const int code = made ? createConversation_01(text, conversationId, message) : kArgumentRefused;
        Json::Value extra;
        extra["conversationId"] = conversationId;
        storeJsonResult(JsonValueToString(extra), message, length);
        return code;
    });
}

ZEMTO_EXPORT int _sendMsg_01(int kind, const char* content, int contentLength, uint64_t* firstId,
                             uint64_t* secondId)
{
    return guardExport("_sendMsg_01", [&] {
        std::string text;
        if (!textFromC(content, contentLength, text)) {
            // Cast to int like the return at the end: a lambda with no stated return type needs
            // the same type from each return.
            return static_cast<int>(kArgumentRefused);
        }
        // The ids are received in locals, so the caller's variables stay untouched unless the call
        // succeeds. The locals also match the parameter type of sendMsg_01, as uint64_t can be a
        // different type of the same size.
        unsigned long long first = 0;
        unsigned long long second = 0;
        std::string message;
        const int16_t code = sendMsg_01(static_cast<short>(kind), text, first, second, message);
        if (takesSuccessPath(code)) {
            // Each pointer is tested on its own, so a caller may pass null for an id it does not
            // want.
            if (firstId != nullptr) {
                *firstId = first;
            }
            if (secondId != nullptr) {
                *secondId = second;
            }
        }
        return static_cast<int>(code);
    });
}

ZEMTO_EXPORT int _pushMessageAck_01(int kind, uint64_t value, int* length)
{
    return guardExport("_pushMessageAck_01", [&] {
        return withDescription(length, true, [&](std::string& message) {
            // The kind is narrowed to short, so values from -32768 to 32767 arrive unchanged.
            return pushMessageAck_01(static_cast<short>(kind), value, message);
        });
    });
}

ZEMTO_EXPORT int _flagMessageRead_01(const char* conversationId, int conversationIdLength, uint64_t messageId,
                                     int* length)
{
    return guardExport("_flagMessageRead_01", [&] {
        std::string id;
        const bool made = textFromC(conversationId, conversationIdLength, id);
        return withDescription(length, made,
                               [&](std::string& message) { return flagMessageRead_01(id, messageId, message); });
    });
}

ZEMTO_EXPORT void _waitMessage()
{
    // The 0 only gives the lambda a result to return; the export is void, so its caller learns
    // nothing about the start.
    guardExport("_waitMessage", [] {
        startWaitMessage();
        return 0;
    });
}

ZEMTO_EXPORT void _keepAlive_01()
{
    guardExport("_keepAlive_01", [] {
        keepAlive_01();
        return 0;
    });
}

ZEMTO_EXPORT int _notifyAppStatus_01(int status, int* length)
{
    return guardExport("_notifyAppStatus_01", [&] {
        return withDescription(length, true, [&](std::string& message) { return notifyAppStatus_01(status, message); });
    });
}

ZEMTO_EXPORT int _reportDeviceToken_01(const char* deviceToken, int deviceTokenLength, int* length)
{
    return guardExport("_reportDeviceToken_01", [&] {
        std::string token;
        const bool made = textFromC(deviceToken, deviceTokenLength, token);
        const int code = withDescription(length, made,
                                         [&](std::string& message) { return reportDeviceToken_01(token, message); });
        // Wiped only after the report is done, since the lambda above still reads the token.
        wipe(token);
        return code;
    });
}

ZEMTO_EXPORT int _httpPost(const char* path, int pathLength, const char* extName, int extNameLength, int* length)
{
    return guardExport("_httpPost", [&] {
        std::string file;
        std::string extension;
        const bool made = textFromC(path, pathLength, file) && textFromC(extName, extNameLength, extension);
        std::string address;
        std::string message;
        // Both texts must have been made before the upload is tried. Otherwise the address stays
        // empty, and "url" is stored with that empty text next to an empty description.
        const int code = made ? httpPost(file, extension, address, message) : kArgumentRefused;
        Json::Value extra;
        extra["url"] = address;
        storeJsonResult(JsonValueToString(extra), message, length);
        return code;
    });
}
