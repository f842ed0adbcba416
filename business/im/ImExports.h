#pragma once

// The C functions of the messaging link and requests. Texts come as
// (bytes, count) pairs; a pair that cannot be made into a text (a null
// pointer with a non-zero count, a negative count) gives -1005 and nothing
// is sent. Every function with a length pointer replaces g_strJsonData with
// a JSON object holding "description" (the call's description, empty when
// no reply was read) plus its own keys, whatever the code, and writes the
// text's length through that pointer.

#include "common/Export.h"

#include <cstdint>

ZEMTO_EXPORT int _connectIM_01(uint64_t employeeId, int* length);
ZEMTO_EXPORT int _connectIM_02(uint64_t employeeId, const char* text, int textLength, int* length);
ZEMTO_EXPORT int _connectIM_03(const char* clientVersion, int clientVersionLength, const char* deviceToken,
                               int deviceTokenLength, int* length);
ZEMTO_EXPORT int _disConnectIM_01(int reason, int* length);
// Adds "conversationId": the id the server handed back ("" unless it succeeded).
ZEMTO_EXPORT int _createConversation_01(const char* conversation, int conversationLength, int* length);
// Writes the two ids only when the call succeeds; g_strJsonData is not touched.
ZEMTO_EXPORT int _sendMsg_01(int kind, const char* content, int contentLength, uint64_t* firstId,
                             uint64_t* secondId);
ZEMTO_EXPORT int _pushMessageAck_01(int kind, uint64_t value, int* length);
ZEMTO_EXPORT int _flagMessageRead_01(const char* conversationId, int conversationIdLength, uint64_t messageId,
                                     int* length);
// Starts the receive loop on a thread of its own.
ZEMTO_EXPORT void _waitMessage();
// Starts one more keep-alive thread.
ZEMTO_EXPORT void _keepAlive_01();
ZEMTO_EXPORT int _notifyAppStatus_01(int status, int* length);
ZEMTO_EXPORT int _reportDeviceToken_01(const char* deviceToken, int deviceTokenLength, int* length);
// Uploads a file; adds "url", the uploaded file's address.
ZEMTO_EXPORT int _httpPost(const char* path, int pathLength, const char* extName, int extNameLength,
                           int* length);
