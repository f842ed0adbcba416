/*
 * Events and users are appended under one mutex by whichever thread calls in, and a test reads
 * them back as copies, so it can look at them while more arrive. The usual order is to block in
 * waitForEvents, which post wakes, and then read events or users.
 */
#pragma once

// A thread-event sink that records what the core's threads post, for tests.

#include "heartbeat/ThreadEventSink.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace zemto::test {

class RecordingSink : public zemto::business::ThreadEventSink {
public:
    struct Event {
        zemto::business::EventWindow window;
        int id;
        int number;
        std::string text;
    };
    struct User {
        std::string zemtoId;
        std::string userName;
        std::string key;
    };

    void post(zemto::business::EventWindow window, int id, int number, const std::string& text) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back({window, id, number, text});
        }
        // The inner scope has released the mutex by now, so a woken waiter does not run into a
        // lock still held here.
        changed_.notify_all();
    }

    void storeScanCodeUser(const std::string& zemtoId, const std::string& userName,
                           const std::string& key) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        users_.push_back({zemtoId, userName, key});
    }

    std::vector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    std::vector<User> users() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return users_;
    }

    // Waits until `count` events arrived; false after `limit`.
    bool waitForEvents(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is tested before sleeping, so events posted earlier count too: `count` is
        // the total since construction, not since the last wait.
        return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::vector<User> users_;
};

} // namespace zemto::test
