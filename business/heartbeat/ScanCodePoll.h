#pragma once

#include <string>

namespace zemto::business {

// Starts a detached thread that asks the authentication server whether the
// phone confirmed `scanCode` and returns at once. The thread asks every
// max(1, "clinet.synchrodata.interval" / 3000) seconds, the first time at
// once when that is 1, until a session is open (g_isLogin). A confirmation
// (result 0) stores the user's id, name and key through the event sink and
// posts thread event 3 to the login window. A session already open ends the
// thread before it asks.
void listenScanCodeData_01(const std::string& scanCode);

namespace detail {

// Poll threads that have not ended yet.
int runningScanCodePolls();

} // namespace detail

} // namespace zemto::business
