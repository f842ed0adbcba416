#include "common/Session.h"

#include "common/Globals.h"

namespace zemto::business {

std::atomic<bool> _heartbeatStoping{false};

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

std::vector<std::string> serverListSnapshot(const std::vector<std::string>& list)
{
    std::lock_guard<std::mutex> lock(sessionLock());
    return list;
}

} // namespace zemto::business
