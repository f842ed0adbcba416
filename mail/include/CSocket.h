#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drel {

// A command tag: four characters of [a-zA-Z0-9] from a process-wide counter
// (starting at a random value), so tags made one after another differ, also
// within one second and across threads; they repeat only after 62^4 tags.
std::string randTag();

// A blocking TCP connection to a mail server that speaks a tagged line
// protocol: each command is a tag, a blank, the command and CR LF; the
// server greets on connect and ends its reply to a command with a line that
// starts with the command's tag. Plain TCP: no TLS.
//
// Every wait (connect, each read, each write) is bounded by the time-out. A
// reply is read up to and including its tagged line, or a continuation line
// ("+ ", the server waiting for a literal); a literal announced by "{n}" at
// a line's end is counted, so its bytes never end the reply early (see
// ReplyFramer). Bytes that follow a reply stay for the next read. A read
// that fails part-way (time-out, a reply above kMaxReply, the peer gone)
// closes the connection: the rest of that reply would be taken for the next
// one. So does a failed send: the next command would continue the part of
// the line already sent. Only the tag and the command's first word are ever logged, never its
// arguments (passwords).
//
// One thread at a time uses an object. Failures are reported by the result
// and lastError(); a closed or never-connected object fails every call
// with kNotConnected.
class CSocket {
public:
    enum Error {
        kOk = 0,
        kNotConnected = -1,
        kResolveFailed = -2,
        kConnectFailed = -3,
        kTimedOut = -4,
        kPeerClosed = -5,
        kIoFailed = -6,
        // A command with CR, LF or NUL in it, or an empty one: never sent.
        kBadCommand = -7,
        // A reply, literal or expected count above kMaxReply.
        kTooLarge = -8,
    };

    static constexpr int kConnectAttempts = 3;
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int64_t kMaxReply = 64 * 1024 * 1024;
    // Reads of one long reply after which a keep-alive is due.
    static constexpr int kReadsBeforeKeepAlive = 1000;

    // Logs the server's name and port and connects (createSocket).
    CSocket(const std::string& host, int port, int timeoutMs = kDefaultTimeoutMs);
    virtual ~CSocket();

    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Resolves the host, connects (at most kConnectAttempts tries, each a
    // new socket) and reads the greeting line: 0, or -1 with lastError().
    int createSocket();
    // Closes the connection: the system's result, -1 when none was open.
    int closeSocket();

    // The first IPv4 address of the name in dotted form, logged as "ip:";
    // empty when the name does not resolve.
    static std::string getHostIpbyName(const std::string& host);

    // Sends one command line (tag, blank, command) with CR LF added, in one
    // piece; the tag is the line's first word and its tagged line ends the
    // next reply read. A keep-alive that fell due during a long read goes
    // out first ("<tag> NOOP", its reply read and dropped).
    bool request(const std::string& line);
    // Sends tag + " " + command and reads the reply into `reply` (emptied
    // first): true once the tagged line arrived.
    bool request(const std::string& tag, const std::string& command, std::string& reply);
    // A command that carries literals (APPEND's message, LOGIN's arguments
    // as {n}): `pieces` alternate command text and literal, starting and
    // ending with text ({"APPEND INBOX ", message, ""}). Each literal is
    // announced with "{n}" at the end of the text before it and sent once
    // the server answered "+"; then the reply is read as `request` does.
    // When the server refuses a literal with its tagged line, that line
    // ends the command: true, the reply holding it. Text pieces may not hold
    // CR, LF or NUL; literals may hold any byte.
    bool requestWithLiterals(const std::string& tag, const std::vector<std::string>& pieces, std::string& reply);
    // As above with a tag from randTag.
    bool request(const std::string& command, std::string& reply);

    // Appends the reply to the last command, up to its tagged line (or one
    // line when no command was sent): true once it arrived. On failure the
    // text holds the bytes that did arrive.
    bool response(std::string& reply);
    // As response; the number of bytes appended.
    uint32_t receiveFun(std::string& reply);
    // Appends exactly `expected` bytes (a literal's body); the number
    // appended, short of `expected` on failure. A count above kMaxReply (or
    // below 0) is refused before reading; like a failed read, it closes the
    // connection.
    uint32_t receiveFun(std::string& reply, int64_t expected);

    int lastError() const { return m_lastError; }
    bool isConnected() const { return m_fd >= 0; }

    const std::string& host() const { return m_host; }
    uint16_t port() const { return m_port; }

private:
    // Sends every byte; on failure closes the connection and keeps
    // lastError().
    bool sendAll(const std::string& bytes);
    // Reads into the inbox; false on time-out, close or error.
    bool fill();
    // Moves one complete reply ending in the line that starts with `tag`
    // (or the first line for an empty tag) from the inbox into `reply`.
    bool readReply(const std::string& tag, std::string& reply, uint32_t& appended);
    bool keepAlive();
    // Sends a keep-alive that fell due; false when the connection failed.
    bool readyToSend();
    // Closes the connection and keeps lastError().
    void dropConnection();
    bool fail(Error error);

    int m_fd = -1;
    std::string m_host;
    uint16_t m_port = 0;
    int m_timeoutMs;
    int m_lastError = kNotConnected;
    // Tag of the last command sent, whose reply the next read ends at.
    std::string m_pendingTag;
    bool m_keepAliveDue = false;
    // Bytes received and not yet handed out.
    std::string m_inbox;
    char m_buffer[4096] = {};
};

} // namespace drel
