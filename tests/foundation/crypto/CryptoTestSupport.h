#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mivat::crypto::test {

using Bytes = std::vector<uint8_t>;

inline Bytes fromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0) {
        throw std::invalid_argument("odd hex length");
    }
    Bytes out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

inline std::string toHex(const uint8_t* data, size_t len)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < len; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

inline std::string toHex(const Bytes& data)
{
    return toHex(data.data(), data.size());
}

// Bytes 1, 2, 3, ... (wrapping past 255 to 1): never 0, so no data ends in a
// byte that zero padding would strip.
inline Bytes sampleData(size_t len)
{
    Bytes out(len);
    for (size_t i = 0; i < len; ++i) {
        out[i] = static_cast<uint8_t>(i % 255 + 1);
    }
    return out;
}

// The text the library throws, or "" when the call returns normally.
template <class Call>
std::string thrownText(Call&& call)
{
    try {
        call();
    } catch (const char* text) {
        return text;
    }
    return "";
}

} // namespace mivat::crypto::test

namespace mivat::crypto::test {

// Published TEA and XTEA vectors write a block as two big-endian 32-bit
// halves; the library reads its halves little-endian. Reversing each group of
// four bytes turns one form into the other.
inline Bytes swapWordBytes(const Bytes& in)
{
    Bytes out(in);
    for (size_t i = 0; i + 4 <= out.size(); i += 4) {
        std::swap(out[i], out[i + 3]);
        std::swap(out[i + 1], out[i + 2]);
    }
    return out;
}

// Four key words from 32 hex digits, most significant digit first.
inline std::array<int32_t, 4> keyWords(const std::string& hex)
{
    std::array<int32_t, 4> key{};
    for (size_t i = 0; i < 4; ++i) {
        key[i] = static_cast<int32_t>(std::stoul(hex.substr(8 * i, 8), nullptr, 16));
    }
    return key;
}

// One published TEA or XTEA block, in the published form.
struct BlockVector {
    std::string key;    // four big-endian words
    std::string plain;  // two big-endian halves
    std::string cipher;
};

} // namespace mivat::crypto::test
