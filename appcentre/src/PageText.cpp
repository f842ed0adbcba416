/*
 * Turns raw text into forms that can be placed in HTML, in a script or in a URL path. The HTML and
 * URL functions go byte by byte and never decode, so bytes above 0x7F pass through the first
 * unchanged and are percent-encoded by the second. The script functions decode to code points and
 * encode again, so malformed UTF-8 comes out as U+FFFD. Nothing is shared between calls.
 */
#include "PageText.h"

#include <cstdint>
#include <cstdio>

namespace zemto::appcentre {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the UTF-8 sequence at `at`; advances `at` past it. A byte that does
// not start a well-formed sequence (overlong forms, surrogates and values above
// U+10FFFF included) is consumed alone and reported as U+FFFD.
uint32_t nextCodePoint(const std::string& text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    size_t length = 0;
    uint32_t value = 0;
    uint32_t minimum = 0;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms, so
    // none of them is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    // The caller guarantees `at` is below the size, so the subtraction cannot wrap.
    if (length > text.size() - at) {
        ++at;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        const uint8_t next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below the minimum 0x800, so only E0 is consumed; the two stray 80
    // bytes then yield a U+FFFD each.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return value;
}

// Does no range check, relying on nextCodePoint for valid values. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t value)
{
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

void appendUnicodeEscape(std::string& out, uint32_t value)
{
    // Holds a backslash, `u`, four digits and the terminator; the values passed here go no higher
    // than 0x2029.
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(value));
    out += escape;
}

std::string escapeHtml(const std::string& text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Single quotes are left alone, so an attribute value has to stand in double quotes.
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string escapeHtmlText(const std::string& text)
{
    return escapeHtml(text, false);
}

std::string escapeHtmlAttribute(const std::string& text)
{
    return escapeHtml(text, true);
}

std::string scriptString(const std::string& text)
{
    std::string out = "\"";
    size_t at = 0;
    while (at < text.size()) {
        const uint32_t c = nextCodePoint(text, at);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // Escaping `<` keeps a `</script>` in the text from ending the surrounding script element.
        case '<':
        case '>':
        case '&':
        case 0x7F:
        case 0x2028:
        case 0x2029:
            appendUnicodeEscape(out, c);
            break;
        default:
            if (c < 0x20)
                appendUnicodeEscape(out, c);
            else
                appendUtf8(out, c);
        }
    }
    return out + "\"";
}

std::string urlPathOf(const std::string& filePath)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(filePath.size());
    for (const char c : filePath) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                          || c == '.' || c == '_' || c == '~' || c == '/';
        if (kept) {
            out += c;
            continue;
        }
        // A plain char may be signed, and a negative value would index outside the digit table.
        // Bytes C3 A9 give %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
    return out;
}

// Only the argument is quoted and escaped; `function` goes into the script exactly as given.
std::string scriptCall(const std::string& function, const std::string& argument)
{
    return function + "(" + scriptString(argument) + ")";
}

} // namespace zemto::appcentre
