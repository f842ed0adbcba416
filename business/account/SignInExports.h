#pragma once

// The sign-in calls for C hosts. Texts are (bytes, count) pairs; functions
// with a JSON result store it for _getJsonData and write its length through
// `len`: the call's members plus "description" (the server's message), or
// "description" alone after a failure. Each returns the call's code; a text
// argument that cannot be made (null bytes with a non-zero count) gives
// -1005 before anything runs, and an unexpected error inside gives -1006.

#include "common/Export.h"

ZEMTO_EXPORT int _login_01(const char* account, unsigned int accountLength, const char* password,
                           unsigned int passwordLength, const char* extra, unsigned int extraLength,
                           short clientType, int* len);
ZEMTO_EXPORT int _login_02(const char* account, unsigned int accountLength, const char* password,
                           unsigned int passwordLength, const char* extra, unsigned int extraLength,
                           short clientType, int* len);
ZEMTO_EXPORT int _login_03(const char* account, unsigned int accountLength, const char* password,
                           unsigned int passwordLength, const char* extra, unsigned int extraLength,
                           short clientType, int* len);
ZEMTO_EXPORT int _shareLogin_01(const char* text, unsigned int textLength, short value, short clientType,
                                int* len);
ZEMTO_EXPORT int _updateScanCodeLoginUserId_01(const char* first, unsigned int firstLength,
                                               const char* second, unsigned int secondLength);
ZEMTO_EXPORT int _getShareLoginVerifyCode_01(const char* text, unsigned int textLength);
ZEMTO_EXPORT int _verifyShareLoginSMS_01(const char* text1, unsigned int length1, const char* text2,
                                         unsigned int length2, const char* text3, unsigned int length3,
                                         short value, short clientType, int* len);
ZEMTO_EXPORT int _shareLoginCreateAccount_01(const char* text1, unsigned int length1, const char* text2,
                                             unsigned int length2, const char* text3, unsigned int length3,
                                             const char* text4, unsigned int length4, short value,
                                             short clientType, int* len);
// Always 0; "description" is the messaging server's answer to the disconnect.
ZEMTO_EXPORT int _logout_01(int reason, int* len);
ZEMTO_EXPORT int _logoffUser_01();
