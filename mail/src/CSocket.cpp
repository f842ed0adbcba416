#include "CSocket.h"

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

// The length announced by a literal marker "{n}" or "{n+}" that ends `line`;
// -1 when it has none, kMaxReply + 1 for a longer one.
int64_t literalLength(const std::string& text, size_t begin, size_t end)
{
    if (end == begin || text[end - 1] != '}')
        return -1;
    size_t digitsEnd = end - 1;
    if (digitsEnd > begin && text[digitsEnd - 1] == '+')
        --digitsEnd;
    size_t digitsBegin = digitsEnd;
    while (digitsBegin > begin && text[digitsBegin - 1] >= '0' && text[digitsBegin - 1] <= '9')
        --digitsBegin;
    if (digitsBegin == digitsEnd || digitsBegin == begin || text[digitsBegin - 1] != '{')
        return -1;
    int64_t length = 0;
    for (size_t i = digitsBegin; i < digitsEnd; ++i) {
        length = length * 10 + (text[i] - '0');
        if (length > CSocket::kMaxReply)
            return CSocket::kMaxReply + 1;
    }
    return length;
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
    std::cout << "hostname:" << m_host << " port:" << m_port << std::endl;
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
    if (!readReply(std::string(), greeting, appended)) {
        const int error = m_lastError;
        closeSocket();
        m_lastError = error;
        return -1;
    }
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
            if (!waitFor(m_fd, POLLOUT, m_timeoutMs))
                return fail(kTimedOut);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return fail(kIoFailed);
        }
    }
    return true;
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
            std::cout << "server close socket" << std::endl;
            return fail(kPeerClosed);
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            std::cout << "disconnect" << std::endl;
            return fail(kIoFailed);
        }
        if (!waitFor(m_fd, POLLIN, m_timeoutMs))
            return fail(kTimedOut);
    }
}

bool CSocket::readReply(const std::string& tag, std::string& reply, uint32_t& appended)
{
    const std::string tagged = tag + " ";
    // Start of the logical line (a literal's bytes and what follows them
    // belong to the line that announced it), and where to look for its end.
    size_t lineStart = 0;
    size_t searchFrom = 0;
    for (;;) {
        const size_t eol = searchFrom < m_inbox.size() ? m_inbox.find("\r\n", searchFrom) : std::string::npos;
        if (eol == std::string::npos) {
            // A CR at the very end may still get its LF.
            searchFrom = std::max(searchFrom, m_inbox.empty() ? 0 : m_inbox.size() - 1);
            if (static_cast<int64_t>(m_inbox.size()) > kMaxReply) {
                fail(kTooLarge);
                break;
            }
            if (!fill())
                break;
            continue;
        }
        const int64_t literal = literalLength(m_inbox, searchFrom, eol);
        if (literal > kMaxReply) {
            fail(kTooLarge);
            break;
        }
        if (literal >= 0) {
            // Skip the literal's bytes, reading them first where needed.
            const size_t after = eol + 2 + static_cast<size_t>(literal);
            bool complete = true;
            while (m_inbox.size() < after && (complete = fill())) {
            }
            if (!complete)
                break;
            searchFrom = after;
            continue;
        }
        const size_t next = eol + 2;
        if (tag.empty() || m_inbox.compare(lineStart, tagged.size(), tagged) == 0) {
            reply.append(m_inbox, 0, next);
            m_inbox.erase(0, next);
            appended = static_cast<uint32_t>(next);
            return true;
        }
        lineStart = next;
        searchFrom = next;
    }
    // What did arrive goes to the caller with the failure.
    appended = static_cast<uint32_t>(m_inbox.size());
    reply += m_inbox;
    m_inbox.clear();
    return false;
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

bool CSocket::request(const std::string& line)
{
    if (!isConnected())
        return fail(kNotConnected);
    if (line.empty() || line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return fail(kBadCommand);
    if (m_keepAliveDue) {
        m_keepAliveDue = false;
        if (!keepAlive())
            return false;
    }
    const std::string tag = line.substr(0, line.find(' '));
    if (!sendAll(line + "\r\n")) {
        logLine("ERROR ", "send " + tag + " " + commandWord(line) + " error");
        return false;
    }
    m_pendingTag = tag;
    m_lastError = kOk;
    return true;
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
        fail(kTooLarge);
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
    return static_cast<uint32_t>(taken);
}

} // namespace drel
