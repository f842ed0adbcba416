#pragma once

#include <condition_variable>
#include <mutex>

namespace zemto::business {

// The lock under which heartbeat passes do their local work (making sure of
// the version keys, reading the versions, applying a reply), one pass at a
// time. Never held while waiting for the network, so every wait for it is
// short. Built on a mutex and a condition variable.
class PassLock {
public:
    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false; // guarded by mutex_
};

} // namespace zemto::business
