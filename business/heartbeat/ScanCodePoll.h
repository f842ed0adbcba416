#pragma once

#include <string>

namespace zemto::business {

// Starts the poll that asks the authentication server whether the phone
// confirmed `scanCode`, and returns at once without waiting for anything.
//
// One poll runs at a time, on one detached thread. A new code ends the poll
// of the code before: its questions begin once that poll's question on its
// way, if one is, has come back. The same code as the running poll's changes
// nothing. The poll asks every max(1, "clinet.synchrodata.interval" / 3000)
// seconds, the first time at once when that is 1. A confirmation (result 0)
// stores the user's id, name and key through the event sink and posts thread
// event 3 to the login window.
//
// A poll ends for good when its code is used (an answer that opened a
// session, or one that came once a session was open), when a session is open
// (g_isLogin, seen within a second), or on endScanCodePoll. A code that was
// used is never asked about again.
void listenScanCodeData_01(const std::string& scanCode);

// Ends the poll: it asks no more questions, save one that is on its way
// already, whose confirmation is still handed to the login window since its
// session is open. Never waits.
void endScanCodePoll();

namespace detail {

// Poll threads that have not ended yet: 0 or 1.
int runningScanCodePolls();

} // namespace detail

} // namespace zemto::business
