#pragma once

#include <string>

namespace zemto::app {

// One client per data folder. The first client to start on a folder holds an
// exclusive lock on "<folder>/client.lock" for its whole life and listens on
// the local socket "<folder>/client.sock"; a later start on the same folder
// finds the lock taken, asks the running client through the socket to bring
// its window to the front, and ends without touching the folder.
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
    // since the last call. Never waits.
    bool takeShowRequest();

    // For a later start: asks the folder's client to bring its window to the
    // front; false when it could not be reached.
    bool askToShow() const;

    static std::string lockPath(const std::string& folder);
    static std::string socketPath(const std::string& folder);

private:
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    bool m_primary = false;
};

} // namespace zemto::app
