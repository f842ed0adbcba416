#pragma once

#include "common/UserState.h"

#include <json/value.h>

#include <string>

// What the login road decides, as plain functions that need no display.
namespace zemto::app {

// The error-line text for a failed login result: the fixed texts of the
// local failures and of the server's "no such user" and "wrong password",
// the server's own message for -2 (a fallback text when it sent none), and
// "" (the line is emptied) for every other code.
std::string loginFailureText(short code, const std::string& serverMessage);

// The box that gets the keyboard back when a login attempt ends without
// signing in, whatever the failure: the account box while the account is
// empty or not an account number (the local check refused it), otherwise the
// password box. The window selects the box's text, so typing replaces it.
enum class RetypeBox { Account, Password };
RetypeBox boxToRetype(const std::string& account);

// The text shown after a login whose first synchronisation failed.
std::string firstSyncFailureText();

// The notice shown when the session was taken over on another terminal.
std::string otherTerminalNotice();

// The password a login sends: the remembered one while the box still holds
// the placeholder, otherwise what was typed.
std::string passwordToSend(const std::string& boxText, const std::string& placeholder,
                           const std::string& rememberedPassword);

// A member of a login reply as text: strings as they are, whole numbers in
// decimal (the user id is a number), anything else or nothing as "".
std::string replyMemberText(const Json::Value& reply, const char* name);

// Parses a login reply; a text that is not a JSON object gives a null value.
Json::Value parseLoginReply(const std::string& text);

// True while `session` is still the open session: nothing ended it (a login
// on another terminal clears g_isLogin) and no later sign-in replaced it.
// Checked on the GUI thread before a main window is shown for a session.
bool sessionStillOpen(const zemto::business::UserState& session);

// Overwrites the bytes of a secret before the text is cleared.
void wipe(std::string& secret);

} // namespace zemto::app
