#pragma once

#include "common/UserState.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace zemto::business {

// Tells the heartbeat threads to stop; they run only while it is false and
// g_isLogin is true. Every successful sign-in clears it.
extern std::atomic<bool> _heartbeatStoping;

// Serialises writers of the session (g_userState and the four server lists):
// two sign-ins may run at once on different threads (the password worker and
// the scan-code poll). Readers on other threads take copies under it.
std::mutex& sessionLock();

// A copy of g_userState taken under sessionLock().
UserState sessionSnapshot();

// A copy of one of the server lists taken under sessionLock().
std::vector<std::string> serverListSnapshot(const std::vector<std::string>& list);

} // namespace zemto::business
