#include "CSocket.h"

#include "ReplyFramer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <random>

namespace drel {

namespace {

constexpr char kTagAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr uint32_t kTagSpace = 62u * 62u * 62u * 62u;
constexpr int kReceiveBufferBytes = 51200;

uint32_t randomStart()
{
    try {
        return std::random_device{}();
    } catch (...) {
        return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

void logLine(const char* level, const std::string& text)
{
    std::cout << '\n' << level << text << std::flush;
}

// Waits for `events`; false after `timeoutMs` or on a poll error. A signal
// does not shorten the wait.
bool waitFor(int fd, short events, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A command line's text (or a part of it between literals): no line break
// or NUL, which would end the command early or split it in two.
bool isCommandText(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// The command word of a line "tag command arguments", for the log.
std::string commandWord(const std::string& line)
{
    const size_t start = line.find(' ');
    if (start == std::string::npos)
        return std::string();
    return line.substr(start + 1, line.find(' ', start + 1) - start - 1);
}

} // namespace

std::string randTag()
{
    static std::atomic<uint32_t> counter{randomStart()};
    uint32_t n = counter.fetch_add(1, std::memory_order_relaxed) % kTagSpace;
    std::string tag(4, ' ');
    for (int i = 3; i >= 0; --i) {
        tag[static_cast<size_t>(i)] = kTagAlphabet[n % 62];
        n /= 62;
    }
    return tag;
}

CSocket::CSocket(const std::string& host, int port, int timeoutMs)
    : m_host(host), m_port(static_cast<uint16_t>(port)), m_timeoutMs(timeoutMs)
{
    std::cout << "\nhostname:" << m_host << " port:" << m_port << std::flush;
    createSocket();
}

CSocket::~CSocket()
{
    closeSocket();
}

std::string CSocket::getHostIpbyName(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::string();
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return std::string();
    logLine("INFO ", std::string("ip:") + text);
    return text;
}

int CSocket::createSocket()
{
    closeSocket();
    m_inbox.clear();
    m_pendingTag.clear();
    m_keepAliveDue = false;

    const std::string ip = getHostIpbyName(m_host);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    if (ip.empty() || ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) {
        fail(kResolveFailed);
        return -1;
    }
    for (int attempt = 0; attempt < kConnectAttempts && m_fd < 0; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            fail(kIoFailed);
            return -1;
        }
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
        bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (!connected && errno == EINPROGRESS && waitFor(fd, POLLOUT, m_timeoutMs)) {
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (connected)
            m_fd = fd;
        else
            ::close(fd);
    }
    if (m_fd < 0) {
        fail(kConnectFailed);
        return -1;
    }
    // The greeting is one line; a server that sends none is of no use.
    std::string greeting;
    uint32_t appended = 0;
    if (!readReply(std::string(), greeting, appended))
        return -1;
    m_lastError = kOk;
    return 0;
}

int CSocket::closeSocket()
{
    if (m_fd < 0)
        return -1;
    const int result = ::close(m_fd);
    m_fd = -1;
    m_inbox.clear();
    m_pendingTag.clear();
    return result;
}

bool CSocket::fail(Error error)
{
    m_lastError = error;
    return false;
}

bool CSocket::sendAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(m_fd, POLLOUT, m_timeoutMs)) {
                fail(kTimedOut);
                break;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            fail(kIoFailed);
            break;
        }
    }
    if (done == bytes.size())
        return true;
    // Part of the line may be on the wire: whatever is sent next would
    // continue it, and the server would read the two as one command (a
    // LOGIN's password appended to another line). The connection goes.
    dropConnection();
    return false;
}

bool CSocket::fill()
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
        if (n > 0) {
            m_inbox.append(m_buffer, static_cast<size_t>(n));
            return true;
        }
        if (n == 0) {
            std::cout << "\nserver close socket" << std::flush;
            return fail(kPeerClosed);
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            std::cout << "\ndisconnect" << std::flush;
            return fail(kIoFailed);
        }
        if (!waitFor(m_fd, POLLIN, m_timeoutMs))
            return fail(kTimedOut);
    }
}

bool CSocket::readReply(const std::string& tag, std::string& reply, uint32_t& appended)
{
    ReplyFramer framer(tag, kMaxReply);
    for (;;) {
        const ReplyFramer::State state = framer.scan(m_inbox);
        if (state == ReplyFramer::State::Complete) {
            reply.append(m_inbox, 0, framer.length());
            m_inbox.erase(0, framer.length());
            appended = static_cast<uint32_t>(framer.length());
            return true;
        }
        if (state == ReplyFramer::State::TooLarge) {
            fail(kTooLarge);
            break;
        }
        if (!fill())
            break;
    }
    // What did arrive goes to the caller with the failure. The rest of the
    // reply is still on its way and no later read could tell it from the
    // next one: the connection is of no further use.
    appended = static_cast<uint32_t>(m_inbox.size());
    reply += m_inbox;
    dropConnection();
    return false;
}

void CSocket::dropConnection()
{
    const int error = m_lastError;
    closeSocket();
    m_lastError = error;
}

bool CSocket::keepAlive()
{
    const std::string tag = randTag();
    if (!sendAll(tag + " NOOP\r\n"))
        return false;
    std::string discarded;
    uint32_t appended = 0;
    return readReply(tag, discarded, appended);
}

bool CSocket::readyToSend()
{
    if (!isConnected())
        return fail(kNotConnected);
    if (m_keepAliveDue) {
        m_keepAliveDue = false;
        if (!keepAlive())
            return false;
    }
    return true;
}

bool CSocket::request(const std::string& line)
{
    if (!isConnected())
        return fail(kNotConnected);
    if (!isCommandText(line) || line.empty())
        return fail(kBadCommand);
    if (!readyToSend())
        return false;
    const std::string tag = line.substr(0, line.find(' '));
    if (!sendAll(line + "\r\n")) {
        logLine("ERROR ", "send " + tag + " " + commandWord(line) + " error");
        return false;
    }
    m_pendingTag = tag;
    m_lastError = kOk;
    return true;
}

bool CSocket::requestWithLiterals(const std::string& tag, const std::vector<std::string>& pieces, std::string& reply)
{
    reply.clear();
    if (!isConnected())
        return fail(kNotConnected);
    if (tag.empty() || tag.find(' ') != std::string::npos || pieces.size() % 2 == 0 ||
        !isCommandText(tag + " " + pieces[0]))
        return fail(kBadCommand);
    for (size_t i = 2; i < pieces.size(); i += 2)
        if (!isCommandText(pieces[i]))
            return fail(kBadCommand);
    if (!readyToSend())
        return false;

    const std::string line = tag + " " + pieces[0];
    m_pendingTag = tag;
    // What goes out next: a literal that the server has asked for, then the
    // command text after it, up to the next marker or the line's end.
    std::string out = line;
    for (size_t i = 0;; i += 2) {
        const bool last = i + 1 == pieces.size();
        out += last ? "\r\n" : "{" + std::to_string(pieces[i + 1].size()) + "}\r\n";
        if (!sendAll(out)) {
            logLine("ERROR ", "send " + tag + " " + commandWord(line) + " error");
            return false;
        }
        if (last)
            break;
        // The server says "+" when it takes the literal, or ends the command
        // with its tagged line when it does not; either ends this read.
        std::string answer;
        uint32_t appended = 0;
        if (!readReply(tag, answer, appended)) {
            reply += answer;
            return false;
        }
        const size_t before = answer.size() > 2 ? answer.rfind("\r\n", answer.size() - 3) : std::string::npos;
        const size_t lastLine = before == std::string::npos ? 0 : before + 2;
        if (answer[lastLine] != '+') {
            reply += answer;
            m_lastError = kOk;
            return true;
        }
        // Untagged lines before the "+" belong to the reply; the "+" line
        // itself is the protocol's and is dropped.
        reply.append(answer, 0, lastLine);
        out = pieces[i + 1] + pieces[i + 2];
    }
    return response(reply);
}

bool CSocket::request(const std::string& tag, const std::string& command, std::string& reply)
{
    reply.clear();
    if (tag.empty() || tag.find(' ') != std::string::npos)
        return fail(kBadCommand);
    return request(tag + " " + command) && response(reply);
}

bool CSocket::request(const std::string& command, std::string& reply)
{
    return request(randTag(), command, reply);
}

bool CSocket::response(std::string& reply)
{
    uint32_t appended = 0;
    if (!isConnected())
        return fail(kNotConnected);
    if (!readReply(m_pendingTag, reply, appended))
        return false;
    m_lastError = kOk;
    return true;
}

uint32_t CSocket::receiveFun(std::string& reply)
{
    uint32_t appended = 0;
    if (!isConnected()) {
        fail(kNotConnected);
        return 0;
    }
    if (readReply(m_pendingTag, reply, appended))
        m_lastError = kOk;
    return appended;
}

uint32_t CSocket::receiveFun(std::string& reply, int64_t expected)
{
    if (!isConnected()) {
        fail(kNotConnected);
        return 0;
    }
    if (expected < 0 || expected > kMaxReply) {
        // The caller cannot take these bytes, and no read after could find
        // where they end.
        fail(kTooLarge);
        dropConnection();
        return 0;
    }
    const size_t want = static_cast<size_t>(expected);
    size_t taken = std::min(want, m_inbox.size());
    reply.append(m_inbox, 0, taken);
    m_inbox.erase(0, taken);
    int reads = 0;
    while (taken < want) {
        if (!fill())
            break;
        // A keep-alive cannot go out in the middle of a reply without
        // mixing into it; it waits for the next command.
        if (++reads == kReadsBeforeKeepAlive)
            m_keepAliveDue = true;
        const size_t part = std::min(want - taken, m_inbox.size());
        reply.append(m_inbox, 0, part);
        m_inbox.erase(0, part);
        taken += part;
    }
    if (taken == want)
        m_lastError = kOk;
    else
        dropConnection();
    return static_cast<uint32_t>(taken);
}

} // namespace drel
