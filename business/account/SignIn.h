#pragma once

#include "common/CallCompleted.h"

#include <cstdint>
#include <string>

// The sign-in calls: they open and close the user's session with the
// platform. Each returns the server's code (0 or more, or -9, on the success
// path) or a negative code of the request routine, leaves the server's
// description in `message`, and calls `done` (if given) once before it
// returns, except where noted.
//
// On the success path a login call writes the session (g_userState, the
// server lists, g_isLogin, _heartbeatStoping) and replaces `json` with
// {"key","mobile","name","token","userId"} (+ "headImg" for all but
// login_01). On failure nothing of the session and `json` changes.
namespace zemto::business {

int16_t login_01(const std::string& account, const std::string& password, const std::string& extra,
                 int16_t clientType, std::string& json, std::string& message,
                 CallCompleted done = nullptr);
int16_t login_02(const std::string& account, const std::string& password, const std::string& extra,
                 int16_t clientType, std::string& json, std::string& message,
                 CallCompleted done = nullptr);
int16_t login_03(const std::string& account, const std::string& password, const std::string& extra,
                 int16_t clientType, std::string& json, std::string& message,
                 CallCompleted done = nullptr);
int16_t shareLogin_01(const std::string& text, int16_t value, int16_t clientType, std::string& json,
                      std::string& message, CallCompleted done = nullptr);
// As the other login calls, except that an answer on the success path that
// arrives once a session is open (opened by any sign-in) leaves that session,
// its heartbeat and `json` as they are and gives kSessionAlreadyOpen, with
// the server's description in `message`.
int16_t scanCodeLogin_01(const std::string& scanCode, int16_t clientType, std::string& json,
                         std::string& message, CallCompleted done = nullptr);
int16_t verifyShareLoginSMS_01(const std::string& text1, const std::string& text2,
                               const std::string& text3, int16_t value, int16_t clientType,
                               std::string& json, std::string& message, CallCompleted done = nullptr);
int16_t shareLoginCreateAccount_01(const std::string& text1, const std::string& text2,
                                   const std::string& text3, const std::string& text4, int16_t value,
                                   int16_t clientType, std::string& json, std::string& message,
                                   CallCompleted done = nullptr);

// Pre-login call on the authentication server; only the message text comes back.
int16_t getShareLoginVerifyCode_01(const std::string& text, std::string& message,
                                   CallCompleted done = nullptr);

// Post-login call on a cloud server; only the message text comes back.
int16_t updateScanCodeLoginUserId_01(const std::string& first, const std::string& second,
                                     std::string& message, CallCompleted done = nullptr);

// Removes the account on a cloud server. After a reply on the success path it
// clears g_isLogin, ends the messaging link (whose message it leaves in
// `message`) and returns 0 without calling `done`.
int16_t logoffUser_01(std::string& message, CallCompleted done = nullptr);

// Local logout: clears g_isLogin and ends the messaging link with `reason`.
// Always 0; `done` is never called.
int16_t logout_01(int reason, std::string& message, CallCompleted done = nullptr);

} // namespace zemto::business
