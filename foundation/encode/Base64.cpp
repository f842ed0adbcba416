/*
 * Converts between bytes and Base64 text through 24-bit groups: three bytes in, four 6-bit
 * alphabet indexes out, and back. Decoding looks characters up in an inverse table built at
 * compile time from the same alphabet, which keeps both directions consistent.
 */
#include "encode/Base64.h"

#include <array>

namespace mivat::encode {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;

// Value of each byte in the alphabet, kInvalid for every other byte.
constexpr std::array<uint8_t, 256> makeValues()
{
    std::array<uint8_t, 256> values{};
    for (auto& v : values) {
        v = kInvalid;
    }
    // Stops at 64 to leave out the literal's closing NUL, so a 0 byte in a text stays invalid.
    for (uint8_t i = 0; i < 64; ++i) {
        values[static_cast<uint8_t>(kAlphabet[i])] = i;
    }
    return values;
}
constexpr std::array<uint8_t, 256> kValues = makeValues();

} // namespace

std::string Base64::encode(const void* data, uint64_t length)
{
    const auto* in = static_cast<const uint8_t*>(data);
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((length + 2) / 3 * 4);
    uint64_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // The first byte lands on top: 4D 61 6E becomes 0x4D616E, split into 19, 22, 5, 46, which
        // is "TWFu".
        const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        text.push_back(kAlphabet[(group >> 6) & 0x3F]);
        text.push_back(kAlphabet[group & 0x3F]);
    }
    const uint64_t rest = length - i;
    if (rest > 0) {
        // The second byte is read only if it exists. A lone 4D gives 19 and 16, so "TQ==".
        const uint32_t group = (uint32_t{in[i]} << 16) | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0);
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

uint64_t Base64::decode(const std::string& text, void* out)
{
    auto* bytes = static_cast<uint8_t*>(out);
    uint64_t written = 0;
    uint32_t group = 0; // the sextets of the current group, most recent lowest
    int count = 0;      // characters in the current group
    for (const char c : text) {
        // char may be signed; without the cast, bytes from 0x80 up could index below the table.
        const uint8_t value = kValues[static_cast<uint8_t>(c)];
        if (value == kInvalid) {
            break; // "=" and every character outside the alphabet end the text
        }
        group = (group << 6) | value;
        if (++count == 4) {
            bytes[written++] = static_cast<uint8_t>(group >> 16);
            bytes[written++] = static_cast<uint8_t>(group >> 8);
            bytes[written++] = static_cast<uint8_t>(group);
            group = 0;
            count = 0;
        }
    }
    // A cut-short group is completed with zero bits.
    if (count == 2) {
        // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 0x4D0 and gives 4D.
        bytes[written++] = static_cast<uint8_t>(group >> 4);
    } else if (count == 3) {
        // Three characters hold 18 bits with 2 of filler, so the bytes start at bits 10 and 2.
        bytes[written++] = static_cast<uint8_t>(group >> 10);
        bytes[written++] = static_cast<uint8_t>(group >> 2);
    }
    return written;
}

} // namespace mivat::encode
