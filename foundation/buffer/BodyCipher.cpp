#include "buffer/BodyCipher.h"

#include <string.h> // explicit_bzero

#include <memory>

#include "crypto/AES.h"
#include "crypto/Endian.h"
#include "crypto/Padding.h"
#include "crypto/RSA.h"
#include "crypto/XTEA.h"

namespace mivat::buffer {

namespace {

using crypto::RSA;

constexpr size_t kXteaKeyBytes = 16;

// The XTEA key of CryptType Xtea: the first 16 bytes of the key text as four
// little-endian words. A shorter text holds no key.
bool xteaKeyWords(const std::string& key, int32_t words[4])
{
    if (key.size() < kXteaKeyBytes) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(key.data());
    for (int i = 0; i < 4; ++i) {
        words[i] = static_cast<int32_t>(crypto::loadLE32(bytes + 4 * i));
    }
    return true;
}

struct KeyWordsWiper {
    int32_t* words;
    ~KeyWordsWiper() { explicit_bzero(words, 4 * sizeof(int32_t)); }
};

void discard(std::vector<uint8_t>& out)
{
    if (!out.empty()) {
        explicit_bzero(out.data(), out.size());
    }
    out.clear();
}

// Runs one cipher call; every error it throws (the bare texts of the padding
// and ciphers, the math library's exceptions, allocation failures) becomes a
// false result with `out` wiped and empty.
template <class Call>
bool guarded(std::vector<uint8_t>& out, Call&& call)
{
    try {
        if (call()) {
            return true;
        }
    } catch (...) {
    }
    discard(out);
    return false;
}

// Whether an encrypted body has a length its RSA framing can produce: whole
// k-byte blocks in block mode; at least the first block in mixin mode (the
// XTEA rest is checked by its unpadding).
bool rsaBodyFits(CryptType type, const crypto::RSAKeyInfo& rsaKey, uint64_t size)
{
    const uint64_t k = static_cast<uint64_t>(RSA::blockLength(rsaKey));
    return type == CryptType::Rsa ? size % k == 0 : size >= k;
}

} // namespace

bool encryptBody(CryptType type, const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                 const uint8_t* plain, uint64_t size, std::vector<uint8_t>& out)
{
    out.clear();
    return guarded(out, [&] {
        switch (type) {
        case CryptType::None:
            out.assign(plain, plain + size);
            return true;
        case CryptType::Xtea: {
            int32_t words[4];
            KeyWordsWiper wiper{words};
            if (!xteaKeyWords(key, words)) {
                return false;
            }
            out.resize(size + 12);
            out.resize(crypto::XTEAUtils::encrypt(plain, size, words, out.data(), crypto::PaddingNone));
            return true;
        }
        case CryptType::Aes128Cbc:
            out.resize(size + 20);
            out.resize(crypto::AESUtils::crypt<crypto::AES<4, 4, 10>, 1>(plain, size, key, out.data(), nullptr,
                                                                        crypto::PaddingNone));
            return true;
        case CryptType::Rsa:
        case CryptType::RsaMixin: {
            if (rsaKey == nullptr) {
                return false;
            }
            const bool mixin = type == CryptType::RsaMixin;
            out.resize(RSA::encryptRoom(*rsaKey, size, mixin));
            out.resize(RSA::encrypt(*rsaKey, plain, size, out.data(), mixin));
            return true;
        }
        }
        return false;
    });
}

bool decryptBody(CryptType type, const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                 const uint8_t* body, uint64_t size, std::vector<uint8_t>& out)
{
    out.clear();
    return guarded(out, [&] {
        switch (type) {
        case CryptType::None:
            out.assign(body, body + size);
            return true;
        case CryptType::Xtea: {
            int32_t words[4];
            KeyWordsWiper wiper{words};
            if (!xteaKeyWords(key, words)) {
                return false;
            }
            out.resize(size);
            out.resize(crypto::XTEAUtils::decrypt(body, size, words, out.data(), crypto::PaddingNone));
            return true;
        }
        case CryptType::Aes128Cbc:
            out.resize(size);
            out.resize(crypto::AESUtils::crypt<crypto::AES<4, 4, 10>, 2>(body, size, key, out.data(), nullptr,
                                                                        crypto::PaddingNone));
            return true;
        case CryptType::Rsa:
        case CryptType::RsaMixin: {
            if (rsaKey == nullptr || !rsaBodyFits(type, *rsaKey, size)) {
                return false;
            }
            const bool mixin = type == CryptType::RsaMixin;
            out.resize(RSA::decryptRoom(*rsaKey, size, mixin));
            out.resize(RSA::decrypt(*rsaKey, body, size, out.data(), mixin));
            return true;
        }
        }
        return false;
    });
}

std::shared_ptr<const crypto::RSAKeyInfo> decodeRsaKey(const std::string& keyText)
{
    try {
        crypto::RSAKeyInfo key = RSA::decodeKey(keyText);
        if (!RSA::isUsable(key)) {
            return nullptr;
        }
        return std::make_shared<const crypto::RSAKeyInfo>(key);
    } catch (...) {
        return nullptr;
    }
}

} // namespace mivat::buffer
