#include "account/PasswordKeys.h"

#include "common/Globals.h"
#include "common/Wipe.h"
#include "crypto/AES.h"
#include "crypto/RSA.h"
#include "encode/Base64.h"

#include <cstring>
#include <vector>

namespace zemto::business {

namespace {

using Aes128 = mivat::crypto::AES<4, 4, 10>;
using mivat::crypto::AESUtils;
using mivat::crypto::RSA;
using mivat::encode::Base64;

// RSA takes data below 2^31 bytes; these texts are short, so a generous
// bound keeps every size computation far from it.
constexpr uint64_t kMaxRsaData = uint64_t{1} << 30;

// Wipes the bytes of a buffer that held plain text when it goes. An empty
// vector may have no storage at all, and then nothing to wipe.
struct BufferWiper {
    std::vector<uint8_t>& buffer;
    ~BufferWiper()
    {
        if (!buffer.empty()) {
            wipe(buffer);
        }
    }
};

struct TextWiper {
    std::string& text;
    ~TextWiper() { wipe(text); }
};

std::string localKey()
{
    return deploymentSetting("client.local.key");
}

} // namespace

std::string aesEncode(const std::string& plain)
{
    if (plain.empty()) {
        return "";
    }
    std::string key = localKey();
    const TextWiper keyWiper{key};
    // PKCS#7 always adds 1 to 16 bytes.
    std::vector<uint8_t> cipher(plain.size() + 16);
    try {
        const uint64_t length = AESUtils::crypt<Aes128, 1>(reinterpret_cast<const uint8_t*>(plain.data()),
                                                           plain.size(), key, cipher.data(), nullptr,
                                                           mivat::crypto::PaddingPkcs7);
        return Base64::encode(cipher.data(), length);
    } catch (...) {
        // A local key under 16 bytes (missing among them).
        return "";
    }
}

std::string aesDecode(const std::string& text)
{
    if (text.empty()) {
        return "";
    }
    std::string key = localKey();
    const TextWiper keyWiper{key};
    std::vector<uint8_t> cipher(text.size());
    std::vector<uint8_t> plain(text.size());
    const BufferWiper plainWiper{plain};
    try {
        const uint64_t cipherLength = Base64::decode(text, cipher.data());
        const uint64_t plainLength = AESUtils::crypt<Aes128, 2>(cipher.data(), cipherLength, key, plain.data(),
                                                                nullptr, mivat::crypto::PaddingPkcs7);
        const char* bytes = reinterpret_cast<const char*>(plain.data());
        return std::string(bytes, ::strnlen(bytes, plainLength));
    } catch (...) {
        // No key, a length that is no whole number of blocks, bad padding.
        return "";
    }
}

uint64_t rsaEncode(const std::string& keyText, const std::string& data, std::string& out)
{
    if (data.empty() || data.size() >= kMaxRsaData) {
        return 0;
    }
    try {
        const mivat::crypto::RSAKeyInfo key = RSA::decodeKey(keyText);
        if (!RSA::isUsable(key)) {
            return 0;
        }
        std::vector<uint8_t> cipher(RSA::encryptRoom(key, data.size(), true));
        const uint64_t length =
            RSA::encrypt(key, reinterpret_cast<const uint8_t*>(data.data()), data.size(), cipher.data(), true);
        out = Base64::encode(cipher.data(), length);
        return out.size();
    } catch (...) {
        return 0;
    }
}

int64_t rsaDecode(const std::string& keyText, const std::string& text, std::string& out)
{
    if (text.empty()) {
        return 0;
    }
    if (text.size() >= kMaxRsaData) {
        return -1;
    }
    std::vector<uint8_t> plain;
    const BufferWiper plainWiper{plain};
    try {
        const mivat::crypto::RSAKeyInfo key = RSA::decodeKey(keyText);
        if (!RSA::isUsable(key)) {
            return -1;
        }
        std::vector<uint8_t> cipher(text.size());
        const uint64_t cipherLength = Base64::decode(text, cipher.data());
        plain.resize(RSA::decryptRoom(key, cipherLength, true));
        const uint64_t length = RSA::decrypt(key, cipher.data(), cipherLength, plain.data(), true);
        const char* bytes = reinterpret_cast<const char*>(plain.data());
        out.assign(bytes, ::strnlen(bytes, length));
        return static_cast<int64_t>(length);
    } catch (...) {
        // Too short for one block, a tail that is not whole XTEA blocks, bad
        // length padding.
        return -1;
    }
}

std::string pwdEncode(const std::string& plain)
{
    std::string keyText = configSnapshot().clientPublicKey;
    if (keyText.empty()) {
        try {
            loadConfig("./tmp");
        } catch (...) {
            // A configuration without every key: the key stays as it was.
        }
        keyText = configSnapshot().clientPublicKey;
    }
    std::string cipher;
    rsaEncode(keyText, plain, cipher);
    return cipher;
}

std::string pwdDecode(const std::string& text)
{
    std::string keyText = clientPrivateKey();
    const TextWiper keyWiper{keyText};
    std::string plain;
    rsaDecode(keyText, text, plain);
    return plain;
}

} // namespace zemto::business
