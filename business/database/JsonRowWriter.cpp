#include "database/JsonRowWriter.h"

#include <cstdint>
#include <cstring>
#include <map>

namespace zemto::business {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// True when one of the eight bytes of `w` is below 0x20, a quotation mark
// or a backslash: the bytes that need an escape. (x - 0x01..) & ~x & 0x80..
// is non-zero exactly when some byte of x is zero; a byte below 0x20 gives
// a high bit in w - 0x20.. that is not in w.
bool needsEscape(uint64_t w)
{
    const uint64_t quote = w ^ (kOnes * '"');
    const uint64_t backslash = w ^ (kOnes * '\\');
    return (((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash))
           & kHighBits;
}

} // namespace

void appendJsonString(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    size_t plainFrom = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Icons run to kilobytes without a byte to escape: skip them eight
        // bytes at a time.
        while (i + 8 <= text.size()) {
            uint64_t w;
            std::memcpy(&w, text.data() + i, sizeof w);
            if (needsEscape(w))
                break;
            i += 8;
        }
        if (i >= text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            out.append("\\u00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
            break;
        }
    }
    out.append(text.data() + plainFrom, text.size() - plainFrom);
    out.push_back('"');
}

void JsonRowWriter::appendObject(const zemto::DB::RowView& row, std::string& out)
{
    if (!ordered_) {
        // A map orders names by their bytes, as the JSON object does, and
        // keeps the first column of a repeated name, as a row map does.
        std::map<std::string_view, int> byName;
        for (int c = 0; c < row.columns(); ++c)
            byName.emplace(row.name(c), c);
        for (const auto& entry : byName)
            order_.push_back(entry.second);
        ordered_ = true;
    }
    bool any = false;
    for (const int c : order_) {
        if (row.isNull(c))
            continue;
        out.push_back(any ? ',' : '{');
        any = true;
        appendJsonString(out, row.name(c));
        out.push_back(':');
        appendJsonString(out, row.text(c));
    }
    out.append(any ? "}" : "null");
}

void JsonRowWriter::appendElement(const zemto::DB::RowView& row, std::string& out)
{
    out.push_back(anyElement_ ? ',' : '[');
    anyElement_ = true;
    appendObject(row, out);
}

void JsonRowWriter::finishArray(std::string& out) const
{
    out.append(anyElement_ ? "]" : "null");
}

} // namespace zemto::business
