#pragma once

#include "LoginOutcome.h"

#include <memory>
#include <string>

class wxWindow;

// The password login off the GUI thread: signs in, opens the user's private
// database and runs the first full synchronisation, then queues thread event
// 0 (integer -1, the server's message) to the login window. Nothing here
// touches a window.
class LoginWorker {
public:
    // Starts a detached worker that signs in and then posts event 0 to
    // `window` with its outcome as the event's payload. The password is wiped
    // once sent. False when the thread cannot be created (nothing is posted
    // then).
    static bool start(wxWindow* window, const std::string& dataFolder, const std::string& account,
                      std::string password);

    // The worker's steps on the calling thread; `message` receives the
    // server's message text. Never throws.
    static LoginOutcome run(const std::string& dataFolder, const std::string& account, std::string& password,
                            std::string& message);

    // After a successful sign-in: creates or opens the private database of
    // `zemtoId` (a failure is only logged) and runs the first full
    // synchronisation; its status.
    static int firstSynchronisation(const std::string& dataFolder, const std::string& zemtoId);
};
