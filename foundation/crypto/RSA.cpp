#include "crypto/RSA.h"

#include <string.h> // explicit_bzero

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "crypto/AES.h" // kErrorParameterKey
#include "crypto/Endian.h"
#include "crypto/Padding.h"
#include "crypto/RSALeadByte.h"
#include "crypto/XTEA.h"
#include "encode/Base64.h"
#include "utils/Random.h"

namespace mivat::crypto {

using math::bigint::BigInt;

namespace detail {

namespace {
std::atomic<LeadByteSource> leadByteSource{nullptr};
}

LeadByteSource setLeadByteSource(LeadByteSource source)
{
    return leadByteSource.exchange(source);
}

} // namespace detail

namespace {

// Room for the bytes of any BigInt: getBytesRemovedZero writes as many as the
// value has, which for a reduced residue is at most k.
constexpr size_t kNumberBytes = 4 * BigInt::maxLength;
constexpr uint32_t kPublicExponent = 65537;

// Overwrites a buffer when it goes out of scope, also when a cipher throws.
class Wiper {
public:
    Wiper(void* data, size_t size) : data_(data), size_(size) {}
    ~Wiper() { explicit_bzero(data_, size_); }
    Wiper(const Wiper&) = delete;
    Wiper& operator=(const Wiper&) = delete;

private:
    void* data_;
    size_t size_;
};

uint8_t drawLeadByte()
{
    if (const detail::LeadByteSource source = detail::leadByteSource.load()) {
        return source();
    }
    // A fresh generator per draw keeps no state that threads would share.
    std::mt19937 generator(utils::rnd());
    std::uniform_int_distribution<int> lead(1, 255);
    return static_cast<uint8_t>(lead(generator));
}

// The significant bytes of a value; out has room for kNumberBytes.
int32_t significantBytes(BigInt value, uint8_t* out)
{
    return value.getBytesRemovedZero(out, 0);
}

// Writes a residue below a k-byte modulus as exactly k bytes, zeros in front.
void storeBlock(const BigInt& value, uint8_t* out, int32_t k)
{
    uint8_t bytes[kNumberBytes];
    const int32_t n = significantBytes(value, bytes);
    std::memset(out, 0, static_cast<size_t>(k - n));
    std::memcpy(out + (k - n), bytes, static_cast<size_t>(n));
}

// The first plain block of data: the lead byte and up to k - 1 data bytes,
// shortened by one data byte while the number is not below the modulus. With
// k >= 3 that happens at most once (k - 1 bytes are always below a k-byte
// modulus), so at least one data byte is carried when there is one. `block`
// has room for k bytes. Returns the number of data bytes carried.
uint64_t makePlainBlock(const RSAKeyInfo& key, int32_t k, const uint8_t* data, uint64_t len,
                        uint8_t* block, BigInt& m)
{
    uint64_t h = std::min<uint64_t>(len, static_cast<uint64_t>(k - 1));
    block[0] = drawLeadByte();
    if (h > 0) {
        std::memcpy(block + 1, data, h);
    }
    m = BigInt(block, static_cast<int32_t>(h + 1));
    while (m >= key.modulus && h > 0) {
        --h;
        m = BigInt(block, static_cast<int32_t>(h + 1));
    }
    return h;
}

// The padded length of an XTEA rest under the length padding: the rest, at
// least 4 more bytes, to a multiple of 8.
uint64_t paddedRest(uint64_t rest)
{
    return rest == 0 ? 0 : (rest + 4 + 7) / 8 * 8;
}

} // namespace

RSAKeyInfo RSA::decodeKey(const std::string& keyText)
{
    // Decoding stops at the first character outside the alphabet, so a key
    // text read from a file with its line end (or a NUL after it) gives the
    // same key as the bare text.
    std::vector<uint8_t> bytes(keyText.size() + 1);
    Wiper wiper(bytes.data(), bytes.size());
    const uint64_t decoded = encode::Base64::decode(keyText, bytes.data());
    if (decoded < 4) {
        return RSAKeyInfo();
    }
    const uint64_t modulusLength = loadBE32(bytes.data());
    if (modulusLength == 0 || modulusLength > decoded - 4) {
        return RSAKeyInfo();
    }
    const uint64_t exponentLength = decoded - 4 - modulusLength;
    // A longer number would lose its leading bytes in the fixed width.
    if (modulusLength > kNumberBytes || exponentLength > kNumberBytes) {
        return RSAKeyInfo();
    }
    return RSAKeyInfo(BigInt(bytes.data() + 4, static_cast<int32_t>(modulusLength)),
                      BigInt(bytes.data() + 4 + modulusLength, static_cast<int32_t>(exponentLength)));
}

std::string RSA::encodeKey(BigInt modulus, BigInt exponent)
{
    std::vector<uint8_t> bytes(4 + 2 * kNumberBytes);
    Wiper wiper(bytes.data(), bytes.size());
    const int32_t modulusLength = modulus.getBytesRemovedZero(bytes.data() + 4, 0);
    storeBE32(bytes.data(), static_cast<uint32_t>(modulusLength));
    const int32_t exponentLength = exponent.getBytesRemovedZero(bytes.data() + 4 + modulusLength, 0);
    explicit_bzero(exponent.words, sizeof exponent.words);
    return encode::Base64::encode(bytes.data(), 4 + static_cast<uint64_t>(modulusLength) + exponentLength);
}

bool RSA::isUsable(const RSAKeyInfo& key)
{
    if (key.modulus <= BigInt(0)) {
        return false;
    }
    BigInt modulus = key.modulus;
    const int32_t k = (modulus.bitCount() + 7) / 8;
    return k >= kMinBlockLength && k <= kMaxBlockLength;
}

int32_t RSA::blockLength(const RSAKeyInfo& key)
{
    if (!isUsable(key)) {
        throw kErrorParameterKey;
    }
    BigInt modulus = key.modulus;
    return (modulus.bitCount() + 7) / 8;
}

uint64_t RSA::encryptRoom(const RSAKeyInfo& key, uint64_t len, bool mixin)
{
    const uint64_t k = static_cast<uint64_t>(blockLength(key));
    if (mixin) {
        const uint64_t rest = len > k - 2 ? len - (k - 2) : 0;
        return k + paddedRest(rest) + 1;
    }
    const uint64_t blocks = (len + (k - 2) - 1) / (k - 2);
    return blocks * k + 1;
}

uint64_t RSA::decryptRoom(const RSAKeyInfo& key, uint64_t len, bool mixin)
{
    const uint64_t k = static_cast<uint64_t>(blockLength(key));
    if (mixin) {
        return std::max(len, k) + 1;
    }
    return (len + k - 1) / k * (k - 1) + 1;
}

uint64_t RSA::encrypt(const RSAKeyInfo& key, const uint8_t* data, uint64_t len, uint8_t* out, bool mixin)
{
    if (mixin) {
        return encrypt_mixinXteaMode(key, data, len, out);
    }
    const int32_t k = blockLength(key);
    uint8_t block[kMaxBlockLength];
    Wiper blockWiper(block, sizeof block);
    BigInt m;
    Wiper mWiper(m.words, sizeof m.words);

    uint64_t pos = 0;
    uint64_t written = 0;
    while (pos < len) {
        const uint64_t h = makePlainBlock(key, k, data + pos, len - pos, block, m);
        storeBlock(m.modPow(key.exponent, key.modulus), out + written, k);
        pos += h;
        written += static_cast<uint64_t>(k);
    }
    out[written] = 0;
    return written;
}

uint64_t RSA::encrypt(const std::string& keyText, const uint8_t* data, uint64_t len, uint8_t* out, bool mixin)
{
    return encrypt(decodeKey(keyText), data, len, out, mixin);
}

uint64_t RSA::decrypt(const RSAKeyInfo& key, const uint8_t* data, uint64_t len, uint8_t* out, bool mixin)
{
    if (mixin) {
        return decrypt_mixinXteaMode(key, data, len, out);
    }
    const int32_t k = blockLength(key);
    uint8_t bytes[kNumberBytes];
    Wiper bytesWiper(bytes, sizeof bytes);

    uint64_t pos = 0;
    uint64_t written = 0;
    while (pos < len) {
        const uint64_t read = std::min<uint64_t>(static_cast<uint64_t>(k), len - pos);
        const BigInt c(data + pos, static_cast<int32_t>(read));
        // m is below the modulus, so it has at most k bytes.
        const int32_t t = significantBytes(c.modPow(key.exponent, key.modulus), bytes);
        if (t >= 2) {
            std::memcpy(out + written, bytes + 1, static_cast<size_t>(t - 1));
            written += static_cast<uint64_t>(t - 1);
        }
        pos += read;
    }
    out[written] = 0;
    return written;
}

uint64_t RSA::decrypt(const std::string& keyText, const uint8_t* data, uint64_t len, uint8_t* out, bool mixin)
{
    return decrypt(decodeKey(keyText), data, len, out, mixin);
}

uint64_t RSA::encrypt_mixinXteaMode(const RSAKeyInfo& key, const uint8_t* data, uint64_t len, uint8_t* out)
{
    const int32_t k = blockLength(key);
    // The plain first block and the words derived from it are the session key.
    uint8_t block[kMaxBlockLength];
    Wiper blockWiper(block, sizeof block);
    int32_t xteaKey[4];
    Wiper keyWiper(xteaKey, sizeof xteaKey);
    BigInt m;
    Wiper mWiper(m.words, sizeof m.words);

    const uint64_t h = makePlainBlock(key, k, data, len, block, m);
    generateXteaKey(block, h + 1, xteaKey);
    storeBlock(m.modPow(key.exponent, key.modulus), out, k);

    uint64_t written = static_cast<uint64_t>(k);
    if (h < len) {
        written += XTEAUtils::encrypt(data + h, len - h, xteaKey, out + written, PaddingLength);
    }
    out[written] = 0;
    return written;
}

uint64_t RSA::decrypt_mixinXteaMode(const RSAKeyInfo& key, const uint8_t* data, uint64_t len, uint8_t* out)
{
    const int32_t k = blockLength(key);
    if (len == 0) {
        throw kErrorParameterData;
    }
    uint8_t block[kNumberBytes];
    Wiper blockWiper(block, sizeof block);
    int32_t xteaKey[4];
    Wiper keyWiper(xteaKey, sizeof xteaKey);

    const uint64_t first = std::min<uint64_t>(len, static_cast<uint64_t>(k));
    const BigInt c(data, static_cast<int32_t>(first));
    BigInt m = c.modPow(key.exponent, key.modulus);
    const int32_t t = significantBytes(m, block);
    explicit_bzero(m.words, sizeof m.words);
    if (t == 0) {
        throw kErrorParameterData;
    }
    generateXteaKey(block, static_cast<uint64_t>(t), xteaKey);

    uint64_t written = static_cast<uint64_t>(t - 1);
    std::memcpy(out, block + 1, written);
    if (first < len) {
        written += XTEAUtils::decrypt(data + first, len - first, xteaKey, out + written, PaddingLength);
    }
    out[written] = 0;
    return written;
}

void RSA::generateXteaKey(const uint8_t* block, uint64_t len, int32_t* key)
{
    if (len == 0) {
        throw kErrorParameterData;
    }
    for (uint64_t i = 0; i < 4; ++i) {
        uint32_t word = 0;
        for (uint64_t j = 0; j < 4; ++j) {
            word = (word << 8) | block[(4 * i + j) % len];
        }
        key[i] = static_cast<int32_t>(word);
    }
}

std::pair<std::string, std::string> RSA::generateKeyPair(uint32_t bits)
{
    // Primes of h bits give a modulus of 2h - 1 or 2h bits; it must have 3 to
    // 396 bytes for the operations to take it.
    const uint32_t half = bits / 2;
    if (half < 9 || half > 4 * kMaxBlockLength) {
        throw std::invalid_argument("RSA::generateKeyPair: modulus size outside 18 .. 3169 bits");
    }
    const BigInt one(1);
    const BigInt e(kPublicExponent);
    for (;;) {
        BigInt p = BigInt::genPseudoPrime(static_cast<int32_t>(half), 40);
        BigInt q = BigInt::genPseudoPrime(static_cast<int32_t>(half), 40);
        Wiper pWiper(p.words, sizeof p.words);
        Wiper qWiper(q.words, sizeof q.words);
        BigInt phi = (p - one) * (q - one);
        Wiper phiWiper(phi.words, sizeof phi.words);
        // Equal primes give a wrong phi, and without gcd(e, phi) = 1 there is
        // no private exponent: draw again in either case.
        if (p == q || e.gcd(phi) != one) {
            continue;
        }
        const BigInt n = p * q;
        BigInt d = e.modInverse(phi);
        Wiper dWiper(d.words, sizeof d.words);
        return {encodeKey(n, d), encodeKey(n, e)};
    }
}

} // namespace mivat::crypto
