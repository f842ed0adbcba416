#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zemto::business {

// A lock with a bounded wait (lock, try_lock_for, unlock), built on a mutex
// and a condition variable. Held for a whole heartbeat pass, from reading
// the table versions to the last commit; the heartbeat thread waits for it
// in short steps so that it keeps noticing a stop request.
class PassLock {
public:
    void lock();
    void unlock();
    bool try_lock_for(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false; // guarded by mutex_
};

} // namespace zemto::business
