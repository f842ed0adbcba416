#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace zemto::test {

// A server on 127.0.0.1 that takes one HTTP request and answers it with
// whatever bytes a test writes, including replies no real server would
// give. It keeps the request as it came off the wire.
//
// It ends by itself: it waits at most 10 seconds for the client and its
// request, and an answer sends and waits for at most 10 seconds and 1 GiB.
// Whether the client or one of these bounds ended the answer is kept, so that
// a test can require the client to give up first without timing it.
class RawHttpServer {
public:
    // Writes on the connection; the helpers return false once the client
    // has gone or a bound of the server is reached.
    class Link {
    public:
        bool send(const std::string& bytes);
        // Sends `prefix` once, then `chunk` again and again.
        bool sendForever(const std::string& prefix, const std::string& chunk);
        // Sends nothing and keeps the connection until the client closes it:
        // true then, false when a bound of the server ended the wait.
        bool holdSilent();

    private:
        friend class RawHttpServer;
        Link(int socket, const std::atomic<bool>& stop);

        int socket_;
        const std::atomic<bool>& stop_;
        std::chrono::steady_clock::time_point until_;
        size_t sent_ = 0;
        // Set once a send or a wait finds that the client closed or reset
        // the connection; a bound of the server never sets it.
        bool clientClosed_ = false;
    };

    using Answer = std::function<void(Link&)>;

    explicit RawHttpServer(Answer answer);
    ~RawHttpServer();

    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    // 0 when the server could not listen.
    uint16_t port() const { return port_; }

    // The request head (up to and with its blank line) and body as received.
    std::string requestHead() const;
    std::string requestBody() const;

    // Waits at most `wait` for the exchange to end. True when the client
    // closed or reset the connection while the answer ran; false when the
    // answer ended on a bound of the server or ran to its end, when no
    // request came, and when the wait ran out.
    bool clientHungUp(std::chrono::milliseconds wait) const;

private:
    // Whether the client hung up during the answer (see clientHungUp).
    bool serve() noexcept;
    bool readRequest(int link);

    Answer answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};

    mutable std::mutex lock_;
    std::string head_;
    std::string body_;

    std::promise<bool> ended_;
    std::shared_future<bool> clientHungUp_ = ended_.get_future().share();

    std::thread thread_; // last: it starts once the members above exist
};

} // namespace zemto::test
