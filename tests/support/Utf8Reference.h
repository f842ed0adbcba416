#pragma once

// A plain UTF-8 decoder for tests to hold the client's fast check against:
// every sequence decoded on its own, as simply as it can be written.

#include <cstddef>
#include <cstdint>
#include <string>

// True when `text` is well-formed UTF-8: only the shortest form of each
// scalar value, none of them a surrogate or above U+10FFFF.
inline bool decodesAsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t size = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (size == 0 || text.size() - i < size)
            return false;
        uint32_t value = size == 1 ? lead : lead & (0x7F >> size);
        for (size_t k = 1; k < size; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next >> 6 != 0x2)
                return false;
            value = value << 6 | (next & 0x3F);
        }
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += size;
    }
    return true;
}
