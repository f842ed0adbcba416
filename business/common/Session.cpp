/*
 * Guards the session with one lock and stores the flow's user id in g_userState outside a session,
 * beside it during one; a flag tells readers which counts.
 */
#include "common/Session.h"

#include "common/Globals.h"

namespace zemto::business {

std::atomic<bool> _heartbeatStoping{false};

namespace {

// The flow's id while a session is open; guarded by sessionLock().
bool flowIdKeptApart = false;
uint64_t flowUserId = 0;

} // namespace

std::mutex& sessionLock()
{
    static std::mutex lock;
    return lock;
}

UserState sessionSnapshot()
{
    std::lock_guard<std::mutex> lock(sessionLock());
    return g_userState;
}

void setAccountFlowUserId(uint64_t userId)
{
    std::lock_guard<std::mutex> lock(sessionLock());
    if (g_isLogin) {
        flowIdKeptApart = true;
        flowUserId = userId;
        return;
    }
    flowIdKeptApart = false;
    g_userState.userId = userId;
}

uint64_t accountFlowUserId()
{
    std::lock_guard<std::mutex> lock(sessionLock());
    return flowIdKeptApart ? flowUserId : g_userState.userId;
}

// The mutex is not recursive, so locking again here could deadlock the caller.
void resetAccountFlowUserIdLocked()
{
    flowIdKeptApart = false;
}

std::vector<std::string> serverListSnapshot(const std::vector<std::string>& list)
{
    // The list comes by reference, so the copy itself is made under the lock.
    std::lock_guard<std::mutex> lock(sessionLock());
    return list;
}

} // namespace zemto::business
