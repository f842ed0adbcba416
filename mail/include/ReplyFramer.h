#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace drel {

// Finds where one reply of the tagged line protocol ends in the bytes
// received so far. A reply is a run of CR LF lines ending in the line that
// starts with its tag and a blank; a line ending in a literal marker "{n}"
// (or "{n+}") is followed by n bytes that are data, not lines, and the
// line goes on after them. A continuation line ("+ " or "+" alone, the
// server waiting for the client's literal) also ends a read. With an empty
// tag the first line is the reply (a greeting).
//
// The bytes may arrive in any pieces: scan() is called again after each
// piece with all bytes received so far (the reply starting at offset 0) and
// picks up where it stopped, so a reply is scanned once however it is cut,
// a marker split across two pieces included.
class ReplyFramer {
public:
    enum class State {
        NeedMore, // no end yet
        Complete, // the reply is the first length() bytes
        TooLarge, // the reply, literals included, passes the cap
    };

    ReplyFramer(std::string tag, int64_t maxReply);

    State scan(const std::string& received);
    size_t length() const { return m_length; }

    // The length announced by a literal marker ending the bytes
    // [begin, end) of `text`; -1 when they end in none, maxReply + 1 for a
    // longer one.
    static int64_t literalLength(const std::string& text, size_t begin, size_t end, int64_t maxReply);

private:
    std::string m_tagged; // the tag and its blank
    bool m_anyLine;
    int64_t m_max;
    // The logical line's start (a literal and what follows it belong to the
    // line that announced it), the start of its part after the last literal,
    // where to look for CR LF next, and the end of a literal still coming.
    size_t m_lineStart = 0;
    size_t m_segmentStart = 0;
    size_t m_searchFrom = 0;
    size_t m_literalEnd = 0;
    bool m_inLiteral = false;
    size_t m_length = 0;
};

} // namespace drel
