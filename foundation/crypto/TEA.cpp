/*
 * Runs 8-byte TEA blocks in place in the caller's output buffer. Encryption pads into that buffer
 * first and then enciphers its blocks; decryption copies the input there, deciphers and then
 * measures the data by its padding. The one-call forms build a cipher object for the length of the
 * call.
 */
#include "crypto/TEA.h"

#include "crypto/Endian.h"

#include <cstring>

namespace mivat::crypto {

TEA::TEA(const int32_t* key) : key_(key) {}

void TEA::encipherBlock(uint8_t* block) const
{
    // Unsigned words make the additions wrap modulo 2^32 and the right shifts fill with zeros;
    // signed ones would overflow.
    const uint32_t k0 = uint32_t(key_[0]), k1 = uint32_t(key_[1]);
    const uint32_t k2 = uint32_t(key_[2]), k3 = uint32_t(key_[3]);
    uint32_t y = loadLE32(block);
    uint32_t z = loadLE32(block + 4);
    uint32_t sum = 0;
    for (int32_t i = 0; i < cycles_; ++i) {
        sum += delta_;
        y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        // Uses the y just updated, so the two lines cannot change places.
        z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    }
    storeLE32(block, y);
    storeLE32(block + 4, z);
}

void TEA::decipherBlock(uint8_t* block) const
{
    const uint32_t k0 = uint32_t(key_[0]), k1 = uint32_t(key_[1]);
    const uint32_t k2 = uint32_t(key_[2]), k3 = uint32_t(key_[3]);
    uint32_t y = loadLE32(block);
    uint32_t z = loadLE32(block + 4);
    // Starts at the sum where encipherBlock ended: 32 * 0x9E3779B9 modulo 2^32 is 0xC6EF3720.
    uint32_t sum = delta_ * uint32_t(cycles_ > 0 ? cycles_ : 0);
    for (int32_t i = 0; i < cycles_; ++i) {
        // Undoes the cycle backwards: z first, since it was computed from the final y, and the sum
        // last.
        z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
        y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        sum -= delta_;
    }
    storeLE32(block, y);
    storeLE32(block + 4, z);
}

uint64_t TEA::encrypt(const uint8_t* data, uint64_t len, uint8_t* out, PaddingMode mode) const
{
    // With PaddingLength, 10 data bytes plus the 4-byte length pad to 16, so two blocks are
    // enciphered.
    const uint64_t padded = Padding::padding(data, len, 8, out, mode);
    for (uint64_t at = 0; at + 8 <= padded; at += 8) {
        encipherBlock(out + at);
    }
    return padded;
}

uint64_t TEA::decrypt(const uint8_t* data, uint64_t len, uint8_t* out, PaddingMode mode) const
{
    if (len > 0 && data != out) {
        std::memmove(out, data, len);
    }
    // A trailing part shorter than a block stays as copied; unpadding then
    // refuses the length.
    for (uint64_t at = 0; at + 8 <= len; at += 8) {
        decipherBlock(out + at);
    }
    // The padding bytes stay in `out` behind the returned length.
    return Padding::unpadding(out, len, 8, mode);
}

uint64_t TEAUtils::encrypt(const uint8_t* data, uint64_t len, const int32_t* key, uint8_t* out,
                           PaddingMode mode)
{
    return TEA(key).encrypt(data, len, out, mode);
}

uint64_t TEAUtils::decrypt(const uint8_t* data, uint64_t len, const int32_t* key, uint8_t* out,
                           PaddingMode mode)
{
    return TEA(key).decrypt(data, len, out, mode);
}

uint64_t TEAUtils::crypt(const uint8_t* data, uint64_t len, const int32_t* key, uint8_t* out,
                         int32_t operation, PaddingMode mode)
{
    return operation == 1 ? encrypt(data, len, key, out, mode) : decrypt(data, len, key, out, mode);
}

} // namespace mivat::crypto
