/*
 * Walks JSON text by recursive descent, moving one cursor forward without building a document.
 * value() chooses a reader from the next character, and array() and object() call it again one
 * level deeper for what they contain. A false result at any level passes straight up, so a caller
 * must give up on the text once it sees one. decode() uses no cursor: it turns string content that
 * string() has accepted into its real characters.
 */
#include "getData/PlainJson.h"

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

} // namespace

PlainJson::PlainJson(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

bool PlainJson::isEscape(char c)
{
    // Zero can mean refusal because no accepted escape decodes to a NUL character.
    return escaped(c) != 0;
}

bool PlainJson::value(int depth)
{
    // This check bounds the recursion for objects too, since object() has none of its own: depth
    // 64 is still read, 65 is refused.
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
    // Only a digit or a minus sign can succeed here; any other character yields zero digits and is
    // refused.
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
        // Taken after the blanks, so "[ 1 , 2 ]" yields exactly "1" and "2". The views point into
        // the caller's text, and those appended before a failure stay in the vector.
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
        // Both characters of an escape are consumed together, so a backslash pair followed by n
        // becomes one backslash and the letter n, not a line break.
        if (content[i] == '\\' && i + 1 < content.size()) {
            out += escaped(content[++i]);
            continue;
        }
        out += content[i];
    }
}

} // namespace zemto::business
