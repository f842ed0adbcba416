#pragma once

#include "heartbeat/ThreadEventSink.h"

#include <mutex>
#include <optional>
#include <string>

// The user a confirmed scan code signed in, as the poll thread received it.
struct ScanCodeUser {
    std::string zemtoId;
    std::string userName;
    std::string key;
};

// How the core's worker threads reach the windows: events go to the login
// window (loginFrame) or the current main window (mainFrame) through the
// thread-event helpers, and are dropped while that window does not exist.
//
// The user of a confirmed scan code is kept here until the login window takes
// it on the GUI thread, so the user globals are written only there: a poll
// thread and a password login may finish at the same time.
class WxThreadEventSink : public zemto::business::ThreadEventSink {
public:
    void post(zemto::business::EventWindow window, int id, int number, const std::string& text) override;
    void storeScanCodeUser(const std::string& zemtoId, const std::string& userName,
                           const std::string& key) override;

    // The user stored by the last confirmation, once; nothing when none is
    // waiting.
    std::optional<ScanCodeUser> takeScanCodeUser();

    // Installs a new sink of this kind as the core's event sink.
    static void install();

    // The installed sink when it is of this kind, else null.
    static std::shared_ptr<WxThreadEventSink> installed();

private:
    std::mutex m_lock;
    std::optional<ScanCodeUser> m_scanCodeUser;
};
