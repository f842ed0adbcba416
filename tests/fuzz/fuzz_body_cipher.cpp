// A key text and a packet body from the input through the body decryption of
// CryptType 1 to 4. Decryption must stay inside the body and report failure
// by its result, never throw or crash. A block cipher without padding is a
// bijection on whole blocks, so a body that XTEA or AES decrypts must
// encrypt back to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "buffer/BodyCipher.h"
#include "buffer/CryptType.h"
#include "crypto/RSAKeyInfo.h"
#include "math/BigInt.h"

using mivat::buffer::CryptType;
using mivat::crypto::RSAKeyInfo;

namespace {

// A small key with known factors, used when the input's key text holds none.
const RSAKeyInfo& fallbackKey()
{
    static const uint8_t modulus[] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x72,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13, 0x21};
    static const RSAKeyInfo key(mivat::math::bigint::BigInt(modulus, sizeof modulus),
                                mivat::math::bigint::BigInt(65537));
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Layout: type selector (1 byte), key text length (1 byte), key text, body.
    if (size < 2)
        return 0;
    const auto type = static_cast<CryptType>(1 + data[0] % 4);
    const size_t keyLength = std::min<size_t>(data[1], size - 2);
    const std::string keyText(reinterpret_cast<const char*>(data + 2), keyLength);
    // A copy of exactly the body's bytes, so any read past it is caught.
    const std::vector<uint8_t> body(data + 2 + keyLength, data + size);

    const RSAKeyInfo* rsaKey = nullptr;
    std::shared_ptr<const RSAKeyInfo> decoded;
    if (type == CryptType::Rsa || type == CryptType::RsaMixin) {
        decoded = mivat::buffer::decodeRsaKey(keyText);
        rsaKey = decoded ? decoded.get() : &fallbackKey();
    }

    std::vector<uint8_t> plain;
    const bool ok = mivat::buffer::decryptBody(type, keyText, rsaKey, body.data(), body.size(), plain);
    if (!ok && !plain.empty())
        __builtin_trap(); // a failure leaves no output
    if (ok && (type == CryptType::Xtea || type == CryptType::Aes128Cbc)) {
        std::vector<uint8_t> again;
        if (!mivat::buffer::encryptBody(type, keyText, nullptr, plain.data(), plain.size(), again) || again != body)
            __builtin_trap();
    }
    return 0;
}
