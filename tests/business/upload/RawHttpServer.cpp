/*
 * Runs one HTTP exchange on a loopback socket in a background thread. The constructor opens the
 * listener and starts serve(), which accepts a connection, lets readRequest() store head and body
 * under the mutex, and runs the test's answer on a Link. The result of serve() goes into a promise
 * that clientHungUp() waits on from the test's thread. The destructor raises the stop flag, which
 * the loops look at between their waits, and joins the thread before it closes the listener.
 */
#include "RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace zemto::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWaitLimit = std::chrono::seconds(10);
constexpr auto kAnswerLimit = std::chrono::seconds(10);
constexpr size_t kAnswerBytesLimit = size_t{1} << 30;
constexpr size_t kHeadLimit = 64 * 1024;
constexpr size_t kBodyLimit = 16 * 1024 * 1024;

// Waits until `socket` is readable or the deadline passes.
bool readable(int socket, Clock::time_point deadline)
{
    // Rounded down, so less than a millisecond left counts as passed. A failed poll() also reads
    // as not readable.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd wait{socket, POLLIN, 0};
    return ::poll(&wait, 1, static_cast<int>(left)) == 1;
}

// The value of Content-Length in a request head, 0 when it is absent.
size_t contentLength(const std::string& head)
{
    // Lower-casing keeps the length, so a position found in `lower` holds in `head` too. The
    // leading CRLF ties the name to the start of a line, and strtoull skips the blank before the
    // digits.
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string name = "\r\ncontent-length:";
    const size_t at = lower.find(name);
    return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + name.size(), nullptr, 10);
}

} // namespace

RawHttpServer::Link::Link(int socket, const std::atomic<bool>& stop)
    : socket_(socket), stop_(stop), until_(Clock::now() + kAnswerLimit)
{
}

bool RawHttpServer::Link::send(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // Looked at before each piece, so the total can pass the byte limit by what one send
        // takes.
        if (stop_ || Clock::now() > until_ || sent_ >= kAnswerBytesLimit)
            return false;
        // The socket's send time-out returns here now and then to look at the bounds.
        const ssize_t wrote = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (wrote <= 0) {
            // A closed client answers the bytes after its close with a reset,
            // which fails the next send with one of these.
            clientClosed_ = wrote < 0 && (errno == EPIPE || errno == ECONNRESET);
            return false;
        }
        done += static_cast<size_t>(wrote);
        sent_ += static_cast<size_t>(wrote);
    }
    return true;
}

bool RawHttpServer::Link::sendForever(const std::string& prefix, const std::string& chunk)
{
    if (!send(prefix))
        return false;
    // `chunk` must not be empty: send() returns true for no bytes without looking at the bounds.
    while (send(chunk)) {
    }
    return false;
}

bool RawHttpServer::Link::holdSilent()
{
    char byte;
    while (!stop_ && Clock::now() < until_) {
        // Woken every 100 ms to look at the bounds.
        if (readable(socket_, std::min(until_, Clock::now() + std::chrono::milliseconds(100))) &&
            ::recv(socket_, &byte, 1, 0) <= 0) {
            // Bytes the client still sends are read and dropped; 0 means it closed, a negative
            // result that the connection failed.
            clientClosed_ = true;
            return true;
        }
    }
    return false;
}

RawHttpServer::RawHttpServer(Answer answer) : answer_(std::move(answer))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one, and getsockname() below reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Without a thread nobody else would fulfil the promise, and clientHungUp() would wait out
        // its whole time.
        ended_.set_value(false);
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { ended_.set_value(serve()); });
}

RawHttpServer::~RawHttpServer()
{
    // Set before the join, so that a thread still waiting for a client ends soon. The listener is
    // closed after the join because serve() polls it.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

std::string RawHttpServer::requestHead() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return head_;
}

std::string RawHttpServer::requestBody() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return body_;
}

bool RawHttpServer::clientHungUp(std::chrono::milliseconds wait) const
{
    return clientHungUp_.wait_for(wait) == std::future_status::ready && clientHungUp_.get();
}

bool RawHttpServer::serve() noexcept
{
    const auto deadline = Clock::now() + kWaitLimit;
    while (!stop_ && !readable(listener_, std::min(deadline, Clock::now() + std::chrono::milliseconds(100)))) {
        if (Clock::now() >= deadline)
            return false;
    }
    if (stop_)
        return false;
    const int link = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (link < 0)
        return false;
    // Sends wake every second to look at the bounds.
    const timeval second{1, 0};
    ::setsockopt(link, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    bool clientClosed = false;
    try {
        if (readRequest(link)) {
            Link out(link, stop_);
            try {
                answer_(out);
            } catch (...) {
                // A test's answer that throws only ends the answer.
            }
            // Read after the catch, so a close seen before the answer threw still counts.
            clientClosed = out.clientClosed_;
        }
    } catch (...) {
        // A request the server cannot hold is left unanswered.
    }
    ::close(link);
    return clientClosed;
}

bool RawHttpServer::readRequest(int link)
{
    const auto deadline = Clock::now() + kWaitLimit;
    std::string received;
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    char buffer[16384];
    while (!stop_) {
        if (headEnd == std::string::npos) {
            headEnd = received.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                headEnd += 4;
                // With a head of 150 bytes and "Content-Length: 11", `wanted` is 11 and the loop
                // ends once 161 bytes are in.
                wanted = std::min(contentLength(received.substr(0, headEnd)), kBodyLimit);
            } else if (received.size() > kHeadLimit) {
                return false;
            }
        }
        if (headEnd != std::string::npos && received.size() >= headEnd + wanted)
            break;
        if (!readable(link, deadline))
            return false;
        const ssize_t got = ::recv(link, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        received.append(buffer, static_cast<size_t>(got));
    }
    if (headEnd == std::string::npos)
        return false;
    // Stored together, and not before the request is whole: an empty head tells a test that no
    // full request came.
    std::lock_guard<std::mutex> lock(lock_);
    head_ = received.substr(0, headEnd);
    body_ = received.substr(headEnd);
    return true;
}

} // namespace zemto::test
