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
// Both functions replace `out` with the result and return true, or return
// false when the body cannot be processed with this type and key (the packet
// is then not built, or not decoded). They never throw: a cipher error is a
// false result. `rsaKey` may be null when the type does not use it.
//
// CryptType None copies the body unchanged. The ciphers of the other types
// are not wired in yet, so those types fail for now.
bool encryptBody(CryptType type, const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                 const uint8_t* plain, uint64_t size, std::vector<uint8_t>& out);
bool decryptBody(CryptType type, const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                 const uint8_t* body, uint64_t size, std::vector<uint8_t>& out);

// The RSA key that CryptType Rsa and RsaMixin take from a key text; null when
// the text does not hold a key.
std::shared_ptr<const crypto::RSAKeyInfo> decodeRsaKey(const std::string& keyText);

} // namespace mivat::buffer
