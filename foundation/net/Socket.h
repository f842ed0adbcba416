#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

namespace mivat::net {

// A thin owner of one BSD socket descriptor. The descriptor is created by
// Connect with a fixed set of options (small buffers, no-delay, a send
// time-out) and closed by Close or the destructor, so an object never leaks
// it. Not safe for concurrent use, with one exception: Interrupt may be
// called from any thread. Every operation blocks the calling thread.
class Socket {
public:
    static constexpr int kStream = 1;
    static constexpr int kDatagram = 2;
    // The time-out of Recv that waits without limit.
    static constexpr int kNoTimeLimit = -1;

    // `type` is kStream or kDatagram; no descriptor exists until Connect.
    explicit Socket(int type);
    virtual ~Socket();

    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves `host`, creates a descriptor of the resolved family and, for a
    // stream socket, connects it, waiting at most the time-out field (0 or
    // a negative field waits without limit). Any descriptor held before is
    // closed first. False on every failure, after which the object holds no
    // descriptor.
    virtual bool Connect(const std::string& host, uint16_t port);
    virtual bool IsConnected() const;
    virtual int SocketType() const;
    // Binds the existing descriptor to the IPv4 wildcard address and listens.
    virtual bool Bind(uint16_t port);
    // Accepts one connection into `other`, which gives up any descriptor it held.
    virtual bool Accept(Socket& other);
    virtual void Close();
    // Shuts both directions down; the descriptor stays open but the object
    // no longer counts as connected.
    virtual void Shutdown();
    // Sends all `length` bytes unless the peer fails or stops reading; returns
    // the count that went out, 0 for an empty buffer, -1 without a descriptor.
    // With a send time-out in force it gives up after two time-outs in a row
    // without progress; a peer that keeps reading, however slowly, gets it all.
    virtual int64_t Send(const void* data, int64_t length);
    // Reads until `length` bytes arrived, the peer closed, or a wait for data
    // timed out. `timeout` is in seconds: 0 means the object's time-out field,
    // kNoTimeLimit (-1) no limit; any other negative value reads only what has
    // already arrived. Each wait gets the full time-out anew, so the whole read
    // may take longer than the time-out. Returns the count read (0 .. length),
    // -1 without a descriptor.
    virtual int64_t Recv(void* buffer, int64_t length, int timeout);
    // Recv that also ends at `deadline`, however steadily data arrives: for
    // a caller that bounds a whole exchange, not only each wait.
    int64_t RecvBefore(void* buffer, int64_t length, int timeout, std::chrono::steady_clock::time_point deadline);
    virtual int64_t SendTo(const void* data, int length, const sockaddr_in* address, int addressLength);
    virtual int64_t RecvFrom(void* buffer, int length, sockaddr_in* address, int* addressLength);
    // The peer's IPv4 address as dotted text and its port; false for any
    // other peer or without a connection.
    virtual bool GetPeerName(std::string& address, uint16_t& port) const;
    // Keep-alive probes on, first probe after 30 idle seconds.
    virtual void SetKeepAlive();

    // Wakes a Connect, Send or Recv blocked on this socket from another
    // thread by shutting the connection down; the socket stays unusable:
    // a later Connect fails and a later Send or Recv ends at once. For
    // abandoning a link whose owner is stuck on the network.
    void Interrupt();

    int GetHandle() const { return descriptor_; }

    // Seconds: the default wait of Recv and the send time-out set at Connect.
    int GetTimeout() const { return timeout_; }
    void SetTimeout(int seconds) { timeout_ = seconds; }

    const std::string& GetHost() const { return host_; }
    uint16_t GetPort() const { return port_; }

private:
    int64_t receive(void* buffer, int64_t length, int timeout,
                    std::optional<std::chrono::steady_clock::time_point> deadline);
    void applyOptions();
    // Connects the new descriptor to `address`, within the time-out field.
    bool connectWithin(const sockaddr* address, socklen_t length);
    // Sets the descriptor under handleLock_; false (and the descriptor
    // closed) when the socket was interrupted.
    bool adoptDescriptor(int descriptor);

    int timeout_ = 30;
    int sendBufferSize_ = 65535;
    int receiveBufferSize_ = 65535;
    // Written only by the owning thread, always under handleLock_, so that
    // Interrupt never sees a descriptor that is being closed (and possibly
    // reused for another file).
    int descriptor_ = -1;
    std::mutex handleLock_;
    bool interrupted_ = false; // guarded by handleLock_
    // The send time-out in force on the descriptor; 0 when none is.
    int sendTimeout_ = 0;
    int type_;
    bool connected_ = false;
    std::string host_;
    uint16_t port_ = 0;
};

} // namespace mivat::net
