/*
 * Maps decimal id texts onto SQLite's signed integers; storedId keeps the text itself whenever it
 * is not a canonical number.
 */
#include "message/StoredIds.h"

#include <limits>

namespace zemto::business {

bool parseUnsignedId(const std::string& text, uint64_t& value)
{
    if (text.empty())
        return false;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t parsed = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, as the product could wrap: after 1844674407370955161 a digit
        // 5 passes and a 6 is refused.
        if (parsed > (kMax - digit) / 10)
            return false;
        parsed = parsed * 10 + digit;
    }
    value = parsed;
    return true;
}

zemto::DB::SqlValue storedId(const std::string& id)
{
    uint64_t value = 0;
    // "007" stays text, because stored as 7 it would read back differently; "0" alone is a number.
    if ((id.size() > 1 && id[0] == '0') || !parseUnsignedId(id, value))
        return id;
    constexpr uint64_t kSignedMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (value <= kSignedMax)
        return static_cast<int64_t>(value);
    // The same 64 bits read as signed: value - 2^64, written without an
    // out-of-range conversion.
    return -static_cast<int64_t>(std::numeric_limits<uint64_t>::max() - value) - 1;
}

} // namespace zemto::business
