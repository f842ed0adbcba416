#include "net/Client.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>

namespace mivat::net {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kHeaderSize = 6;
// The body is read in steps of this size into room reserved at once for the
// whole packet. Reserving writes nothing, so the system commits a page only
// when a step reaches it: memory follows what arrived, within one step, and
// the buffer is never reallocated or copied. A step is also the unit in which
// progress is judged: 64 KiB is two seconds at the floor rate.
constexpr size_t kBodyStep = 64 * 1024;

constexpr int64_t kNotConnected = -1;
constexpr int64_t kEmptyPacket = -2;
constexpr int64_t kShortWrite = -3;
constexpr int64_t kWrongMagic = -2;
constexpr int64_t kBadLength = -3;
constexpr int64_t kIncomplete = -4;

uint16_t loadBE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t loadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// How long after its start a receive with a limited `wait` (seconds, 0 or
// more) may take to bring the first `bytes` of a packet: a fixed
// `replyLimit` when the caller set one, otherwise kWholeReadFactor waits
// plus the bytes at the floor rate. The waits are capped at INT_MAX seconds,
// which keeps the deadline within the clock's range; with bytes up to the
// largest packet the sum cannot overflow.
Clock::duration allowance(int wait, int64_t bytes, int replyLimit)
{
    if (replyLimit > 0) {
        return std::chrono::seconds(replyLimit);
    }
    const int64_t waits = std::min<int64_t>(int64_t(Client::kWholeReadFactor) * wait, INT_MAX);
    return std::chrono::seconds(waits) + std::chrono::milliseconds(bytes * 1000 / Client::kFloorBytesPerSecond);
}

} // namespace

Client::Client(uint16_t magic, bool keepAlive) : magic_(magic), keepAlive_(keepAlive) {}

Client::Client(const std::string& host, uint16_t port, uint16_t magic, bool keepAlive)
    : magic_(magic), keepAlive_(keepAlive), host_(host), port_(port)
{
}

Client::~Client()
{
    close();
}

void Client::setHost(const std::string& host, uint16_t port)
{
    host_ = host;
    port_ = port;
}

int Client::connect()
{
    try {
        createSocket();
    } catch (...) {
        return -1;
    }
    if (socket_->IsConnected()) {
        return 0;
    }
    return socket_->Connect(host_, port_) ? 0 : -1;
}

int64_t Client::send(const std::vector<uint8_t>& packet)
{
    if (connect() != 0) {
        return kNotConnected;
    }
    if (packet.empty()) {
        return kEmptyPacket;
    }
    const auto size = static_cast<int64_t>(packet.size());
    return socket_->Send(packet.data(), size) == size ? size : kShortWrite;
}

int64_t Client::receive(std::vector<uint8_t>& packet, int timeout)
{
    if (!socket_ || !socket_->IsConnected()) {
        return kNotConnected;
    }
    // A limited wait also bounds the whole read, by progress rather than by
    // total time: each part of the packet must have arrived by its own
    // deadline, so a reply of any accepted length that keeps up the floor
    // rate is read, while a peer that sends a byte now and then, each within
    // the wait, is cut off soon after the waits' allowance.
    const int seconds = timeout == 0 ? socket_->GetTimeout() : timeout;
    const bool bounded = seconds != Socket::kNoTimeLimit;
    const Clock::time_point start = Clock::now();
    // Reads `length` bytes into `into`, the part of the packet that ends at
    // byte `end`, by that part's deadline.
    const auto read = [&](uint8_t* into, int64_t length, int64_t end) {
        if (!bounded) {
            return socket_->Recv(into, length, timeout);
        }
        return socket_->RecvBefore(into, length, timeout, start + allowance(std::max(seconds, 0), end, replyLimit_));
    };

    uint8_t header[kHeaderSize];
    int64_t count = read(header, 2, 2);
    if (count < 2) {
        return count <= 0 ? count : kIncomplete;
    }
    if (loadBE16(header) != magic_) {
        return kWrongMagic;
    }
    count = read(header + 2, 4, kHeaderSize);
    if (count < 4) {
        return count <= 0 ? count : kIncomplete;
    }
    // The length is a signed 32-bit field; with the top bit set it is
    // negative, which the bound below refuses as well.
    const uint32_t length = loadBE32(header + 2);
    if (length == 0 || length > kMaxBodyLength) {
        return kBadLength;
    }

    const size_t size = kHeaderSize + size_t(length);
    std::vector<uint8_t> frame;
    try {
        frame.reserve(size);
    } catch (const std::bad_alloc&) {
        return kBadLength;
    }
    frame.assign(header, header + kHeaderSize);
    while (frame.size() < size) {
        const size_t have = frame.size();
        const size_t step = std::min(size - have, kBodyStep);
        // Within the reserved capacity: no reallocation, and only this step
        // is zero-filled before the read overwrites it.
        frame.resize(have + step);
        count = read(frame.data() + have, int64_t(step), int64_t(have + step));
        if (count < int64_t(step)) {
            return kIncomplete;
        }
    }
    packet.swap(frame);
    return kHeaderSize + length;
}

std::unique_ptr<Socket> Client::takeSocket()
{
    std::lock_guard<std::mutex> lock(interruptLock_);
    return std::move(socket_);
}

void Client::close()
{
    const std::unique_ptr<Socket> socket = takeSocket();
    if (!socket) {
        return;
    }
    if (socket->IsConnected()) {
        socket->Shutdown();
    }
    socket->Close();
}

void Client::reset()
{
    takeSocket();
}

void Client::createSocket()
{
    if (socket_) {
        return;
    }
    auto socket = std::make_unique<Socket>(Socket::kStream);
    std::lock_guard<std::mutex> lock(interruptLock_);
    if (interrupted_) {
        socket->Interrupt();
    }
    socket_ = std::move(socket);
}

void Client::interrupt()
{
    std::lock_guard<std::mutex> lock(interruptLock_);
    interrupted_ = true;
    if (socket_) {
        socket_->Interrupt();
    }
}

void Client::clearInterrupt()
{
    close();
    std::lock_guard<std::mutex> lock(interruptLock_);
    interrupted_ = false;
}

void Client::setReceiveTimeout(int seconds)
{
    if (socket_) {
        socket_->SetTimeout(seconds);
    }
}

} // namespace mivat::net
