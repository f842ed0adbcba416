/*
 * Computes digests, encodings, cipher texts and RSA key material that a test can hold against the
 * results of its own subject. The free functions keep no state and pass raw bytes in std::string,
 * embedded NULs included. RsaKeyPair owns one generated key: its constructor reads the numbers out
 * of it, packs them into the two key texts through base64, and rawPrivate later opens single
 * blocks with the same key. Where an OpenSSL result is checked, a failure throws
 * std::runtime_error, so a test stops instead of comparing with a half-made reference.
 */
#pragma once

// Reference results computed with OpenSSL, independently of the code under
// test: MD5, Base64, AES-128-CBC and raw RSA with keys that OpenSSL makes.

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemto::test::oracle {

inline std::string md5Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("EVP_Digest failed");
    }
    static const char* const hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // The high nibble goes first, in lower case, so the byte 0x5A becomes "5a".
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

inline std::string base64(const std::string& bytes)
{
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: 5 bytes need 4 * 2 + 1 = 9.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    // The returned length leaves out the NUL, so this cuts it off the text.
    text.resize(static_cast<size_t>(length));
    return text;
}

inline std::string unbase64(const std::string& text)
{
    // Decoding turns four characters into three bytes, so the length of the text is more than
    // enough room.
    std::string bytes(text.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    // A negative result means malformed input, such as a length that is not a multiple of four.
    if (length < 0) {
        throw std::runtime_error("EVP_DecodeBlock failed");
    }
    // EVP_DecodeBlock counts the bytes that "=" padding stands for.
    size_t padding = 0;
    // Counts the "=" signs from the end. "QUI=" decodes to three bytes with one sign of padding,
    // which leaves the two bytes "AB".
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) {
        ++padding;
    }
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

// AES-128-CBC with a zero IV under the first 16 bytes of `key`; PKCS#7
// padding when `pad` is set, none otherwise.
inline std::string aes128CbcEncrypt(const std::string& key, const std::string& plain, bool pad = true)
{
    const unsigned char iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so one extra block is the most the output can need: 16 plain
    // bytes become 32.
    std::string out(plain.size() + 16, '\0');
    int length = 0;
    int last = 0;
    // OpenSSL gets only a pointer to the key, so `key` must hold at least 16 bytes. With padding
    // off, the final step fails unless the plain text is a multiple of 16 bytes long.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &last) != 1) {
        throw std::runtime_error("AES encryption failed");
    }
    // For 20 padded bytes the update writes 16 and the final step 16 more, so the 36-byte buffer
    // shrinks to 32.
    out.resize(static_cast<size_t>(length + last));
    return out;
}

// An RSA key pair made by OpenSSL, with the key texts of the client's form:
// Base64 of the 32-bit big-endian modulus length, the modulus, the exponent.
class RsaKeyPair {
public:
    explicit RsaKeyPair(unsigned bits) : key_(EVP_RSA_gen(bits), EVP_PKEY_free)
    {
        if (!key_) {
            throw std::runtime_error("EVP_RSA_gen failed");
        }
        // Both key texts start with the same modulus; only the exponent after it differs, public
        // in one and private in the other.
        const std::string n = param(OSSL_PKEY_PARAM_RSA_N);
        publicText_ = keyText(n, param(OSSL_PKEY_PARAM_RSA_E));
        privateText_ = keyText(n, param(OSSL_PKEY_PARAM_RSA_D));
        // A raw RSA block is as long as the modulus, which is 128 bytes for a 1024-bit key.
        blockLength_ = n.size();
    }

    const std::string& publicText() const { return publicText_; }
    const std::string& privateText() const { return privateText_; }
    size_t blockLength() const { return blockLength_; }

    // The raw RSA private operation on one block of blockLength() bytes.
    std::string rawPrivate(const std::string& block) const
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                        EVP_PKEY_CTX_free);
        std::string out(blockLength_, '\0');
        size_t length = out.size();
        // Without a padding scheme OpenSSL hands back the whole deciphered block, leading zero
        // bytes included, so a caller can check its exact layout.
        if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
            EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                             reinterpret_cast<const unsigned char*>(block.data()), block.size()) != 1) {
            throw std::runtime_error("raw RSA failed");
        }
        out.resize(length);
        return out;
    }

private:
    std::string param(const char* name) const
    {
        // Starting from null makes OpenSSL allocate the number, which this method then has to
        // free.
        BIGNUM* number = nullptr;
        if (EVP_PKEY_get_bn_param(key_.get(), name, &number) != 1) {
            throw std::runtime_error("EVP_PKEY_get_bn_param failed");
        }
        // BN_num_bytes gives the shortest big-endian form, without leading zeros: 65537 takes
        // three bytes, 01 00 01.
        std::string bytes(static_cast<size_t>(BN_num_bytes(number)), '\0');
        BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_clear_free(number);
        return bytes;
    }

    static std::string keyText(const std::string& modulus, const std::string& exponent)
    {
        // The length is written most significant byte first, and each cast keeps the low 8 bits of
        // the shifted value: 128 becomes 00 00 00 80.
        const auto n = static_cast<uint32_t>(modulus.size());
        std::string bytes;
        bytes += static_cast<char>(n >> 24);
        bytes += static_cast<char>(n >> 16);
        bytes += static_cast<char>(n >> 8);
        bytes += static_cast<char>(n);
        // The exponent carries no length of its own; it is whatever follows the modulus.
        return base64(bytes + modulus + exponent);
    }

    // Declared first because the constructor body reads the key through param() to fill the other
    // members. The unique_ptr also makes the class non-copyable.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
    std::string publicText_;
    std::string privateText_;
    size_t blockLength_ = 0;
};

} // namespace zemto::test::oracle
