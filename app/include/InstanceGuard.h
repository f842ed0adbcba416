#pragma once

#include <string>
#include <string_view>

namespace zemto::app {

// One client per data folder. The first client to start on a folder holds an
// exclusive lock on "<folder>/client.lock" for its whole life and listens on
// the local socket "<folder>/client.sock"; a later start on the same folder
// finds the lock taken, asks the running client through the socket to bring
// its window to the front, and ends without touching the folder. The request
// carries the later start's activation token, one line, so that the running
// client may take the focus on the user's behalf: a strict compositor refuses
// activation to a client that asks from its own last input.
//
// The lock is an flock(2) lock: the kernel drops it when the holder ends, in
// whatever way, so a crashed client never blocks the next start. The file
// only carries the lock (the hand-over goes through the socket), so one that
// can only be opened for reading serves as well. Both
// descriptors are closed on exec, so that helper processes (the web view's,
// the browser) do not keep the lock after the client is gone.
class InstanceGuard {
public:
    // Takes the lock when it is free and then opens the socket; a folder that
    // cannot hold the lock file counts as free, so that the client still
    // starts (its own start-up reports the folder).
    explicit InstanceGuard(const std::string& folder);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Whether this process is the folder's client.
    bool primary() const { return m_primary; }

    // For the folder's client: whether a later start asked for the window
    // since the last call. `token`, when given, receives the activation
    // token of the latest request that carried one (empty when none did),
    // with which the window may take the focus from the launcher. Waits at
    // most a moment for a request's token, never for the peer otherwise.
    bool takeShowRequest(std::string* token = nullptr);

    // For a later start: asks the folder's client to bring its window to the
    // front, handing over `token`, this start's activation token from its
    // launcher (launcherToken()); false when the client could not be reached.
    bool askToShow(std::string_view token = {}) const;

    // The activation token the launcher gave this process: XDG_ACTIVATION_TOKEN
    // on Wayland, DESKTOP_STARTUP_ID on X11; empty when there is none or it
    // is not a token (activationToken()).
    static std::string launcherToken();

    // The token at the start of `received`, a request's bytes up to its
    // newline: 1 to kMaxTokenLength printable ASCII characters without
    // blanks, as every launcher makes them; anything else is no token.
    static std::string activationToken(std::string_view received);
    static constexpr size_t kMaxTokenLength = 256;

    static std::string lockPath(const std::string& folder);
    static std::string socketPath(const std::string& folder);

private:
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    bool m_primary = false;
};

} // namespace zemto::app
