// Where a reply of the tagged line protocol ends, however its bytes are cut.
#include "ReplyFramer.h"

#include <gtest/gtest.h>

namespace {

using drel::ReplyFramer;
using State = ReplyFramer::State;

// What a run of scans ended with. A failed comparison prints it through the operator<< below.
struct Outcome {
    State state;
    size_t length;
    bool operator==(const Outcome& other) const
    {
        // The length counts only for Complete, so the 0 in the NeedMore and TooLarge rows is a
        // filler that is not compared.
        return state == other.state && (state != State::Complete || length == other.length);
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    return out << static_cast<int>(outcome.state) << "/" << outcome.length;
}

// Feeds the pieces one after another, scanning after each, as the socket does.
Outcome frame(const std::string& tag, int64_t max, const std::vector<std::string>& pieces)
{
    // One framer serves all the pieces, so whatever it remembers from one scan to the next is
    // under test too.
    ReplyFramer framer(tag, max);
    std::string received;
    State state = State::NeedMore;
    for (const std::string& piece : pieces) {
        // The framer is handed everything received so far, not just the new piece.
        received += piece;
        state = framer.scan(received);
        // The first verdict other than NeedMore ends the run, so a Complete or TooLarge given too
        // early is what the caller compares.
        if (state != State::NeedMore)
            break;
    }
    return {state, framer.length()};
}

TEST(ReplyFramer, FindsTheReplyEndHoweverTheBytesAreCut)
{
    struct Case {
        const char* what;
        // With an empty tag the first line ends the reply, whatever it says: 12 bytes in the
        // greeting row.
        std::string tag;
        int64_t max;
        std::string bytes;
        // The length runs from the first byte through the CR LF of the closing line and leaves out
        // what follows: 12 + 12 = 24 in the first row.
        Outcome expected;
    };
    // 12 characters plus CR LF make the 14 bytes the markers announce. It looks like a tagged
    // reply, so a framer that ignored the count would stop at 10 + 14 = 24 instead of 39.
    const std::string literal14 = "t1 OK in lit\r\n";
    const std::vector<Case> cases = {
        {"tagged line after untagged ones", "t1", 1000, "* 1 EXISTS\r\nt1 OK done\r\n* next\r\n", {State::Complete, 24}},
        {"no tagged line yet", "t1", 1000, "* 1 EXISTS\r\nt1 OK", {State::NeedMore, 0}},
        {"literal holding a tagged line", "t1", 1000, "* 1 {14}\r\n" + literal14 + ")\r\nt1 OK done\r\n",
         {State::Complete, 10 + 14 + 3 + 12}},
        {"non-synchronising literal", "t1", 1000, "* 1 {14+}\r\n" + literal14 + ")\r\nt1 OK done\r\n",
         {State::Complete, 11 + 14 + 3 + 12}},
        {"two literals on one line", "t1", 1000, "* {2}\r\nab {3}\r\nt1 )\r\nt1 OK\r\n",
         {State::Complete, 7 + 2 + 6 + 3 + 3 + 7}},
        {"literal of zero bytes", "t1", 1000, "* {0}\r\n\r\nt1 OK\r\n", {State::Complete, 16}},
        {"braces that are no marker", "t1", 1000, "* {a}\r\n* x{}\r\n* }\r\nt1 OK\r\n", {State::Complete, 26}},
        {"continuation with text", "t1", 1000, "+ Ready\r\n", {State::Complete, 9}},
        {"bare continuation", "t1", 1000, "+\r\n", {State::Complete, 3}},
        {"plus inside a line is no continuation", "t1", 1000, "* +\r\n+x\r\nt1 OK\r\n", {State::Complete, 16}},
        {"greeting: any first line", "", 1000, "* OK hello\r\n* more\r\n", {State::Complete, 12}},
        {"a line of exactly the cap", "t1", 8, "t1 OK\r\n", {State::Complete, 7}},
        {"a line past the cap", "t1", 6, "t1 OK\r\n", {State::TooLarge, 0}},
        {"unended bytes past the cap", "t1", 6, "* 1234567", {State::TooLarge, 0}},
        {"one literal past the cap", "t1", 100, "* {95}\r\n", {State::TooLarge, 0}},
        {"literals that pass the cap together", "t1", 100,
         "* {40}\r\n" + std::string(40, 'a') + " {40}\r\n" + std::string(40, 'b') + " {40}\r\n",
         {State::TooLarge, 0}},
        {"a marker with a huge count", "t1", 100, "* {99999999999999999999999}\r\n", {State::TooLarge, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame(c.tag, c.max, {c.bytes}), c.expected) << c.what;
        // Byte by byte, and cut once at every place: a marker split across
        // two reads ("{1" then "4}") among them.
        std::vector<std::string> bytes;
        for (char b : c.bytes)
            bytes.emplace_back(1, b);
        EXPECT_EQ(frame(c.tag, c.max, bytes), c.expected) << c.what << ", byte by byte";
        // Starting at 1 and stopping before the size keeps both pieces non-empty.
        for (size_t cut = 1; cut < c.bytes.size(); ++cut)
            EXPECT_EQ(frame(c.tag, c.max, {c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.expected)
                << c.what << ", cut at " << cut;
    }
}

} // namespace
