#pragma once

#include <cstddef>
#include <cstdint>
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
    bool literal(std::string_view word);

    // A string: `content` is the text between the quotes with its escapes
    // as they are; `escaped` tells whether there are any.
    bool string(std::string_view& content, bool& escaped);
    // An integer: `digits` counts its digits; `value` is set when there are
    // at most kExactDigits of them.
    bool integer(size_t& digits, int64_t& value);
    // Any value, nested ones included, at nesting depth `depth`.
    bool value(int depth);
    // An array at nesting depth `depth`; with `elements`, the text of each
    // element is appended.
    bool array(int depth, std::vector<std::string_view>* elements);

    // Appends the string content `content` (as string() gave it) decoded.
    static void decode(std::string_view content, std::string& out);

private:
    bool object(int depth);

    const char* at_;
    const char* end_;
};

} // namespace zemto::business
