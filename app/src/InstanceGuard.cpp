#include "InstanceGuard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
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

// How long the running client waits for a request's line once it has taken
// the connection. The later start writes it right after connecting, so it is
// nearly always there already; the bound keeps a peer that connects and
// says nothing from holding the window's loop.
constexpr int kRequestWaitMs = 100;

// Reads what a request sent, at most a token's length and its newline.
std::string readRequest(int peer)
{
    std::string received;
    char buffer[InstanceGuard::kMaxTokenLength + 2];
    pollfd waiting{peer, POLLIN, 0};
    while (received.size() < sizeof buffer && received.find('\n') == std::string::npos) {
        const int ready = ::poll(&waiting, 1, kRequestWaitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = ::recv(peer, buffer, sizeof buffer - received.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received.append(buffer, static_cast<size_t>(got));
    }
    return received;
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

std::string InstanceGuard::activationToken(std::string_view received)
{
    const std::string_view line = received.substr(0, received.find('\n'));
    if (line.empty() || line.size() > kMaxTokenLength)
        return {};
    for (const char c : line)
        if (c <= ' ' || c > '~')
            return {};
    return std::string(line);
}

std::string InstanceGuard::launcherToken()
{
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return activationToken(value);
    }
    return {};
}

bool InstanceGuard::takeShowRequest(std::string* token)
{
    if (m_listenFd < 0)
        return false;
    // A request is the connection; the line it sends is its token, if any.
    // Every waiting connection is taken, so that a burst of starts raises
    // once, with the latest token (the launcher's newest).
    bool asked = false;
    for (;;) {
        const int peer = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR)
                continue;
            return asked;
        }
        if (token) {
            if (!asked)
                token->clear();
            std::string received = activationToken(readRequest(peer));
            if (!received.empty())
                *token = std::move(received);
        }
        ::close(peer);
        asked = true;
    }
}

bool InstanceGuard::askToShow(std::string_view token) const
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
    if (connected == 0 && !activationToken(token).empty()) {
        // A fresh local connection takes a line this short whole; a token
        // that cannot be sent leaves the request without one.
        const std::string line = activationToken(token) + "\n";
        (void)!::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(fd);
    return connected == 0;
}

} // namespace zemto::app
