#pragma once

#include "common/CallCompleted.h"

#include <cstdint>
#include <string>

// The account calls: register an account, read and edit the signed-in
// user's account, set the head image, change the password, and the steps of
// password recovery and SMS verification. Each returns the server's code (0
// or more, or -9, on the success path) or a negative code of the request
// routine, leaves the server's description in `message`, and calls `done`
// (if given) once before it returns. On failure nothing of the session and
// no output JSON text changes.
//
// Pre-login calls go to the authentication server. The recovery steps after
// getBackLoginPassword_01 (verifyGetBackLoginPassword_01,
// sendSMSVerifyCode_01, verifySendSMS_01) send the user id that it stored
// (see accountFlowUserId: in g_userState outside a session, kept apart from
// the open session's record otherwise). Post-login calls go to a host of g_serverList_cloud, and
// setLoginPassword_01 to one of g_serverList_auth; an empty list gives
// -10002.
namespace zemto::business {

// Pre-login. On success: the flow's user id (g_userState.userId when no
// session is open) = the new account's id; `json` = {"userId"}.
int16_t createAccount_01(const std::string& text1, const std::string& text2, bool flag, int16_t value,
                         std::string& json, std::string& message, CallCompleted done = nullptr);
int16_t createAccount_02(const std::string& text1, const std::string& text2, const std::string& text3,
                         bool flag, int16_t value, std::string& json, std::string& message,
                         CallCompleted done = nullptr);

// Post-login. On success: g_userState.balance = the reply's balance; `json`
// = {"balance","email","headImage","introduction","mobile","name","userId"}
// with the user id of the session.
int16_t refreshAccount_01(std::string& json, std::string& message, CallCompleted done = nullptr);

// Post-login; only the message text comes back.
int16_t setUserHeadImage_01(const std::string& headImage, std::string& message, CallCompleted done = nullptr);
int16_t editAccountInfo_01(const std::string& text1, const std::string& text2, bool flag1,
                           const std::string& text3, bool flag2, std::string& message,
                           CallCompleted done = nullptr);
int16_t editAccountIntroduction_01(const std::string& introduction, std::string& message,
                                   CallCompleted done = nullptr);

// On a host of g_serverList_auth (filled by the logins) with the
// authentication port; only the message text comes back.
int16_t setLoginPassword_01(const std::string& text1, const std::string& text2, std::string& message,
                            CallCompleted done = nullptr);

// Pre-login; only the message text comes back.
int16_t verifyMobileExisted_01(const std::string& mobile, std::string& message, CallCompleted done = nullptr);

// Pre-login. On success: the flow's user id = the id of the account to recover.
int16_t getBackLoginPassword_01(const std::string& text, std::string& message, CallCompleted done = nullptr);

// Pre-login; only the message text comes back.
int16_t verifyGetBackLoginPassword_01(const std::string& text1, const std::string& text2,
                                      std::string& message, CallCompleted done = nullptr);
int16_t sendSMSVerifyCode_01(const std::string& mobile, bool flag, std::string& message,
                             CallCompleted done = nullptr);
int16_t verifySendSMS_01(const std::string& text1, const std::string& text2, bool flag, std::string& message,
                         CallCompleted done = nullptr);
int16_t addUserMobileUniqueIdentity_01(const std::string& text1, const std::string& text2,
                                       std::string& message, CallCompleted done = nullptr);

// Uploads `length` image bytes (httpPostData) and, when the upload gives
// code 0 and an address, copies the address into `address` and returns
// setUserHeadImage_01 of it. Otherwise -10001, `address` unchanged and
// `message` as the upload left it. No callback.
int16_t setUserHeadImageUrl_01(const char* data, int length, const std::string& extName, std::string& address,
                               std::string& message);

} // namespace zemto::business
