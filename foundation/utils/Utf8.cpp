#include "utils/Utf8.h"

#include <cstddef>
#include <cstdint>

namespace mivat::utils {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence that starts at `at`, or 0 when it
// is ill-formed; `bad` then counts the bytes of its maximal subpart (at
// least 1). The ranges of the second byte follow the table of well-formed
// byte sequences of the Unicode standard.
size_t sequenceLength(const uint8_t* at, size_t left, size_t& bad)
{
    const uint8_t lead = at[0];
    bad = 1;
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // no overlong forms
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0; // a continuation byte, C0, C1 or F5..FF
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= left)
            return 0;
        const uint8_t lo = i == 1 ? low : 0x80;
        const uint8_t hi = i == 1 ? high : 0xBF;
        if (at[i] < lo || at[i] > hi)
            return 0;
        bad = i + 1;
    }
    return length;
}

} // namespace

std::string toValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t bad = 0;
        const size_t length = sequenceLength(bytes + pos, text.size() - pos, bad);
        if (length > 0) {
            out.append(text.data() + pos, length);
            pos += length;
        } else {
            out.append(kReplacement, 3);
            pos += bad;
        }
    }
    return out;
}

} // namespace mivat::utils
