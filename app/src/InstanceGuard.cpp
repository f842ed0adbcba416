#include "InstanceGuard.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zemto::app {

namespace {

// Fills `address` with `path`; false when the path does not fit, in which
// case the folder has a lock but no socket.
bool socketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

void closeQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

std::string InstanceGuard::lockPath(const std::string& folder)
{
    return folder + "/client.lock";
}

std::string InstanceGuard::socketPath(const std::string& folder)
{
    return folder + "/client.sock";
}

InstanceGuard::InstanceGuard(const std::string& folder)
    : m_socketPath(socketPath(folder))
{
    const std::string lock = lockPath(folder);
    m_lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock(2) needs no write access, and nothing is ever written to the
    // file: one the user may only read (mode 0400, a read-only file system)
    // holds the lock just as well. Non-blocking, so that a FIFO in its place
    // cannot hang the start.
    if (m_lockFd < 0)
        m_lockFd = ::open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_lockFd < 0) {
        m_primary = true;
        return;
    }
    int taken;
    do
        taken = ::flock(m_lockFd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        closeQuietly(m_lockFd);
        return;
    }
    m_primary = true;

    sockaddr_un address;
    if (!socketAddress(m_socketPath, address))
        return;
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return;
    // Holding the lock, this process owns the name: a socket file left there
    // belongs to a client that has ended.
    ::unlink(m_socketPath.c_str());
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 4) != 0)
        closeQuietly(m_listenFd);
}

InstanceGuard::~InstanceGuard()
{
    if (m_listenFd >= 0)
        ::unlink(m_socketPath.c_str());
    closeQuietly(m_listenFd);
    closeQuietly(m_lockFd);
}

bool InstanceGuard::takeShowRequest()
{
    if (m_listenFd < 0)
        return false;
    // A request is the connection itself; its content is not read. Every
    // waiting connection is taken, so that a burst of starts raises once.
    bool asked = false;
    for (;;) {
        const int peer = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR)
                continue;
            return asked;
        }
        ::close(peer);
        asked = true;
    }
}

bool InstanceGuard::askToShow() const
{
    sockaddr_un address;
    if (!socketAddress(m_socketPath, address))
        return false;
    // Non-blocking: a client that no longer takes requests (its queue is
    // full) is reported as unreachable rather than waited for.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return connected == 0;
}

} // namespace zemto::app
