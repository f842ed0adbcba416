#pragma once

#include "crypto/Padding.h"

#include <cstdint>

namespace mivat::crypto {

// The Tiny Encryption Algorithm on 8-byte blocks, each block enciphered on its
// own (no chaining). A block's halves y (bytes 0 to 3) and z (bytes 4 to 7) are
// little-endian 32-bit words.
class TEA {
public:
    // key points to four key words that the caller keeps alive while the
    // object is used.
    explicit TEA(const int32_t* key);

    // Pads len bytes of data into out with block size 8 and enciphers every
    // block of out in place; returns the padded length. out needs room for
    // len (PaddingNone), len + 8 (modes 1 to 5) or len + 11 (PaddingLength)
    // bytes. data and out may be the same buffer. Throws the padding texts.
    uint64_t encrypt(const uint8_t* data, uint64_t len, uint8_t* out, PaddingMode mode) const;

    // Copies len bytes to out, deciphers every whole block of out in place and
    // returns the data length left after unpadding. out needs room for len
    // bytes. Throws the padding texts (a len that is 0 or not a multiple of 8
    // among them).
    uint64_t decrypt(const uint8_t* data, uint64_t len, uint8_t* out, PaddingMode mode) const;

private:
    void encipherBlock(uint8_t* block) const;
    void decipherBlock(uint8_t* block) const;

    const uint32_t delta_ = 0x9E3779B9;
    const int32_t* key_;
    int32_t cycles_ = 32;
};

// One-call TEA with 32 cycles; keeps nothing between calls.
class TEAUtils {
public:
    static uint64_t encrypt(const uint8_t* data, uint64_t len, const int32_t* key, uint8_t* out,
                            PaddingMode mode);
    static uint64_t decrypt(const uint8_t* data, uint64_t len, const int32_t* key, uint8_t* out,
                            PaddingMode mode);
    // operation 1 encrypts; any other value decrypts.
    static uint64_t crypt(const uint8_t* data, uint64_t len, const int32_t* key, uint8_t* out,
                          int32_t operation, PaddingMode mode);
};

} // namespace mivat::crypto
