#pragma once

#include <memory>
#include <string>

namespace zemto::business {

// The windows that background threads of the core report to.
enum class EventWindow {
    Login, // the login window
    Main,  // the main window
};

// Thread event ids, shared with the interface.
constexpr int kEventLoginFinished = 0;    // password login finished -> login window
constexpr int kEventOtherClientLogin = 1; // logged in on another terminal -> main window
constexpr int kEventScanCodeLogin = 3;    // scan-code login confirmed -> login window

// How the core's threads reach the windows without knowing the toolkit. The
// interface implements it by queueing thread events; a window that does not
// exist drops the event. Both functions are called on worker threads and must
// return without waiting for the interface thread.
class ThreadEventSink {
public:
    virtual ~ThreadEventSink() = default;

    // Queues thread event `id` with `number` and `text` to `window`.
    virtual void post(EventWindow window, int id, int number, const std::string& text) = 0;

    // Stores the user that a confirmed scan code signed in (decimal user id,
    // name, key) where the login window reads it. Called just before event 3
    // is posted, so the event orders the write before the read.
    virtual void storeScanCodeUser(const std::string& zemtoId, const std::string& userName,
                                   const std::string& key) = 0;
};

// Installs the sink (null: events are dropped). Safe to call while threads run.
void setThreadEventSink(std::shared_ptr<ThreadEventSink> sink);

// The installed sink, or null.
std::shared_ptr<ThreadEventSink> threadEventSink();

} // namespace zemto::business
