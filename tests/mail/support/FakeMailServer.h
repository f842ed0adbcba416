#pragma once

// A scripted mail server on a loopback port for the mail socket's tests and
// benchmarks. It accepts one connection and runs its script in order: send
// bytes, pause, read one command line, close, hold until released. After the script it keeps
// reading until the client closes, so a test sees every byte the client
// sent, and in which pieces (chunks) they arrived.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mailtest {

class FakeMailServer {
public:
    // No wait of the server lasts longer than this, so a client that hangs
    // fails its test instead of the suite.
    static constexpr int kWaitMs = 10000;

    FakeMailServer() = default;
    ~FakeMailServer() { stop(); }
    FakeMailServer(const FakeMailServer&) = delete;
    FakeMailServer& operator=(const FakeMailServer&) = delete;

    // Script steps, run in the order they were added.
    FakeMailServer& send(std::string bytes)
    {
        steps_.push_back({Kind::Send, std::move(bytes), 0, {}});
        return *this;
    }
    FakeMailServer& pause(int milliseconds)
    {
        steps_.push_back({Kind::Pause, {}, milliseconds, {}});
        return *this;
    }
    // Reads one line up to CR LF; the line (without CR LF) is kept in lines().
    FakeMailServer& readLine()
    {
        steps_.push_back({Kind::ReadLine, {}, 0, {}});
        return *this;
    }
    // Reads one line and answers with what `reply` makes of it.
    FakeMailServer& answer(std::function<std::string(const std::string&)> reply)
    {
        steps_.push_back({Kind::ReadLine, {}, 0, std::move(reply)});
        return *this;
    }
    FakeMailServer& close()
    {
        steps_.push_back({Kind::Close, {}, 0, {}});
        return *this;
    }
    // Neither reads nor sends until release() (or kWaitMs).
    FakeMailServer& hold()
    {
        steps_.push_back({Kind::Hold, {}, 0, {}});
        return *this;
    }
    void release() { released_ = true; }

    // Sets the connection's receive buffer (before start()), so that a client
    // whose bytes the script does not read soon finds its sends blocked.
    FakeMailServer& receiveBuffer(int bytes)
    {
        receiveBuffer_ = bytes;
        return *this;
    }

    // Listens on 127.0.0.1 and serves one connection in the background.
    bool start()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0)
            return false;
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Set on the listener, before listen(), so that the accepted socket
        // starts with it (the window is agreed during the handshake).
        if (receiveBuffer_ > 0)
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
        return true;
    }

    // Ends the script at its next pause and the reading after it.
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
    }

    // Waits until the script has run and the client has closed (or stayed
    // silent for kWaitMs).
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    uint16_t port() const { return port_; }
    bool accepted() const { return accepted_; }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return lines_;
    }
    std::string received() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::string all;
        for (const std::string& chunk : chunks_)
            all += chunk;
        return all;
    }
    std::vector<std::string> chunks() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return chunks_;
    }

    // A port on which nothing listens.
    static uint16_t closedPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    enum class Kind { Send, Pause, ReadLine, Close, Hold };
    struct Step {
        Kind kind;
        std::string bytes;
        int milliseconds;
        std::function<std::string(const std::string&)> reply;
    };

    // Waits for `events` on `fd`; false after kWaitMs or once stop() was called
    // and nothing is pending.
    bool waitFor(int fd, short events)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < until) {
            pollfd entry{fd, events, 0};
            const int ready = ::poll(&entry, 1, 20);
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    // Reads what is there; false when the peer closed or nothing came in time.
    bool readSome(int fd, std::string& into)
    {
        if (!waitFor(fd, POLLIN))
            return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        std::lock_guard<std::mutex> hold(lock_);
        chunks_.emplace_back(buffer, static_cast<size_t>(n));
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }

    bool writeAll(int fd, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            if (!waitFor(fd, POLLOUT))
                return false;
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    void serve()
    {
        if (!waitFor(listener_, POLLIN))
            return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        accepted_ = true;
        std::string pending;
        bool open = true;
        for (const Step& step : steps_) {
            if (!open)
                break;
            switch (step.kind) {
            case Kind::Send:
                open = writeAll(fd, step.bytes);
                break;
            case Kind::Pause: {
                // stop() cuts a pause short and ends the script.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.milliseconds);
                while (!stopping_ && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                open = !stopping_;
                break;
            }
            case Kind::ReadLine: {
                size_t end;
                while ((end = pending.find("\r\n")) == std::string::npos && (open = readSome(fd, pending))) {
                }
                if (!open)
                    break;
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    lines_.push_back(line);
                }
                if (step.reply)
                    open = writeAll(fd, step.reply(line));
                break;
            }
            case Kind::Hold: {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
                while (!released_ && !stopping_ && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                open = !stopping_;
                break;
            }
            case Kind::Close:
                open = false;
                ::shutdown(fd, SHUT_RDWR);
                break;
            }
        }
        // Everything else the client sends, until it closes, stop() is
        // called or it stays silent for kWaitMs.
        auto quietSince = std::chrono::steady_clock::now();
        while (open && !stopping_ &&
               std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(kWaitMs)) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) {
                if (!readSome(fd, pending))
                    break;
                quietSince = std::chrono::steady_clock::now();
            }
        }
        ::close(fd);
    }

    std::vector<Step> steps_;
    int receiveBuffer_ = 0;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> accepted_{false};
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    std::vector<std::string> chunks_;
};

// The tag of a command line: its first word.
inline std::string tagOf(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

} // namespace mailtest
