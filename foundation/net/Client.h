#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/Socket.h"

namespace mivat::net {

// Exchanges whole packets of the client protocol with one server over a
// blocking TCP connection. A packet on the wire is framed by its first six
// bytes: a 16-bit protocol magic and a 32-bit body length, both big-endian.
// The client connects lazily, sends finished packets and reads exactly one
// packet per `receive`. Not safe for concurrent use, except that `interrupt`
// may be called from any thread.
class Client {
public:
    // Largest body length `receive` accepts; a longer announced length is
    // refused before anything is allocated for it.
    static constexpr uint32_t kMaxBodyLength = 256u * 1024u * 1024u;
    // A receive with a limited wait must bring the header within this many
    // waits' time, and every later byte within that plus its share at
    // kFloorBytesPerSecond, unless setReplyLimit says otherwise.
    static constexpr int kWholeReadFactor = 10;
    // The slowest average rate a reply may keep past the waits' allowance.
    // Far below any real link (1 Mbit/s is about four times it): it only
    // cuts off a peer that sends a byte now and then.
    static constexpr int64_t kFloorBytesPerSecond = 32 * 1024;

    Client(uint16_t magic, bool keepAlive);
    Client(const std::string& host, uint16_t port, uint16_t magic, bool keepAlive);
    ~Client();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Host name or numeric address and port of the next connect.
    void setHost(const std::string& host, uint16_t port);
    const std::string& getHost() const { return host_; }
    uint16_t getPort() const { return port_; }

    // The magic every received packet must start with.
    void setMagic(uint16_t magic) { magic_ = magic; }
    uint16_t getMagic() const { return magic_; }

    // Kept for the caller, who closes a client without keep-alive after each
    // exchange; the client itself never reads it.
    void setKeepAlive(bool keepAlive) { keepAlive_ = keepAlive; }
    bool isKeepAlive() const { return keepAlive_; }

    // 0 when connected (at once if already connected), -1 on failure. The
    // socket object is created on first use and kept for later attempts.
    int connect();

    // Sends the whole packet, connecting first when not connected. Returns the
    // packet size, or -1 (could not connect), -2 (empty packet), -3 (not every
    // byte went out).
    int64_t send(const std::vector<uint8_t>& packet);

    // Reads one packet into `packet` (six header bytes as received, then the
    // body) and returns its size. `timeout` applies to each wait for data, in
    // seconds: 0 means the socket's own time-out (30 s unless changed), -1
    // waits without limit. Every wait gets the whole time-out anew, so a body
    // that trickles in slowly is read; but a limited wait also bounds the
    // whole read by its progress (see kWholeReadFactor and
    // kFloorBytesPerSecond), or to the reply limit when one is set, so a peer
    // that dribbles cannot hold the caller for ever. An announced length
    // costs memory only as the body arrives. On failure `packet` is left
    // untouched and the result is 0 (nothing of the magic or length arrived
    // in time, or the peer closed), -1 (not connected), -2 (wrong magic;
    // nothing further is read), -3 (length 0, negative as a signed 32-bit
    // value, or above kMaxBodyLength) or -4 (header or body arrived only in
    // part, or not within the bound of the whole read).
    int64_t receive(std::vector<uint8_t>& packet, int timeout);

    // Shuts the connection down when it is up, then closes and frees the
    // socket; the next connect opens a new one.
    void close();
    // Frees the socket without a shutdown (its descriptor is closed).
    void reset();

    // Wakes a connect, send or receive of the owning thread that is blocked
    // on the network, from any thread: the connection is shut down and every
    // later attempt fails at once, until the owner calls clearInterrupt.
    void interrupt();
    // Drops the interrupted connection, if any, and lets the client connect
    // again. For the owning thread.
    void clearInterrupt();

    // A fixed bound, in seconds, of a whole receive with a limited wait,
    // whatever the length; 0 (the default) bounds the read by its progress
    // instead. For a caller that must return within a given time whatever the
    // peer does, and whose replies are small.
    void setReplyLimit(int seconds) { replyLimit_ = seconds; }

    // Creates the stream socket object if the client has none yet.
    void createSocket();
    // Sets the socket's time-out (the default wait of receive and the send
    // time-out applied at the next connect); does nothing without a socket.
    void setReceiveTimeout(int seconds);
    // The socket's descriptor, -1 without one. For a caller that must shut
    // the connection down from another thread while this one reads.
    int handle() const { return socket_ ? socket_->GetHandle() : -1; }

private:
    // The socket taken away from the client, for closing outside the lock.
    std::unique_ptr<Socket> takeSocket();

    uint16_t magic_;
    bool keepAlive_;
    // Replaced only by the owning thread, under interruptLock_, so that
    // interrupt never reaches a socket that is being deleted.
    std::unique_ptr<Socket> socket_;
    std::mutex interruptLock_;
    bool interrupted_ = false; // guarded by interruptLock_
    std::string host_;
    uint16_t port_ = 0;
    int replyLimit_ = 0;
};

} // namespace mivat::net
