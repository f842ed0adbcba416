#pragma once

#include <cstdint>
#include <string>

namespace mivat::encode {

// Base64 with the standard alphabet, "=" padding and no line breaks.
class Base64 {
public:
    // The text of `length` bytes: 4 characters per started group of 3 bytes.
    static std::string encode(const void* data, uint64_t length);

    // Decodes `text` into `out` and returns the number of bytes written; the
    // output is not terminated. Decoding stops at the first "=", at the first
    // character outside the alphabet (space, line break, anything else) or at
    // the end; the rest of the text is ignored. A group cut short by the stop
    // gives 1 byte for 2 characters and 2 bytes for 3; a lone character
    // gives nothing. At most 3 bytes are written per 4 characters read, so
    // `out` needs room for text.size() bytes at most.
    static uint64_t decode(const std::string& text, void* out);
};

} // namespace mivat::encode
