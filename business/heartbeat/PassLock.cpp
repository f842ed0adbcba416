#include "heartbeat/PassLock.h"

namespace zemto::business {

void PassLock::lock()
{
    std::unique_lock<std::mutex> guard(mutex_);
    released_.wait(guard, [this] { return !held_; });
    held_ = true;
}

void PassLock::unlock()
{
    std::lock_guard<std::mutex> guard(mutex_);
    held_ = false;
    // Under the mutex, so that no waiter can return, and no owner of the
    // lock object can destroy it, before this call is done with it.
    released_.notify_one();
}

} // namespace zemto::business
