#pragma once

// Test fixtures shared by the net suites: a scripted TCP server on a loopback
// address and the byte helpers that build frames by hand.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// No wait in a fixture lasts longer than this, so a broken client fails a
// test instead of hanging the suite.
constexpr int kFixtureWaitMs = 5000;

inline void putBE16(Bytes& out, uint16_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline void putBE32(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline Bytes header(uint16_t magic, uint32_t length)
{
    Bytes out;
    putBE16(out, magic);
    putBE32(out, length);
    return out;
}

inline Bytes frame(uint16_t magic, const Bytes& body)
{
    Bytes out = header(magic, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Body bytes that differ from position to position, so a misplaced byte shows.
inline Bytes pattern(size_t size, uint8_t seed = 1)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) {
        out[i] = uint8_t(seed + i * 7 + (i >> 8));
    }
    return out;
}

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline void sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Writes every byte; false once the peer is gone.
inline bool writeAll(int fd, const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Reads exactly `size` bytes into `out`; false on close, error or time-out.
inline bool readExact(int fd, size_t size, Bytes& out, int waitMs = kFixtureWaitMs)
{
    out.assign(size, 0);
    size_t done = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    while (done < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, int(left)) <= 0) {
            return false;
        }
        const ssize_t n = ::recv(fd, out.data() + done, size - done, 0);
        if (n <= 0) {
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Reads one frame as the peer sent it (header and body).
inline bool readFrame(int fd, Bytes& out)
{
    Bytes head;
    Bytes body;
    if (!readExact(fd, 6, head)) {
        return false;
    }
    const uint32_t length = uint32_t(head[2]) << 24 | uint32_t(head[3]) << 16 | uint32_t(head[4]) << 8 | head[5];
    if (!readExact(fd, length, body)) {
        return false;
    }
    out = concat(head, body);
    return true;
}

// Reads until the peer closes its side. True when it closed in time; `rest`
// receives whatever arrived before the close.
inline bool waitForPeerClose(int fd, Bytes* rest = nullptr)
{
    const auto until = Clock::now() + std::chrono::milliseconds(kFixtureWaitMs);
    uint8_t buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, int(left)) <= 0) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            return false;
        }
        if (rest != nullptr) {
            rest->insert(rest->end(), buffer, buffer + n);
        }
    }
}

// Waits until the test raises `flag`, reading nothing meanwhile.
inline void waitForFlag(const std::atomic<bool>& flag, int waitMs = 2 * kFixtureWaitMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    while (!flag && Clock::now() < until) {
        sleepMs(10);
    }
}

// Number of descriptors the process holds, to show that nothing leaked.
inline int openDescriptorCount()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) {
            ++count;
        }
        ::closedir(dir);
    }
    return count;
}

// A port on 127.0.0.1 where nothing listens: bound once to learn a free
// number, then released.
inline uint16_t unusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A listener on 127.0.0.1 that accepts nothing and whose queue is full, so
// that a further connect gets no answer and waits: the system drops its
// SYNs. `stalls()` is false where the system answers anyway.
class StalledListener {
public:
    StalledListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        // Fill the queue until one connection stays unanswered.
        for (int i = 0; i < 8 && !stalls_; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            fillers_.push_back(fd);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            pollfd entry{fd, POLLOUT, 0};
            stalls_ = ::poll(&entry, 1, 300) == 0;
        }
    }

    ~StalledListener()
    {
        for (const int fd : fillers_) {
            ::close(fd);
        }
        ::close(listener_);
    }

    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    bool stalls() const { return stalls_; }
    uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    bool stalls_ = false;
    std::vector<int> fillers_;
};

// A TCP server on the loopback address of `family` and an ephemeral port. Its
// one thread accepts connections one after another and runs one script per
// connection, then closes that connection. Scripts report through variables
// the test reads after finish(). Every wait is bounded.
class LoopbackServer {
public:
    using Script = std::function<void(int fd)>;

    explicit LoopbackServer(std::vector<Script> scripts, int family = AF_INET, int receiveBuffer = 0)
        : scripts_(std::move(scripts))
    {
        listener_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ == -1) {
            return;
        }
        if (receiveBuffer > 0) {
            // Inherited by accepted connections; keeps a non-reading peer's
            // window small so a sender fills it quickly.
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_storage address{};
        socklen_t size = 0;
        if (family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            v6->sin6_family = AF_INET6;
            v6->sin6_addr = in6addr_loopback;
            size = sizeof *v6;
        } else {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            v4->sin_family = AF_INET;
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *v4;
        }
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        port_ = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        thread_ = std::thread([this] { run(); });
    }

    ~LoopbackServer()
    {
        finish();
        if (listener_ != -1) {
            ::close(listener_);
        }
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool listening() const { return listener_ != -1; }
    uint16_t port() const { return port_; }

    // Waits for the scripts to end and returns how many connections the
    // server saw: those the scripts served plus any still queued.
    int finish()
    {
        if (thread_.joinable()) {
            thread_.join();
            pollfd entry{listener_, POLLIN, 0};
            while (::poll(&entry, 1, 0) > 0) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd == -1) {
                    break;
                }
                ::close(fd);
                ++accepted_;
            }
        }
        return accepted_;
    }

private:
    void run()
    {
        for (auto& script : scripts_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, kFixtureWaitMs) <= 0) {
                return;
            }
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd == -1) {
                return;
            }
            ++accepted_;
            script(fd);
            ::close(fd);
        }
    }

    std::vector<Script> scripts_;
    int listener_ = -1;
    uint16_t port_ = 0;
    int accepted_ = 0;
    std::thread thread_;
};

} // namespace nettest
