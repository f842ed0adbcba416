/*
 * Cuts a table's reply text into views of its rows in one left-to-right scan, and can fetch such a
 * view into the processor's caches. findRowTexts hands scanTable an empty vector and passes on its
 * verdict; scanTable gives up at the first thing it does not handle. The views share the memory of
 * the scanned text, so that text must outlive them.
 */
#include "heartbeat/RowTexts.h"

#include "getData/PlainJson.h"

namespace zemto::business {

namespace {

bool scanTable(std::string_view json, const std::string& table, std::vector<std::string_view>& rows)
{
    PlainJson text(json);
    text.skipBlanks();
    if (!text.take('{'))
        return false;
    text.skipBlanks();
    bool seen = false;
    // The empty object is settled before the loop, because the loop demands a name on each turn:
    // {} passes, while {"a":1,} fails after its comma.
    if (!text.take('}')) {
        for (;;) {
            text.skipBlanks();
            std::string_view name;
            bool escaped = false;
            // A name with escapes would have to be decoded to be compared.
            if (!text.string(name, escaped) || escaped)
                return false;
            text.skipBlanks();
            if (!text.take(':'))
                return false;
            text.skipBlanks();
            if (name == table) {
                // A repeated member, or one of another shape, is left to the
                // whole reading.
                if (seen)
                    return false;
                seen = true;
                if (!(text.next('[') ? text.array(2, &rows) : text.literal("null")))
                    return false;
            } else if (!text.value(2)) {
                return false;
            }
            text.skipBlanks();
            if (text.take('}'))
                break;
            if (!text.take(','))
                return false;
        }
    }
    text.skipBlanks();
    return text.atEnd();
}

} // namespace

bool findRowTexts(std::string_view json, const std::string& table,
                  std::vector<std::string_view>& rows)
{
    rows.clear();
    if (scanTable(json, table, rows))
        return true;
    // A fault can come after the table's rows were collected, as in a text cut off behind the
    // array, so a failed scan must not leave them behind.
    rows.clear();
    return false;
}

void prefetchRowText(std::string_view text)
{
#if defined(__GNUC__)
    constexpr size_t kLine = 64;
    for (size_t at = 0; at < text.size(); at += kLine)
        __builtin_prefetch(text.data() + at);
#else
    (void)text;
#endif
}

} // namespace zemto::business
