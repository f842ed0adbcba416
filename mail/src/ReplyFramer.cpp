/*
 * Finds where one complete server reply ends in a buffer that grows as bytes arrive. scan is
 * called again with the same buffer after more bytes are appended and resumes from its saved
 * offsets, so earlier bytes must stay in place. It walks line by line, jumps over literals whose
 * length literalLength reads from the end of a line, and stops at a tagged or continuation line;
 * with an empty tag the first full line ends the reply.
 */
#include "ReplyFramer.h"

#include <algorithm>
#include <utility>

namespace drel {

ReplyFramer::ReplyFramer(std::string tag, int64_t maxReply)
    : m_tagged(tag.empty() ? std::string() : std::move(tag) + " "), m_anyLine(m_tagged.empty()), m_max(maxReply)
{
}

int64_t ReplyFramer::literalLength(const std::string& text, size_t begin, size_t end, int64_t maxReply)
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
        // Stopping here keeps length from overflowing on a long run of digits: with a cap of 200,
        // "{310}" goes 3, 31, 310 and returns 201, which scan rejects.
        if (length > maxReply)
            return maxReply + 1;
    }
    return length;
}

ReplyFramer::State ReplyFramer::scan(const std::string& received)
{
    const auto max = static_cast<size_t>(m_max);
    for (;;) {
        if (m_inLiteral) {
            if (received.size() < m_literalEnd)
                return State::NeedMore;
            m_inLiteral = false;
            // m_lineStart stays put, since text after a literal still belongs to the line that
            // announced it. For "* X {3}\r\nabc)\r\n" the literal ends at 12, yet the tag test
            // still looks at offset 0.
            m_segmentStart = m_searchFrom = m_literalEnd;
        }
        const size_t eol = m_searchFrom < received.size() ? received.find("\r\n", m_searchFrom) : std::string::npos;
        if (eol == std::string::npos) {
            if (received.size() > max)
                return State::TooLarge;
            // A CR at the very end may still get its LF; the marker search
            // starts at the segment, not here, so a split "{1" "4}" is seen.
            if (!received.empty())
                m_searchFrom = std::max(m_searchFrom, received.size() - 1);
            return State::NeedMore;
        }
        const size_t next = eol + 2;
        if (next > max)
            return State::TooLarge;
        const int64_t literal = literalLength(received, m_segmentStart, eol, m_max);
        if (literal >= 0) {
            // The cap holds for the whole reply, not for each literal.
            if (literal > m_max || next + static_cast<size_t>(literal) > max)
                return State::TooLarge;
            m_literalEnd = next + static_cast<size_t>(literal);
            m_inLiteral = true;
            continue;
        }
        const bool tagged = received.compare(m_lineStart, m_tagged.size(), m_tagged) == 0;
        const bool continuation =
            received[m_lineStart] == '+' && (m_lineStart + 1 == eol || received[m_lineStart + 1] == ' ');
        if (m_anyLine || tagged || continuation) {
            m_length = next;
            return State::Complete;
        }
        m_lineStart = m_segmentStart = m_searchFrom = next;
    }
}

} // namespace drel
