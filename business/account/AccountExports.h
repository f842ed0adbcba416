#pragma once

// The account calls for C hosts. Texts are (bytes, count) pairs; functions
// with a `len` parameter store their JSON result for _getJsonData and write
// its length through `len`: the call's members plus "description" (the
// server's message), or "description" alone after a failure. Each returns
// the call's code; a text argument that cannot be made (null bytes with a
// non-zero count, a negative count) gives -1005 before anything runs, and an
// unexpected error inside gives -1006.

#include "common/Export.h"

// {"description","userId"} on success.
ZEMTO_EXPORT int _createAccount_01(const char* text1, unsigned int length1, const char* text2,
                                   unsigned int length2, bool flag, short value, int* len);
ZEMTO_EXPORT int _createAccount_02(const char* text1, unsigned int length1, const char* text2,
                                   unsigned int length2, const char* text3, unsigned int length3, bool flag,
                                   short value, int* len);
// {"balance","description","email","headImage","introduction","mobile","name","userId"} on success.
ZEMTO_EXPORT int _refreshAccount_01(int* len);
ZEMTO_EXPORT int _setUserHeadImage_01(const char* headImage, unsigned int headImageLength, int* len);
ZEMTO_EXPORT int _editAccountInfo_01(const char* text1, unsigned int length1, const char* text2,
                                     unsigned int length2, bool flag1, const char* text3, unsigned int length3,
                                     bool flag2, int* len);
ZEMTO_EXPORT int _editAccountIntroduction_01(const char* introduction, unsigned int introductionLength,
                                             int* len);
ZEMTO_EXPORT int _setLoginPassword_01(const char* text1, unsigned int length1, const char* text2,
                                      unsigned int length2, int* len);
ZEMTO_EXPORT int _verifyMobileExisted_01(const char* mobile, unsigned int mobileLength, int* len);
ZEMTO_EXPORT int _getBackLoginPassword_01(const char* text, unsigned int textLength, int* len);
ZEMTO_EXPORT int _verifyGetBackLoginPassword_01(const char* text1, unsigned int length1, const char* text2,
                                                unsigned int length2, int* len);
ZEMTO_EXPORT int _sendSMSVerifyCode_01(const char* mobile, unsigned int mobileLength, bool flag, int* len);
ZEMTO_EXPORT int _verifySendSMS_01(const char* text1, unsigned int length1, const char* text2,
                                   unsigned int length2, bool flag, int* len);
ZEMTO_EXPORT int _addUserMobileUniqueIdentityRequest_01(const char* text1, unsigned int length1,
                                                        const char* text2, unsigned int length2, int* len);

// Uploads the file at the path (httpPost) and sets the uploaded address as
// the head image (setUserHeadImage_01), returning that call's code; -10001
// without asking the cloud server when the file cannot be read or the upload
// fails or gives no address. Writes no JSON result.
ZEMTO_EXPORT int _setUserHeadImageUrl_01(const char* path, int pathLength, const char* extName,
                                         int extNameLength);
