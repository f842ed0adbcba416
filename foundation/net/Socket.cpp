#include "net/Socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mivat::net {

namespace {

using Clock = std::chrono::steady_clock;

// A send that makes no progress for this many send time-outs in a row gives
// up: the peer has stopped reading, and repeating forever would hang the caller.
constexpr int kMaxSendTimeouts = 2;

constexpr int kKeepAliveIdleSeconds = 30;
constexpr int kListenBacklog = 1024;

// Waits until `descriptor` is ready for `events` (or has an error or hang-up
// to report) or `until` has passed; no `until` waits without limit. A signal
// does not cut the wait short.
bool waitReady(int descriptor, short events, std::optional<Clock::time_point> until)
{
    pollfd entry{};
    entry.fd = descriptor;
    entry.events = events;
    for (;;) {
        int milliseconds = -1;
        if (until) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            milliseconds = static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX));
        }
        const int ready = ::poll(&entry, 1, milliseconds);
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// The caller's address length, kept within the IPv4 address structure it
// points at so the system never reads or writes past it.
socklen_t boundedAddressLength(const sockaddr_in* address, int length)
{
    if (address == nullptr) {
        return 0;
    }
    return static_cast<socklen_t>(std::clamp<int>(length, 0, static_cast<int>(sizeof(sockaddr_in))));
}

} // namespace

Socket::Socket(int type) : type_(type) {}

Socket::~Socket()
{
    if (descriptor_ != -1) {
        ::close(descriptor_);
    }
}

bool Socket::Connect(const std::string& host, uint16_t port)
{
    // A descriptor left over from an earlier connection (after Shutdown) is
    // closed here rather than leaked.
    Close();

    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, nullptr, &found) != 0 || found == nullptr) {
        return false;
    }
    // Only the first result is used; the address is rebuilt with the port.
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    const int family = found->ai_family;
    if (family == AF_INET) {
        sockaddr_in resolved{};
        std::memcpy(&resolved, found->ai_addr, sizeof resolved);
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        v4.sin_addr = resolved.sin_addr;
        std::memcpy(&address, &v4, sizeof v4);
        addressLength = sizeof v4;
    } else if (family == AF_INET6) {
        sockaddr_in6 resolved{};
        std::memcpy(&resolved, found->ai_addr, sizeof resolved);
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        v6.sin6_addr = resolved.sin6_addr;
        std::memcpy(&address, &v6, sizeof v6);
        addressLength = sizeof v6;
    }
    ::freeaddrinfo(found);
    if (addressLength == 0) {
        return false;
    }

    if (!adoptDescriptor(::socket(family, type_ | SOCK_CLOEXEC, 0))) {
        return false;
    }
    try {
        host_ = host;
    } catch (...) {
        Close();
        return false;
    }
    port_ = port;
    applyOptions();

    if (type_ == kStream && !connectWithin(reinterpret_cast<const sockaddr*>(&address), addressLength)) {
        Close();
        return false;
    }
    connected_ = true;
    return true;
}

bool Socket::adoptDescriptor(int descriptor)
{
    if (descriptor == -1) {
        return false;
    }
    std::lock_guard<std::mutex> lock(handleLock_);
    if (interrupted_) {
        ::close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

bool Socket::connectWithin(const sockaddr* address, socklen_t length)
{
    // Connected without blocking, then waited for: a host that never answers
    // (a dropped SYN) holds the caller for the time-out at most, not for the
    // system's minutes of retries.
    const int flags = ::fcntl(descriptor_, F_GETFL);
    if (flags == -1 || ::fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK) == -1) {
        return false;
    }
    if (::connect(descriptor_, address, length) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            return false;
        }
        std::optional<Clock::time_point> until;
        if (timeout_ > 0) {
            until = Clock::now() + std::chrono::seconds(timeout_);
        }
        if (!waitReady(descriptor_, POLLOUT, until)) {
            return false;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return false;
        }
    }
    // An interrupted attempt can end without an error of its own; only a
    // socket that has a peer is connected.
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    if (::getpeername(descriptor_, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(handleLock_);
        if (interrupted_) {
            return false;
        }
    }
    return ::fcntl(descriptor_, F_SETFL, flags) != -1;
}

void Socket::Interrupt()
{
    std::lock_guard<std::mutex> lock(handleLock_);
    interrupted_ = true;
    if (descriptor_ != -1) {
        // Wakes a blocked connect (the attempt is aborted), recv (it reads
        // the end of the stream) and send (it fails); the descriptor itself
        // stays the owner's to close.
        ::shutdown(descriptor_, SHUT_RDWR);
    }
}

void Socket::applyOptions()
{
    // Results are ignored: a datagram socket refuses no-delay, and the
    // connection works with the system's defaults as well.
    ::setsockopt(descriptor_, SOL_SOCKET, SO_SNDBUF, &sendBufferSize_, sizeof sendBufferSize_);
    ::setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize_, sizeof receiveBufferSize_);
    const int on = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    timeval sendTimeout{};
    sendTimeout.tv_sec = timeout_;
    if (::setsockopt(descriptor_, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout) == 0) {
        sendTimeout_ = timeout_;
    }
    // The broken-pipe signal is suppressed per call (MSG_NOSIGNAL in Send).
}

bool Socket::IsConnected() const
{
    return descriptor_ != -1 && connected_;
}

int Socket::SocketType() const
{
    return type_;
}

bool Socket::Bind(uint16_t port)
{
    if (descriptor_ == -1) {
        return false;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(port);
    if (::bind(descriptor_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        return false;
    }
    ::listen(descriptor_, kListenBacklog);
    connected_ = true;
    return true;
}

bool Socket::Accept(Socket& other)
{
    if (descriptor_ == -1) {
        return false;
    }
    const int accepted = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
    other.Close();
    {
        std::lock_guard<std::mutex> lock(other.handleLock_);
        other.descriptor_ = accepted;
    }
    other.connected_ = true;
    return accepted != -1;
}

void Socket::Close()
{
    if (descriptor_ != -1) {
        std::lock_guard<std::mutex> lock(handleLock_);
        ::close(descriptor_);
        descriptor_ = -1;
    }
    sendTimeout_ = 0;
    connected_ = false;
}

void Socket::Shutdown()
{
    if (descriptor_ != -1) {
        ::shutdown(descriptor_, SHUT_RDWR);
    }
    connected_ = false;
}

int64_t Socket::Send(const void* data, int64_t length)
{
    if (descriptor_ == -1) {
        return -1;
    }
    if (length <= 0) {
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    int64_t sent = 0;
    int timeoutsInARow = 0;
    for (;;) {
        const ssize_t result = ::send(descriptor_, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (result > 0) {
            sent += result;
            timeoutsInARow = 0;
        } else if (result == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // With a send time-out set, EAGAIN means a whole time-out passed
            // without a byte going out.
            if (++timeoutsInARow >= kMaxSendTimeouts) {
                break;
            }
        } else if (errno != EINTR) {
            break;
        }
        if (sent == length) {
            break;
        }
    }
    return sent;
}

int64_t Socket::Recv(void* buffer, int64_t length, int timeout)
{
    return receive(buffer, length, timeout, std::nullopt);
}

int64_t Socket::RecvBefore(void* buffer, int64_t length, int timeout, std::chrono::steady_clock::time_point deadline)
{
    return receive(buffer, length, timeout, deadline);
}

int64_t Socket::receive(void* buffer, int64_t length, int timeout,
                        std::optional<std::chrono::steady_clock::time_point> deadline)
{
    if (descriptor_ == -1) {
        return -1;
    }
    const int seconds = timeout == 0 ? timeout_ : timeout;
    if (length <= 0) {
        return 0;
    }
    // Only -1 waits without limit; any other negative number of seconds is a
    // wait that has already run out, so only data already there is read.
    const bool limited = seconds != kNoTimeLimit;
    const auto wait = std::chrono::seconds(std::max(seconds, 0));

    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t received = 0;
    while (received < length) {
        // Each wait gets the whole time-out anew: a reply that trickles in
        // slowly but steadily is read to its end, however long that takes,
        // unless the caller set a deadline for the whole read.
        std::optional<Clock::time_point> until = deadline;
        if (limited) {
            const auto waitEnds = Clock::now() + wait;
            until = deadline ? std::min(*deadline, waitEnds) : waitEnds;
        }
        if (!waitReady(descriptor_, POLLIN, until)) {
            break;
        }
        const ssize_t result = ::recv(descriptor_, bytes + received, static_cast<size_t>(length - received), 0);
        if (result > 0) {
            received += result;
        } else if (result == 0) {
            break;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        }
    }
    return received;
}

int64_t Socket::SendTo(const void* data, int length, const sockaddr_in* address, int addressLength)
{
    if (descriptor_ == -1) {
        return -1;
    }
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    return ::sendto(descriptor_, data, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(address),
                    boundedAddressLength(address, addressLength));
}

int64_t Socket::RecvFrom(void* buffer, int length, sockaddr_in* address, int* addressLength)
{
    if (descriptor_ == -1) {
        return -1;
    }
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    socklen_t size = boundedAddressLength(address, addressLength != nullptr ? *addressLength : 0);
    const ssize_t result = ::recvfrom(descriptor_, buffer, static_cast<size_t>(length), 0,
                                      reinterpret_cast<sockaddr*>(address), size > 0 ? &size : nullptr);
    if (addressLength != nullptr && result >= 0) {
        *addressLength = static_cast<int>(size);
    }
    return result;
}

bool Socket::GetPeerName(std::string& address, uint16_t& port) const
{
    if (descriptor_ == -1) {
        return false;
    }
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(descriptor_, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.ss_family != AF_INET) {
        return false;
    }
    sockaddr_in v4{};
    std::memcpy(&v4, &peer, sizeof v4);
    const auto* octets = reinterpret_cast<const uint8_t*>(&v4.sin_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    try {
        address = text;
    } catch (...) {
        return false;
    }
    port = ntohs(v4.sin_port);
    return true;
}

void Socket::SetKeepAlive()
{
    if (descriptor_ == -1) {
        return;
    }
    const int on = 1;
    ::setsockopt(descriptor_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof kKeepAliveIdleSeconds);
}

} // namespace mivat::net
