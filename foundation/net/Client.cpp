#include "net/Client.h"

#include <cstring>
#include <new>

namespace mivat::net {

namespace {

constexpr int64_t kHeaderSize = 6;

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

    uint8_t header[kHeaderSize];
    int64_t count = socket_->Recv(header, 2, timeout);
    if (count < 2) {
        return count <= 0 ? count : kIncomplete;
    }
    if (loadBE16(header) != magic_) {
        return kWrongMagic;
    }
    count = socket_->Recv(header + 2, 4, timeout);
    if (count < 4) {
        return count <= 0 ? count : kIncomplete;
    }
    // The length is a signed 32-bit field; with the top bit set it is
    // negative, which the bound below refuses as well.
    const uint32_t length = loadBE32(header + 2);
    if (length == 0 || length > kMaxBodyLength) {
        return kBadLength;
    }

    std::vector<uint8_t> frame;
    try {
        frame.resize(kHeaderSize + length);
    } catch (...) {
        return kBadLength;
    }
    count = socket_->Recv(frame.data() + kHeaderSize, length, timeout);
    if (count < static_cast<int64_t>(length)) {
        return kIncomplete;
    }
    std::memcpy(frame.data(), header, kHeaderSize);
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
