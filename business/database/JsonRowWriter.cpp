#include "database/JsonRowWriter.h"

#include <map>

namespace zemto::business {

void appendJsonString(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    size_t plainFrom = 0;
    for (size_t i = 0; i < text.size(); ++i) {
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
