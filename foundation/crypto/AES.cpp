#include "crypto/AES.h"

#include "crypto/Endian.h"

#include <array>
#include <cstring>

namespace mivat::crypto {

const char* const kErrorParameterKey = "Invalid parameter: key.";

namespace {

// ---- Tables, computed at compile time from the field arithmetic of FIPS-197.

constexpr uint8_t xtime(uint8_t x)
{
    return uint8_t((x << 1) ^ ((x & 0x80) != 0 ? 0x1B : 0x00));
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

// Multiplicative inverse as a^254; 0 maps to 0.
constexpr uint8_t ginverse(uint8_t a)
{
    uint8_t result = 1;
    uint8_t base = a;
    for (int e = 254; e != 0; e >>= 1) {
        if ((e & 1) != 0) {
            result = gmul(result, base);
        }
        base = gmul(base, base);
    }
    return a == 0 ? 0 : result;
}

constexpr uint8_t rotl8(uint8_t x, int n)
{
    return uint8_t((x << n) | (x >> (8 - n)));
}

constexpr std::array<uint8_t, 256> makeSbox()
{
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t b = ginverse(uint8_t(x));
        box[x] = uint8_t(b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63);
    }
    return box;
}

constexpr std::array<uint8_t, 256> kSbox = makeSbox();

constexpr std::array<uint8_t, 256> makeInvSbox()
{
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        box[kSbox[x]] = uint8_t(x);
    }
    return box;
}

constexpr std::array<uint8_t, 256> kInvSbox = makeInvSbox();

constexpr uint32_t rotl32(uint32_t x, int n)
{
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

// Te<r>[x]: SubBytes and MixColumns for a state byte in row r, as the column
// word it contributes (row 0 in the low byte). Te0 is the MixColumns column
// (2, 1, 1, 3) times S[x]; the other rows are byte rotations of it.
constexpr std::array<uint32_t, 256> makeTe(int row)
{
    std::array<uint32_t, 256> table{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = kSbox[x];
        const uint32_t column = uint32_t(gmul(s, 2)) | uint32_t(s) << 8 | uint32_t(s) << 16 |
                                uint32_t(gmul(s, 3)) << 24;
        table[x] = rotl32(column, 8 * row);
    }
    return table;
}

// Td<r>[x]: InvSubBytes and InvMixColumns, column (14, 9, 13, 11) times S^-1[x].
constexpr std::array<uint32_t, 256> makeTd(int row)
{
    std::array<uint32_t, 256> table{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = kInvSbox[x];
        const uint32_t column = uint32_t(gmul(s, 14)) | uint32_t(gmul(s, 9)) << 8 |
                                uint32_t(gmul(s, 13)) << 16 | uint32_t(gmul(s, 11)) << 24;
        table[x] = rotl32(column, 8 * row);
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTe0 = makeTe(0);
constexpr std::array<uint32_t, 256> kTe1 = makeTe(1);
constexpr std::array<uint32_t, 256> kTe2 = makeTe(2);
constexpr std::array<uint32_t, 256> kTe3 = makeTe(3);
constexpr std::array<uint32_t, 256> kTd0 = makeTd(0);
constexpr std::array<uint32_t, 256> kTd1 = makeTd(1);
constexpr std::array<uint32_t, 256> kTd2 = makeTd(2);
constexpr std::array<uint32_t, 256> kTd3 = makeTd(3);

constexpr uint8_t kRoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

constexpr uint8_t kZeroIv[16] = {};

constexpr uint32_t byteAt(uint32_t word, int index)
{
    return (word >> (8 * index)) & 0xFF;
}

// SubWord: the S-box on each byte of a word.
uint32_t subWord(uint32_t w)
{
    return uint32_t(kSbox[byteAt(w, 0)]) | uint32_t(kSbox[byteAt(w, 1)]) << 8 |
           uint32_t(kSbox[byteAt(w, 2)]) << 16 | uint32_t(kSbox[byteAt(w, 3)]) << 24;
}

void loadBlock(const uint8_t* p, uint32_t s[4])
{
    for (int i = 0; i < 4; ++i) {
        s[i] = loadLE32(p + 4 * i);
    }
}

void storeBlock(uint8_t* p, const uint32_t s[4])
{
    for (int i = 0; i < 4; ++i) {
        storeLE32(p + 4 * i, s[i]);
    }
}

// One round of the equivalent inverse cipher on the state s0..s3 with round
// key rk: column c of the next state takes row r from column c - r
// (InvShiftRows).
inline void inverseRound(uint32_t& s0, uint32_t& s1, uint32_t& s2, uint32_t& s3, const uint32_t* rk)
{
    const uint32_t t0 = kTd0[byteAt(s0, 0)] ^ kTd1[byteAt(s3, 1)] ^ kTd2[byteAt(s2, 2)] ^
                        kTd3[byteAt(s1, 3)] ^ rk[0];
    const uint32_t t1 = kTd0[byteAt(s1, 0)] ^ kTd1[byteAt(s0, 1)] ^ kTd2[byteAt(s3, 2)] ^
                        kTd3[byteAt(s2, 3)] ^ rk[1];
    const uint32_t t2 = kTd0[byteAt(s2, 0)] ^ kTd1[byteAt(s1, 1)] ^ kTd2[byteAt(s0, 2)] ^
                        kTd3[byteAt(s3, 3)] ^ rk[2];
    const uint32_t t3 = kTd0[byteAt(s3, 0)] ^ kTd1[byteAt(s2, 1)] ^ kTd2[byteAt(s1, 2)] ^
                        kTd3[byteAt(s0, 3)] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
}

// The last inverse round: InvShiftRows and InvSubBytes without InvMixColumns.
inline void inverseFinalRound(uint32_t out[4], uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3,
                              const uint32_t* rk)
{
    out[0] = (uint32_t(kInvSbox[byteAt(s0, 0)]) | uint32_t(kInvSbox[byteAt(s3, 1)]) << 8 |
              uint32_t(kInvSbox[byteAt(s2, 2)]) << 16 | uint32_t(kInvSbox[byteAt(s1, 3)]) << 24) ^ rk[0];
    out[1] = (uint32_t(kInvSbox[byteAt(s1, 0)]) | uint32_t(kInvSbox[byteAt(s0, 1)]) << 8 |
              uint32_t(kInvSbox[byteAt(s3, 2)]) << 16 | uint32_t(kInvSbox[byteAt(s2, 3)]) << 24) ^ rk[1];
    out[2] = (uint32_t(kInvSbox[byteAt(s2, 0)]) | uint32_t(kInvSbox[byteAt(s1, 1)]) << 8 |
              uint32_t(kInvSbox[byteAt(s0, 2)]) << 16 | uint32_t(kInvSbox[byteAt(s3, 3)]) << 24) ^ rk[2];
    out[3] = (uint32_t(kInvSbox[byteAt(s3, 0)]) | uint32_t(kInvSbox[byteAt(s2, 1)]) << 8 |
              uint32_t(kInvSbox[byteAt(s1, 2)]) << 16 | uint32_t(kInvSbox[byteAt(s0, 3)]) << 24) ^ rk[3];
}

} // namespace

template <int Nk, int Nb, int Nr>
AES<Nk, Nb, Nr>::AES(const uint8_t* iv) : iv_(iv != nullptr ? iv : kZeroIv)
{
}

template <int Nk, int Nb, int Nr>
AES<Nk, Nb, Nr>::~AES()
{
    wipe();
}

template <int Nk, int Nb, int Nr>
void AES<Nk, Nb, Nr>::wipe()
{
    explicit_bzero(encKeys_, sizeof encKeys_);
    explicit_bzero(decKeys_, sizeof decKeys_);
}

template <int Nk, int Nb, int Nr>
void AES<Nk, Nb, Nr>::keyExpansion(const uint8_t* key, uint64_t keyLen)
{
    if (key == nullptr || keyLen < uint64_t(4 * Nk)) {
        throw kErrorParameterKey;
    }
    for (int i = 0; i < Nk; ++i) {
        encKeys_[i] = loadLE32(key + 4 * i);
    }
    for (int i = Nk; i < kRoundKeyWords; ++i) {
        uint32_t temp = encKeys_[i - 1];
        if (i % Nk == 0) {
            // RotWord moves byte 0 to the end: a right rotation with byte 0 low.
            temp = subWord((temp >> 8) | (temp << 24)) ^ kRoundConstants[i / Nk - 1];
        }
        encKeys_[i] = encKeys_[i - Nk] ^ temp;
    }

    std::memcpy(decKeys_, encKeys_, sizeof decKeys_);
    for (int round = 1; round < Nr; ++round) {
        invMixColumns(decKeys_ + Nb * round);
    }
}

template <int Nk, int Nb, int Nr>
void AES<Nk, Nb, Nr>::invMixColumns(uint32_t* roundKey)
{
    // Td<r> applies InvSubBytes before InvMixColumns; feeding it S[x] cancels
    // the substitution and leaves InvMixColumns alone.
    for (int i = 0; i < Nb; ++i) {
        const uint32_t w = roundKey[i];
        roundKey[i] = kTd0[kSbox[byteAt(w, 0)]] ^ kTd1[kSbox[byteAt(w, 1)]] ^
                      kTd2[kSbox[byteAt(w, 2)]] ^ kTd3[kSbox[byteAt(w, 3)]];
    }
}

template <int Nk, int Nb, int Nr>
void AES<Nk, Nb, Nr>::encryptWords(uint32_t s[4]) const
{
    const uint32_t* rk = encKeys_;
    uint32_t s0 = s[0] ^ rk[0], s1 = s[1] ^ rk[1], s2 = s[2] ^ rk[2], s3 = s[3] ^ rk[3];
    // Column c of the next state takes row r from column c + r (ShiftRows).
    for (int round = 1; round < Nr; ++round) {
        rk += 4;
        const uint32_t t0 = kTe0[byteAt(s0, 0)] ^ kTe1[byteAt(s1, 1)] ^ kTe2[byteAt(s2, 2)] ^
                            kTe3[byteAt(s3, 3)] ^ rk[0];
        const uint32_t t1 = kTe0[byteAt(s1, 0)] ^ kTe1[byteAt(s2, 1)] ^ kTe2[byteAt(s3, 2)] ^
                            kTe3[byteAt(s0, 3)] ^ rk[1];
        const uint32_t t2 = kTe0[byteAt(s2, 0)] ^ kTe1[byteAt(s3, 1)] ^ kTe2[byteAt(s0, 2)] ^
                            kTe3[byteAt(s1, 3)] ^ rk[2];
        const uint32_t t3 = kTe0[byteAt(s3, 0)] ^ kTe1[byteAt(s0, 1)] ^ kTe2[byteAt(s1, 2)] ^
                            kTe3[byteAt(s2, 3)] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // Last round: SubBytes and ShiftRows without MixColumns.
    s[0] = (uint32_t(kSbox[byteAt(s0, 0)]) | uint32_t(kSbox[byteAt(s1, 1)]) << 8 |
            uint32_t(kSbox[byteAt(s2, 2)]) << 16 | uint32_t(kSbox[byteAt(s3, 3)]) << 24) ^ rk[0];
    s[1] = (uint32_t(kSbox[byteAt(s1, 0)]) | uint32_t(kSbox[byteAt(s2, 1)]) << 8 |
            uint32_t(kSbox[byteAt(s3, 2)]) << 16 | uint32_t(kSbox[byteAt(s0, 3)]) << 24) ^ rk[1];
    s[2] = (uint32_t(kSbox[byteAt(s2, 0)]) | uint32_t(kSbox[byteAt(s3, 1)]) << 8 |
            uint32_t(kSbox[byteAt(s0, 2)]) << 16 | uint32_t(kSbox[byteAt(s1, 3)]) << 24) ^ rk[2];
    s[3] = (uint32_t(kSbox[byteAt(s3, 0)]) | uint32_t(kSbox[byteAt(s0, 1)]) << 8 |
            uint32_t(kSbox[byteAt(s1, 2)]) << 16 | uint32_t(kSbox[byteAt(s2, 3)]) << 24) ^ rk[3];
}

template <int Nk, int Nb, int Nr>
void AES<Nk, Nb, Nr>::decryptWords(uint32_t s[4]) const
{
    // Equivalent inverse cipher: the decryption keys run from the last round
    // to the first, with InvMixColumns already folded into rounds 1 to Nr - 1.
    const uint32_t* rk = decKeys_ + Nb * Nr;
    uint32_t s0 = s[0] ^ rk[0], s1 = s[1] ^ rk[1], s2 = s[2] ^ rk[2], s3 = s[3] ^ rk[3];
    for (int round = Nr - 1; round > 0; --round) {
        rk -= 4;
        inverseRound(s0, s1, s2, s3, rk);
    }
    inverseFinalRound(s, s0, s1, s2, s3, rk - 4);
}

template <int Nk, int Nb, int Nr>
void AES<Nk, Nb, Nr>::decryptWordsTwice(uint32_t a[4], uint32_t b[4]) const
{
    // The two blocks' rounds are independent: interleaved, the table lookups
    // of one block fill the wait for those of the other.
    const uint32_t* rk = decKeys_ + Nb * Nr;
    uint32_t a0 = a[0] ^ rk[0], a1 = a[1] ^ rk[1], a2 = a[2] ^ rk[2], a3 = a[3] ^ rk[3];
    uint32_t b0 = b[0] ^ rk[0], b1 = b[1] ^ rk[1], b2 = b[2] ^ rk[2], b3 = b[3] ^ rk[3];
    for (int round = Nr - 1; round > 0; --round) {
        rk -= 4;
        inverseRound(a0, a1, a2, a3, rk);
        inverseRound(b0, b1, b2, b3, rk);
    }
    inverseFinalRound(a, a0, a1, a2, a3, rk - 4);
    inverseFinalRound(b, b0, b1, b2, b3, rk - 4);
}

template <int Nk, int Nb, int Nr>
uint64_t AES<Nk, Nb, Nr>::encrypt(const uint8_t* data, uint64_t len, uint8_t* out,
                                  PaddingMode mode) const
{
    if (mode == PaddingLength) {
        throw kErrorPaddingMode;
    }
    const uint64_t padded = Padding::padding(data, len, kBlockSize, out, mode);
    uint32_t chain[4];
    loadBlock(iv_, chain);
    for (uint64_t at = 0; at + kBlockSize <= padded; at += kBlockSize) {
        uint32_t block[4];
        loadBlock(out + at, block);
        for (int i = 0; i < 4; ++i) {
            block[i] ^= chain[i];
        }
        encryptWords(block);
        storeBlock(out + at, block);
        std::memcpy(chain, block, sizeof chain);
    }
    return padded;
}

template <int Nk, int Nb, int Nr>
uint64_t AES<Nk, Nb, Nr>::decrypt(const uint8_t* data, uint64_t len, uint8_t* out,
                                  PaddingMode mode) const
{
    if (mode == PaddingLength) {
        throw kErrorPaddingMode;
    }
    if (len > 0 && data != out) {
        std::memmove(out, data, len);
    }
    uint32_t chain[4];
    loadBlock(iv_, chain);
    // In CBC decryption every block deciphers on its own (the chaining is an
    // XOR after it), so two blocks go through the rounds together.
    uint64_t at = 0;
    for (; at + 2 * kBlockSize <= len; at += 2 * kBlockSize) {
        uint32_t first[4];
        uint32_t second[4];
        loadBlock(out + at, first);
        loadBlock(out + at + kBlockSize, second);
        uint32_t plainFirst[4];
        uint32_t plainSecond[4];
        std::memcpy(plainFirst, first, sizeof first);
        std::memcpy(plainSecond, second, sizeof second);
        decryptWordsTwice(plainFirst, plainSecond);
        for (int i = 0; i < 4; ++i) {
            plainFirst[i] ^= chain[i];
            plainSecond[i] ^= first[i];
        }
        storeBlock(out + at, plainFirst);
        storeBlock(out + at + kBlockSize, plainSecond);
        std::memcpy(chain, second, sizeof chain);
    }
    // An odd last block alone. A trailing part shorter than a block stays as
    // copied; unpadding then refuses the length.
    if (at + kBlockSize <= len) {
        uint32_t cipherBlock[4];
        loadBlock(out + at, cipherBlock);
        uint32_t block[4];
        std::memcpy(block, cipherBlock, sizeof block);
        decryptWords(block);
        for (int i = 0; i < 4; ++i) {
            block[i] ^= chain[i];
        }
        storeBlock(out + at, block);
    }
    return Padding::unpadding(out, len, kBlockSize, mode);
}

template class AES<4, 4, 10>;

} // namespace mivat::crypto
