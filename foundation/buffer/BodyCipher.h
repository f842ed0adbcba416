#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "buffer/CryptType.h"

namespace mivat::crypto {
class RSAKeyInfo;
}

namespace mivat::buffer {

// The body encryption of the packet codec: the one place where a CryptType
// meets its cipher. The codec calls these for every body it builds or reads;
// everything around the body (header, names, trailer) stays in the clear.
//
//   Xtea       XTEA, 64 cycles, no padding; key: the first 16 bytes of the key
//              text as four little-endian words (a shorter text fails)
//   Aes128Cbc  AES-128-CBC, no padding, zero IV; key: the key text
//   Rsa        RSA blocks under `rsaKey`
//   RsaMixin   RSA first block carrying an XTEA key, under `rsaKey`
//
// Without padding, XTEA and AES need a body that is a non-zero multiple of
// their block (8 and 16 bytes). The RSA types need a usable `rsaKey`; when
// reading, a block-mode body must be whole blocks and a mixin body at least
// one block long.
//
// Both functions replace `out` with the result and return true, or return
// false with `out` empty when the body cannot be processed with this type and
// key (the packet is then not built, or not decoded). They never throw: every
// cipher, padding or arithmetic error is a false result. `rsaKey` may be null
// when the type does not use it. CryptType None copies the body unchanged.
bool encryptBody(CryptType type, const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                 const uint8_t* plain, uint64_t size, std::vector<uint8_t>& out);
bool decryptBody(CryptType type, const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                 const uint8_t* body, uint64_t size, std::vector<uint8_t>& out);

// The RSA key that CryptType Rsa and RsaMixin take from a key text; null when
// the text does not hold a key the RSA operations accept.
std::shared_ptr<const crypto::RSAKeyInfo> decodeRsaKey(const std::string& keyText);

} // namespace mivat::buffer
