#include "getData/PlainJson.h"

#include <cstring>

namespace zemto::business {

namespace {

// The character an escape stands for; 0 for an escape outside the plain form.
char escaped(char c)
{
    switch (c) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '/':
        return '/';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// The high bit of each byte of `word` that is below `limit` (at most 0x80).
// Only a byte below the limit borrows from the byte above it, so the lowest
// marked byte is always a true one; higher marks may be false.
constexpr uint64_t below(uint64_t word, unsigned char limit)
{
    return (word - kEveryByte * limit) & ~word & kHighBits;
}

// The high bit of each byte of `word` that may end a run of ordinary string
// characters: a quote, a backslash or a control character.
constexpr uint64_t stops(uint64_t word)
{
    return below(word ^ (kEveryByte * '"'), 1) | below(word ^ (kEveryByte * '\\'), 1)
           | below(word, 0x20);
}

// The first character in [at, end) that is a quote, a backslash or a control
// character, or `end`; eight characters at a time, in a portable way.
const char* ordinaryRun(const char* at, const char* end)
{
    while (end - at >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        const uint64_t marks = stops(word);
        if (marks == 0) {
            at += 8;
            continue;
        }
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The lowest mark is the first character in memory order here.
        return at + __builtin_ctzll(marks) / 8;
#else
        break;
#endif
    }
    while (at != end) {
        const auto c = static_cast<unsigned char>(*at);
        if (c == '"' || c == '\\' || c < 0x20)
            return at;
        ++at;
    }
    return end;
}

} // namespace

PlainJson::PlainJson(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

bool PlainJson::literal(std::string_view word)
{
    // The first character settles most tries: a row reader tries the three
    // literals on every value before it looks for a string or a number.
    if (!word.empty() && (at_ == end_ || *at_ != word.front()))
        return false;
    if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
        return false;
    at_ += word.size();
    return true;
}

bool PlainJson::string(std::string_view& content, bool& escapes)
{
    escapes = false;
    if (!take('"'))
        return false;
    const char* start = at_;
    for (;;) {
        // Most of a string is ordinary characters: pass them a word at a time.
        at_ = ordinaryRun(at_, end_);
        if (at_ == end_)
            return false;
        const auto c = static_cast<unsigned char>(*at_);
        if (c == '"') {
            content = std::string_view(start, static_cast<size_t>(at_ - start));
            ++at_;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c == '\\') {
            if (end_ - at_ < 2 || escaped(at_[1]) == 0)
                return false;
            escapes = true;
            at_ += 2;
            continue;
        }
        ++at_;
    }
}

bool PlainJson::integer(size_t& digits, int64_t& value)
{
    const bool negative = take('-');
    const char* first = at_;
    int64_t magnitude = 0;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
        if (static_cast<size_t>(at_ - first) < kExactDigits)
            magnitude = magnitude * 10 + (*at_ - '0');
        ++at_;
    }
    digits = static_cast<size_t>(at_ - first);
    // A fraction or an exponent would make it a number of another kind.
    if (digits == 0 || digits > kDigitLimit || next('.') || next('e') || next('E'))
        return false;
    if (digits <= kExactDigits)
        value = negative ? -magnitude : magnitude;
    return true;
}

bool PlainJson::value(int depth)
{
    if (depth > kDepthLimit || at_ == end_)
        return false;
    switch (*at_) {
    case '{':
        return object(depth);
    case '[':
        return array(depth, nullptr);
    case '"': {
        std::string_view ignored;
        bool escapes = false;
        return string(ignored, escapes);
    }
    case 't':
        return literal("true");
    case 'f':
        return literal("false");
    case 'n':
        return literal("null");
    default: {
        size_t digits = 0;
        int64_t ignored = 0;
        return integer(digits, ignored);
    }
    }
}

bool PlainJson::array(int depth, std::vector<std::string_view>* elements)
{
    if (depth > kDepthLimit || !take('['))
        return false;
    skipBlanks();
    if (take(']'))
        return true;
    for (;;) {
        skipBlanks();
        const char* start = at_;
        if (!value(depth + 1))
            return false;
        if (elements)
            elements->emplace_back(start, static_cast<size_t>(at_ - start));
        skipBlanks();
        if (take(']'))
            return true;
        if (!take(','))
            return false;
    }
}

bool PlainJson::object(int depth)
{
    if (!take('{'))
        return false;
    skipBlanks();
    if (take('}'))
        return true;
    for (;;) {
        skipBlanks();
        std::string_view name;
        bool escapes = false;
        if (!string(name, escapes))
            return false;
        skipBlanks();
        if (!take(':'))
            return false;
        skipBlanks();
        if (!value(depth + 1))
            return false;
        skipBlanks();
        if (take('}'))
            return true;
        if (!take(','))
            return false;
    }
}

void PlainJson::decode(std::string_view content, std::string& out)
{
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\\' && i + 1 < content.size()) {
            out += escaped(content[++i]);
            continue;
        }
        out += content[i];
    }
}

} // namespace zemto::business
