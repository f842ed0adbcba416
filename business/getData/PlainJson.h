#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zemto::business {

// A cursor over JSON text that recognises only a plain form of it, the form
// the server writes: strict JSON without "\u" escapes or control characters
// in strings, with integers of at most 19 digits as its only numbers, and
// nesting no deeper than 64. Every method reports false, with the cursor
// somewhere inside the text, as soon as the text leaves that form.
//
// Text of this form is text the JSON reader accepts, and it reads every
// value of it as the cursor sees it, so a caller may read parts of a large
// text on their own, or read simple values directly, and get what reading
// the whole text would have given.
class PlainJson {
public:
    static constexpr int kDepthLimit = 64;
    static constexpr size_t kDigitLimit = 19;
    // Integers of up to this many digits fit every 64-bit integer type.
    static constexpr size_t kExactDigits = 18;

    explicit PlainJson(std::string_view text);

    const char* position() const { return at_; }
    bool atEnd() const { return at_ == end_; }
    // True when the next character is `c`.
    bool next(char c) const { return at_ != end_ && *at_ == c; }

    // Inline: the readers call these between every two tokens.
    void skipBlanks()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r'))
            ++at_;
    }
    // Steps over `c` when it is the next character.
    bool take(char c)
    {
        if (!next(c))
            return false;
        ++at_;
        return true;
    }
    bool literal(std::string_view word)
    {
        if (static_cast<size_t>(end_ - at_) < word.size()
            || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // A string: `content` is the text between the quotes with its escapes
    // as they are; `escaped` tells whether there are any.
    bool string(std::string_view& content, bool& escaped)
    {
        escaped = false;
        if (!take('"'))
            return false;
        const char* start = at_;
        for (;;) {
            at_ = ordinaryRun(at_, end_);
            if (at_ == end_)
                return false;
            if (*at_ == '"') {
                content = std::string_view(start, static_cast<size_t>(at_ - start));
                ++at_;
                return true;
            }
            // A backslash, or a control character, which ends the plain form.
            if (end_ - at_ < 2 || *at_ != '\\' || !isEscape(at_[1]))
                return false;
            escaped = true;
            at_ += 2;
        }
    }
    // An integer: `digits` counts its digits; `value` is set when there are
    // at most kExactDigits of them.
    bool integer(size_t& digits, int64_t& value)
    {
        const bool negative = take('-');
        const char* first = at_;
        // Nineteen digits fit; more only make the text leave the plain form.
        uint64_t magnitude = 0;
        while (at_ != end_ && static_cast<unsigned char>(*at_ - '0') < 10) {
            magnitude = magnitude * 10 + static_cast<unsigned char>(*at_ - '0');
            ++at_;
        }
        digits = static_cast<size_t>(at_ - first);
        // A fraction or an exponent would make it a number of another kind.
        if (digits == 0 || digits > kDigitLimit || next('.') || next('e') || next('E'))
            return false;
        if (digits <= kExactDigits) {
            const auto exact = static_cast<int64_t>(magnitude);
            value = negative ? -exact : exact;
        }
        return true;
    }
    // Any value, nested ones included, at nesting depth `depth`.
    bool value(int depth);
    // An array at nesting depth `depth`; with `elements`, the text of each
    // element is appended.
    bool array(int depth, std::vector<std::string_view>* elements);

    // Appends the string content `content` (as string() gave it) decoded.
    static void decode(std::string_view content, std::string& out);

private:
    bool object(int depth);

    // The escapes of the plain form: \" \\ \/ \b \f \n \r \t.
    static bool isEscape(char c);

    // The first character in [at, end) that is a quote, a backslash or a
    // control character, or `end`. Strings are mostly ordinary characters,
    // so they are passed eight at a time where a word of them is at hand.
    // below(word, limit) marks the high bit of each byte under `limit` (at
    // most 0x80); only such a byte borrows from the byte above it, so the
    // lowest mark is always a true one, though marks above it may not be.
    static const char* ordinaryRun(const char* at, const char* end)
    {
        constexpr uint64_t kEveryByte = 0x0101010101010101u;
        constexpr uint64_t kHighBits = 0x8080808080808080u;
        auto below = [](uint64_t word, unsigned char limit) {
            return (word - kEveryByte * limit) & ~word & kHighBits;
        };
        while (end - at >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, at, sizeof word);
            const uint64_t marks = below(word ^ (kEveryByte * '"'), 1)
                                   | below(word ^ (kEveryByte * '\\'), 1) | below(word, 0x20);
            if (marks == 0) {
                at += 8;
                continue;
            }
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // The lowest mark is the first of the eight in memory here.
            return at + __builtin_ctzll(marks) / 8;
#else
            break;
#endif
        }
        for (; at != end; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
        }
        return at;
    }

    const char* at_;
    const char* end_;
};

} // namespace zemto::business
