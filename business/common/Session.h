#pragma once

#include "common/UserState.h"

#include <atomic>
#include <cstdint>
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

// The user id of the registration and password-recovery calls, which the
// later recovery steps send. Outside a session it is g_userState.userId
// itself; while a session is open these calls keep it apart, so that they
// leave the signed-in session and its heartbeat alone.
void setAccountFlowUserId(uint64_t userId);
uint64_t accountFlowUserId();
// Every sign-in ends a kept-apart id: the new session's id is the flow's.
// The caller holds sessionLock().
void resetAccountFlowUserIdLocked();

// A copy of one of the server lists taken under sessionLock().
std::vector<std::string> serverListSnapshot(const std::vector<std::string>& list);

} // namespace zemto::business
