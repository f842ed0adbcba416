#include "net/Client.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace mivat::net {

namespace {

constexpr int64_t kHeaderSize = 6;
// The body is read in steps of this size into room reserved at once for the
// whole packet. Reserving writes nothing, so the system commits a page only
// when a step reaches it: memory follows what arrived, within one step, and
// the buffer is never reallocated or copied.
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
    // A limited wait also bounds the whole packet: a peer that sends a byte
    // now and then, each within the wait, cannot hold the caller for ever.
    const int seconds = timeout == 0 ? socket_->GetTimeout() : timeout;
    const int whole = replyLimit_ > 0 ? replyLimit_ : kWholeReadFactor * std::max(seconds, 0);
    const bool bounded = seconds != Socket::kNoTimeLimit;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(whole);
    const auto read = [&](uint8_t* into, int64_t length) {
        return bounded ? socket_->RecvBefore(into, length, timeout, deadline) : socket_->Recv(into, length, timeout);
    };

    uint8_t header[kHeaderSize];
    int64_t count = read(header, 2);
    if (count < 2) {
        return count <= 0 ? count : kIncomplete;
    }
    if (loadBE16(header) != magic_) {
        return kWrongMagic;
    }
    count = read(header + 2, 4);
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
        count = read(frame.data() + have, int64_t(step));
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
