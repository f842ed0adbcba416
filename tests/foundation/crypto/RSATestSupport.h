#pragma once

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CryptoTestSupport.h"
#include "crypto/RSA.h"
#include "crypto/RSALeadByte.h"
#include "crypto/RSAKeyInfo.h"
#include "math/BigInt.h"

namespace mivat::crypto::test {

// Two small keys with known factors, so that cases stay exact and quick.
//
// kWide: p = 2^64 - 59, q = 2^64 - 83, n = p q (k = 16, top byte 0xFF), e = 65537.
// kNarrow: p = 2^60 - 93, q = 2^61 - 1 (k = 16, top byte 0x01): a lead byte
// of 0xFF in front of 15 data bytes is above this modulus.
struct FixtureKey {
    const char* modulusHex;
    const char* privateExponentHex;
    const char* publicText;
    const char* privateText;
};

const FixtureKey kWide = {"ffffffffffffff720000000000001321", "93c96c3693c96be3727c8d83727c98e1",
                          "AAAAEP////////9yAAAAAAAAEyEBAAE=", "AAAAEP////////9yAAAAAAAAEyGTyWw2k8lr43J8jYNyfJjh"};
const FixtureKey kNarrow = {"01fffffffffffff4500000000000005d", "92e96d1692e969ae48f1b70e48f1ed",
                            "AAAAEAH////////0UAAAAAAAAF0BAAE=",
                            "AAAAEAH////////0UAAAAAAAAF2S6W0Wkulprkjxtw5I8e0="};

inline math::bigint::BigInt bigFromBytes(const Bytes& bytes)
{
    return math::bigint::BigInt(bytes.data(), static_cast<int32_t>(bytes.size()));
}

inline math::bigint::BigInt bigFromHex(std::string hex)
{
    if (hex.size() % 2 != 0) {
        hex = "0" + hex;
    }
    return bigFromBytes(fromHex(hex));
}

// The significant big-endian bytes of a value.
inline Bytes bytesOf(math::bigint::BigInt value)
{
    Bytes out(4 * math::bigint::BigInt::maxLength);
    out.resize(static_cast<size_t>(value.getBytesRemovedZero(out.data(), 0)));
    return out;
}

inline RSAKeyInfo publicKey(const FixtureKey& key)
{
    return RSAKeyInfo(bigFromHex(key.modulusHex), math::bigint::BigInt(65537));
}

inline RSAKeyInfo privateKey(const FixtureKey& key)
{
    return RSAKeyInfo(bigFromHex(key.modulusHex), bigFromHex(key.privateExponentHex));
}

// Installs a fixed sequence of lead bytes for the RSA operations (repeating
// the last one) and restores the library's random source when it goes.
class FixedLeadBytes {
public:
    explicit FixedLeadBytes(std::vector<uint8_t> leads)
    {
        sequence() = std::move(leads);
        position() = 0;
        previous_ = detail::setLeadByteSource(&next);
    }
    ~FixedLeadBytes() { detail::setLeadByteSource(previous_); }
    FixedLeadBytes(const FixedLeadBytes&) = delete;
    FixedLeadBytes& operator=(const FixedLeadBytes&) = delete;

    static size_t drawn() { return position(); }

private:
    static std::vector<uint8_t>& sequence()
    {
        static std::vector<uint8_t> leads;
        return leads;
    }
    static size_t& position()
    {
        static size_t at = 0;
        return at;
    }
    static uint8_t next()
    {
        const std::vector<uint8_t>& leads = sequence();
        const size_t at = position()++;
        return leads[at < leads.size() ? at : leads.size() - 1];
    }

    detail::LeadByteSource previous_;
};

// Encrypt and decrypt through the library into right-sized vectors.
inline Bytes rsaEncrypt(const RSAKeyInfo& key, const Bytes& data, bool mixin)
{
    Bytes out(RSA::encryptRoom(key, data.size(), mixin));
    const uint64_t n = RSA::encrypt(key, data.data(), data.size(), out.data(), mixin);
    if (n >= out.size() || out[n] != 0) {
        throw std::logic_error("encryption overran its room or left no 0 byte");
    }
    out.resize(n);
    return out;
}

inline Bytes rsaDecrypt(const RSAKeyInfo& key, const Bytes& data, bool mixin)
{
    Bytes out(RSA::decryptRoom(key, data.size(), mixin));
    const uint64_t n = RSA::decrypt(key, data.data(), data.size(), out.data(), mixin);
    if (n >= out.size() || out[n] != 0) {
        throw std::logic_error("decryption overran its room or left no 0 byte");
    }
    out.resize(n);
    return out;
}

// An RSA key made by OpenSSL and its raw (unpadded) operations: the outside
// reference for the library's arithmetic and key texts.
class OpenSslRsa {
public:
    explicit OpenSslRsa(unsigned bits) : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{bits}))
    {
        if (key_ == nullptr) {
            throw std::runtime_error("OpenSSL key generation failed");
        }
    }
    ~OpenSslRsa() { EVP_PKEY_free(key_); }
    OpenSslRsa(const OpenSslRsa&) = delete;
    OpenSslRsa& operator=(const OpenSslRsa&) = delete;

    Bytes n() const { return param(OSSL_PKEY_PARAM_RSA_N); }
    Bytes e() const { return param(OSSL_PKEY_PARAM_RSA_E); }
    Bytes d() const { return param(OSSL_PKEY_PARAM_RSA_D); }
    size_t size() const { return static_cast<size_t>(EVP_PKEY_get_size(key_)); }

    // The key text of (n, e) or (n, d), laid out and Base64-encoded here.
    std::string keyText(bool privateExponent) const
    {
        const Bytes modulus = n();
        const Bytes exponent = privateExponent ? d() : e();
        Bytes raw = {uint8_t(modulus.size() >> 24), uint8_t(modulus.size() >> 16), uint8_t(modulus.size() >> 8),
                     uint8_t(modulus.size())};
        raw.insert(raw.end(), modulus.begin(), modulus.end());
        raw.insert(raw.end(), exponent.begin(), exponent.end());
        std::string text(4 * ((raw.size() + 2) / 3) + 1, '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), raw.data(),
                                            static_cast<int>(raw.size()));
        text.resize(static_cast<size_t>(written));
        return text;
    }

    RSAKeyInfo publicKey() const { return RSAKeyInfo(bigFromBytes(n()), bigFromBytes(e())); }
    RSAKeyInfo privateKey() const { return RSAKeyInfo(bigFromBytes(n()), bigFromBytes(d())); }

    // block^e mod n and block^d mod n; block has exactly size() bytes.
    Bytes publicOp(const Bytes& block) const { return raw(block, true); }
    Bytes privateOp(const Bytes& block) const { return raw(block, false); }

private:
    Bytes param(const char* name) const
    {
        BIGNUM* bn = nullptr;
        if (EVP_PKEY_get_bn_param(key_, name, &bn) != 1) {
            throw std::runtime_error("OpenSSL has no such key parameter");
        }
        Bytes out(static_cast<size_t>(BN_num_bytes(bn)));
        BN_bn2bin(bn, out.data());
        BN_clear_free(bn);
        return out;
    }

    Bytes raw(const Bytes& block, bool publicExponent) const
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_, nullptr),
                                                                        EVP_PKEY_CTX_free);
        const bool ready = ctx != nullptr &&
                           (publicExponent ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) == 1 &&
                           EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) == 1;
        Bytes out(size());
        size_t outLen = out.size();
        const int ok = !ready ? 0
                       : publicExponent
                           ? EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, block.data(), block.size())
                           : EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, block.data(), block.size());
        if (ok != 1) {
            throw std::runtime_error("OpenSSL refused the raw RSA operation");
        }
        out.resize(outLen);
        return out;
    }

    EVP_PKEY* key_;
};

} // namespace mivat::crypto::test
