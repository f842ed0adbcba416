#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "crypto/RSAKeyInfo.h"
#include "math/BigInt.h"

namespace mivat::crypto {

// Plain RSA over the library's fixed-capacity big integers, in the protocol's
// own block framing (neither PKCS #1 nor OAEP; the peer follows it byte for
// byte).
//
// Block length k: the number of significant bytes of the modulus. A plain
// block is one random lead byte (1 to 255, never 0, so leading zero data
// bytes survive) followed by up to k - 1 data bytes, read as one big-endian
// number below the modulus; it is raised to the key's exponent and written as
// exactly k bytes. Both directions raise to the exponent of the key they are
// given: only the framing tells encryption from decryption.
//
// The mixin mode encrypts only the first block with RSA; the rest of the data
// goes through XTEA (64 cycles, length padding) under a key taken from that
// first block's plain bytes, so a message of any length costs one modular
// exponentiation.
//
// Key text: standard Base64 of L (4 bytes, big-endian), the modulus (L bytes,
// big-endian) and the exponent (the remaining bytes, big-endian).
//
// Usable keys have a positive modulus of 3 to 396 bytes (99 words, the
// longest modulus modPow takes). Every operation refuses any other key by
// throwing kErrorParameterKey ("Invalid parameter: key.", see AES.h) before it
// writes anything. Cipher data are otherwise taken as they come; only the
// mixin decryption has errors of its own (see there).
//
// Every encrypt and decrypt writes its result to `out`, follows it with one
// 0 byte that the returned length does not count, and returns the result's
// length. The caller gives `out` the room that encryptRoom or decryptRoom
// reports. Data lengths stay below 2^31 bytes.
class RSA {
public:
    static constexpr int32_t kMinBlockLength = 3;
    static constexpr int32_t kMaxBlockLength = 396;

    // The key of a key text. A malformed text (characters outside the Base64
    // alphabet, fewer than 4 bytes, L of 0 or beyond the bytes that follow, a
    // number longer than a BigInt holds) gives the default key, which every
    // operation refuses. Never throws for bad input.
    static RSAKeyInfo decodeKey(const std::string& keyText);
    // The key text of a modulus and exponent; a value 0 contributes no bytes.
    static std::string encodeKey(math::bigint::BigInt modulus, math::bigint::BigInt exponent);

    // Whether the operations accept the key.
    static bool isUsable(const RSAKeyInfo& key);
    // k, the block length of the key. Throws kErrorParameterKey for a key that
    // is not usable.
    static int32_t blockLength(const RSAKeyInfo& key);

    // Bytes `out` needs for encrypting or decrypting len bytes, the trailing
    // 0 byte included. An upper bound: block encryption carries at least
    // k - 2 data bytes in every block but the last; mixin encryption may
    // leave one byte more than k - 1 to XTEA.
    static uint64_t encryptRoom(const RSAKeyInfo& key, uint64_t len, bool mixin);
    static uint64_t decryptRoom(const RSAKeyInfo& key, uint64_t len, bool mixin);

    // Block encryption, or encrypt_mixinXteaMode when mixin is set. Empty
    // data give 0 bytes in block mode and one k-byte block in mixin mode.
    static uint64_t encrypt(const RSAKeyInfo& key, const uint8_t* data, uint64_t len, uint8_t* out,
                            bool mixin);
    // Decodes the key text on every call, then as above.
    static uint64_t encrypt(const std::string& keyText, const uint8_t* data, uint64_t len, uint8_t* out,
                            bool mixin);

    // Block decryption, or decrypt_mixinXteaMode when mixin is set. Block
    // mode reads k bytes at a time (a shorter last block as it is) and drops
    // each block's lead byte; it has no errors of its own: data made with
    // another key decrypt to meaningless bytes.
    static uint64_t decrypt(const RSAKeyInfo& key, const uint8_t* data, uint64_t len, uint8_t* out,
                            bool mixin);
    static uint64_t decrypt(const std::string& keyText, const uint8_t* data, uint64_t len, uint8_t* out,
                            bool mixin);

    static uint64_t encrypt_mixinXteaMode(const RSAKeyInfo& key, const uint8_t* data, uint64_t len,
                                          uint8_t* out);
    // Throws kErrorParameterData ("Invalid parameter: data.") when the first
    // block decrypts to 0 (empty data among them): no XTEA key can come from
    // it, and no encryption ever produces it. The XTEA part throws the
    // unpadding errors: a rest that is not a multiple of 8 bytes, or whose
    // length padding does not check.
    static uint64_t decrypt_mixinXteaMode(const RSAKeyInfo& key, const uint8_t* data, uint64_t len,
                                          uint8_t* out);

    // The XTEA key words of a plain first block of len bytes (lead byte
    // first): word i is bytes 4i .. 4i + 3, big-endian, taken cyclically
    // modulo len. Throws kErrorParameterData for an empty block.
    static void generateXteaKey(const uint8_t* block, uint64_t len, int32_t* key);

    // A new key pair with a modulus of bits - 1 or bits bits (bits rounded
    // down to even) and public exponent 65537: first the private key text
    // (n, d), then the public key text (n, e). Primes are drawn again when
    // they are equal or 65537 is not prime to (p - 1)(q - 1). Throws
    // std::invalid_argument for a size whose keys no operation could use
    // (below 18 or above 3169 bits).
    static std::pair<std::string, std::string> generateKeyPair(uint32_t bits);
};

} // namespace mivat::crypto
