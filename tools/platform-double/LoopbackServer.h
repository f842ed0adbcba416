#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform_double {

// One accepted connection, as a packet handler sees it.
class Connection {
public:
    explicit Connection(int descriptor) : descriptor_(descriptor) {}

    // Writes all bytes; false when the peer has gone. Writes from several
    // threads (a reply and a push) go out one whole packet after the other.
    bool send(const std::vector<uint8_t>& bytes);
    // Shuts the connection down; the server stops reading from it.
    void close();
    bool closed() const { return closed_; }

private:
    int descriptor_;
    std::atomic<bool> closed_{false};
    std::mutex writeLock_;
};

// A TCP server on 127.0.0.1 that cuts the byte stream of each connection
// into packets by their frame (16-bit magic, 32-bit length, body) and hands
// every whole packet to the handler, on a thread per connection. The handler
// answers through the Connection, or not at all: a connection that gets no
// answer stays open until the peer closes it, dropConnections() or stop().
class LoopbackServer {
public:
    // Receives the whole packet, frame header included.
    using PacketHandler = std::function<void(Connection&, const std::vector<uint8_t>&)>;

    // Largest body length accepted; a longer frame drops the connection.
    static constexpr uint32_t kMaxBody = 64u * 1024u * 1024u;

    explicit LoopbackServer(PacketHandler handler);
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Listens on `port` (0: an ephemeral one). False when the port cannot be had.
    bool start(uint16_t port);
    // The port actually bound; 0 before start.
    uint16_t port() const { return port_; }
    // Closes the listener and every connection and waits for their threads.
    void stop();
    // Shuts every open connection down (the peers see the link close).
    void dropConnections();
    // Connections accepted since start.
    size_t connectionsAccepted() const { return accepted_; }
    // Called on a connection's thread when the server stops reading it, just
    // before the Connection goes away. Set before start.
    void onClosed(std::function<void(Connection&)> closed) { closed_ = std::move(closed); }

private:
    struct Worker {
        int descriptor = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    void serve(Worker& worker);
    // Reads exactly `size` bytes; false on close, error or stop.
    bool readFully(int descriptor, uint8_t* data, size_t size);
    void joinFinished();

    PacketHandler handler_;
    std::function<void(Connection&)> closed_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::thread acceptThread_;
    std::mutex workersLock_;
    std::list<std::unique_ptr<Worker>> workers_;
    bool running_ = false;
    std::atomic<size_t> accepted_{0};
};

} // namespace platform_double
