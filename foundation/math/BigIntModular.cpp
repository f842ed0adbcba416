// Modular arithmetic, random numbers and conversions of BigInt.

#include "math/BigInt.h"

#include "math/BarrettModulus.h"
#include "math/FreshMt19937.h"
#include "math/MontgomeryModulus.h"
#include "math/SlidingWindowPower.h"
#include "math/WordArithmetic.h"
#include "utils/Random.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace mivat::math::bigint {

using detail::Limb;

namespace {

constexpr int32_t kCapacity = BigInt::maxLength;
constexpr int32_t kCapacityBits = 32 * kCapacity;
// mu = floor(b^(2k) / n) occupies word 2k, which must lie inside the record.
constexpr int32_t kMaxModulusWords = (kCapacity - 1) / 2;

// One random word: a fresh MT19937 seeded with one draw of the library's
// random device; its first output is uniform over the full 32-bit range.
uint32_t randomWord()
{
    return detail::firstOutputOfFreshMt19937(utils::rnd());
}

uint32_t gcdOfWords(uint32_t a, uint32_t b)
{
    while (b != 0) {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// genCoPrime draws until a candidate is coprime to its value. For 14 bits and
// more one always exists: the primes between 2^(bits-1) and 2^bits multiply
// to more than 2^6400, so a 6400-bit value cannot be divisible by all of
// them, and enough of them remain that the draws end quickly. Fewer bits are
// checked exhaustively before drawing.
constexpr int32_t kExhaustiveCoPrimeBits = 13;

bool coPrimeCandidateExists(const BigInt& value, int32_t bits)
{
    // Read as unsigned words, -value is the magnitude of every negative
    // value, -2^6399 included.
    const bool valueNegative = (value.words[kCapacity - 1] & 0x80000000u) != 0;
    const BigInt magnitude = valueNegative ? -value : value;
    const int magnitudeWords = detail::usedWords(magnitude.words, magnitude.length);
    if (bits == 0) // the only candidate is 0, and gcd(0, v) = |v|
        return magnitudeWords == 1 && magnitude.words[0] == 1;
    if (magnitudeWords == 1 && magnitude.words[0] == 0) // gcd(c, 0) = c
        return bits == 1;
    if (bits > kExhaustiveCoPrimeBits)
        return true;
    for (uint32_t c = 1u << (bits - 1); c < (1u << bits); ++c) {
        if (gcdOfWords(c, detail::remainderByWord(magnitude.words, magnitudeWords, c)) == 1)
            return true;
    }
    return false;
}

// Barrett's reduction as a residue domain for the sliding window: products
// of plain residues, each reduced with the modulus' constant mu.
class BarrettDomain {
public:
    explicit BarrettDomain(const detail::BarrettModulus& modulus) : modulus_(modulus) {}
    int limbs() const { return modulus_.limbs(); }
    void multiply(const Limb* a, const Limb* b, Limb* out) const
    {
        Limb product[detail::kMaxLimbs];
        detail::mulLimbsLow(a, limbs(), b, limbs(), product, 2 * limbs());
        modulus_.reduce(product, 2 * limbs(), out);
    }
    void square(const Limb* a, Limb* out) const
    {
        Limb product[detail::kMaxLimbs];
        detail::sqrLimbs(a, limbs(), product);
        modulus_.reduce(product, 2 * limbs(), out);
    }

private:
    const detail::BarrettModulus& modulus_;
};

// x * 2^(64 * shiftLimbs) mod n as limbs: one long division, for the entry
// into Montgomery form. x has xWords words below n; n has at most 99 words,
// so the shifted value stays within the 200 words division takes.
void shiftedResidue(const uint32_t* x, int xWords, int shiftLimbs, const BigInt& n, Limb* out)
{
    uint32_t shifted[kCapacity] = {};
    std::copy(x, x + xWords, shifted + 2 * shiftLimbs);
    uint32_t remainder[kCapacity] = {};
    detail::divideWords(shifted, detail::usedWords(shifted, xWords + 2 * shiftLimbs), n.words, n.length,
                        nullptr, remainder);
    detail::wordsToLimbs(remainder, n.length, out);
}

// base^e mod an odd n (more than one), base < n: in Montgomery form, where
// no product needs a division.
void montgomeryPower(const BigInt& base, const uint32_t* exponent, int32_t bits, const BigInt& n, Limb* out)
{
    Limb nLimbs[detail::MontgomeryModulus::kMaxLimbs] = {};
    const int s = detail::wordsToLimbs(n.words, n.length, nLimbs);
    const detail::MontgomeryModulus modulus(nLimbs, s);
    Limb baseForm[detail::MontgomeryModulus::kMaxLimbs] = {};
    shiftedResidue(base.words, base.length, s, n, baseForm);
    Limb power[detail::MontgomeryModulus::kMaxLimbs] = {};
    detail::slidingWindowPower(modulus, baseForm, exponent, bits, power);
    modulus.fromMontgomery(power, out);
}

// base^e mod an even n, base < n: every product reduced by Barrett's method
// with n's constant mu = floor(b^(2k) / n), the one division besides the
// base's.
void barrettPower(const BigInt& base, const uint32_t* exponent, int32_t bits, const BigInt& n,
                  const BigInt& mu, Limb* out)
{
    const detail::BarrettModulus modulus(n.words, n.length, mu.words, mu.length,
                                         detail::BarrettModulus::Constant::Matching);
    Limb baseLimbs[detail::kMaxPowerLimbs] = {};
    detail::wordsToLimbs(base.words, base.length, baseLimbs);
    detail::slidingWindowPower(BarrettDomain(modulus), baseLimbs, exponent, bits, out);
}

} // namespace

int32_t BigInt::bitLength() const
{
    if (negative())
        return kCapacityBits;
    const int used = detail::usedWords(words, length);
    const uint32_t top = words[used - 1];
    return 32 * (used - 1) + (top == 0 ? 0 : 32 - __builtin_clz(top));
}

int32_t BigInt::bitCount()
{
    normalize();
    return bitLength();
}

BigInt BigInt::barrettConstant(const BigInt& n)
{
    if (n.negative() || n.isZero())
        throw std::domain_error("BigInt: modulus must be positive");
    if (n.length > kMaxModulusWords)
        throw std::domain_error("BigInt: modulus longer than 99 words");
    BigInt power;
    power.words[2 * n.length] = 1;
    power.length = 2 * n.length + 1;
    return power / n;
}

BigInt BigInt::barrettReduction(BigInt x, BigInt n, BigInt mu)
{
    if (n.negative() || n.isZero())
        throw std::invalid_argument("BigInt::barrettReduction: modulus must be positive");
    if (n.length > kMaxModulusWords)
        throw std::domain_error("BigInt: modulus longer than 99 words");
    const int32_t k = n.length;
    if (x.negative() || x.length > 2 * k)
        throw std::invalid_argument("BigInt::barrettReduction: x outside 0 .. b^(2k) - 1");
    if (mu.negative() || mu.length > k + 2)
        throw std::invalid_argument("BigInt::barrettReduction: mu longer than k + 2 words");

    const detail::BarrettModulus modulus(n.words, k, mu.words, mu.length, detail::BarrettModulus::Constant::Any);
    Limb xLimbs[detail::kMaxLimbs];
    Limb reduced[detail::kMaxLimbs];
    const int count = detail::wordsToLimbs(x.words, x.length, xLimbs);
    modulus.reduce(xLimbs, count, reduced);

    BigInt r;
    detail::limbsToWords(reduced, modulus.limbs(), r.words);
    r.length = 2 * modulus.limbs();
    r.normalize();
    return r;
}

BigInt BigInt::modPow(BigInt exponent, BigInt modulus) const
{
    const bool baseNegative = negative();
    if (modulus.negative())
        modulus = -modulus;
    if (modulus.isZero())
        throw std::domain_error("BigInt: division by zero");
    if (modulus.length > kMaxModulusWords)
        throw std::domain_error("BigInt: modulus longer than 99 words");
    BigInt base = (baseNegative ? -*this : *this) % modulus;
    if (base.negative())
        throw std::domain_error("BigInt::modPow: the magnitude of -2^6399 is out of range");

    // The exponent's words are read as an unsigned bit string.
    const int32_t bits = exponent.bitCount();
    BigInt r;
    if (bits == 0) {
        r = BigInt(1); // also modulo 1
    } else if (modulus.length == 1 && modulus.words[0] == 1) {
        r = BigInt(); // every residue modulo 1 is 0
    } else {
        const int residueLimbs = (modulus.length + 1) / 2;
        Limb power[detail::kMaxPowerLimbs] = {};
        if (modulus.words[0] & 1u)
            montgomeryPower(base, exponent.words, bits, modulus, power);
        else
            barrettPower(base, exponent.words, bits, modulus, barrettConstant(modulus), power);
        detail::limbsToWords(power, residueLimbs, r.words);
        r.length = 2 * residueLimbs;
        r.normalize();
    }
    if (baseNegative && (exponent.words[0] & 1u))
        return -r;
    return r;
}

BigInt BigInt::gcd(const BigInt& other) const
{
    const BigInt x = abs();
    const BigInt y = other.abs();
    if (x.negative() || y.negative())
        throw std::domain_error("BigInt::gcd: the magnitude of -2^6399 is out of range");

    // Euclid's algorithm on the word strings: (x, y) -> (y mod x, x) until x is 0.
    uint32_t buffers[3][kCapacity];
    uint32_t* a = buffers[0];
    uint32_t* b = buffers[1];
    uint32_t* r = buffers[2];
    int aWords = x.length;
    int bWords = y.length;
    std::memcpy(a, x.words, sizeof(uint32_t) * aWords);
    std::memcpy(b, y.words, sizeof(uint32_t) * bWords);
    while (!(aWords == 1 && a[0] == 0)) {
        detail::divideWords(b, bWords, a, aWords, nullptr, r);
        const int rWords = detail::usedWords(r, aWords);
        uint32_t* spare = b;
        b = a;
        bWords = aWords;
        a = r;
        aWords = rWords;
        r = spare;
    }
    BigInt g;
    std::memcpy(g.words, b, sizeof(uint32_t) * bWords);
    g.length = bWords;
    return g;
}

BigInt BigInt::modInverse(BigInt modulus) const
{
    // The Euclidean steps below leave q0 at its start value when the
    // sequence ends after one division, which would make the inverse of 1
    // come out as 0.
    if (isOne())
        return BigInt(1) % modulus;

    BigInt p0;
    BigInt p1(1);
    BigInt q0;
    BigInt q1;
    BigInt a = modulus;
    BigInt b = *this;
    int32_t step = 0;
    while (!b.isZero()) {
        if (step > 1) {
            BigInt t = (p0 - p1 * q0) % modulus;
            p0 = p1;
            p1 = t;
        }
        BigInt quotient;
        BigInt remainder;
        if (b.length == 1)
            singleByteDivide(a, b, quotient, remainder);
        else
            multiByteDivide(a, b, quotient, remainder);
        q0 = q1;
        q1 = quotient;
        a = b;
        b = remainder;
        ++step;
    }
    // a is now the last non-zero remainder, the gcd of the two inputs.
    if (!a.isOne())
        throw std::domain_error("BigInt::modInverse: value and modulus are not coprime");

    BigInt result = (p0 - p1 * q0) % modulus;
    if (result.negative())
        result = result + modulus;
    return result;
}

void BigInt::genRandomBits(int32_t bits)
{
    if (bits < 0 || bits > kCapacityBits)
        throw std::invalid_argument("BigInt::genRandomBits: bit count outside 0 .. 6400");
    const int32_t wordCount = (bits + 31) / 32;
    for (int32_t i = 0; i < wordCount; ++i)
        words[i] = randomWord();
    std::fill(words + wordCount, words + kCapacity, 0u);
    if (wordCount > 0) {
        const int32_t topBits = bits % 32;
        uint32_t& top = words[wordCount - 1];
        if (topBits != 0)
            top = (top & ((1u << topBits) - 1)) | (1u << (topBits - 1));
        else
            top |= 0x80000000u;
    }
    length = std::max(wordCount, 1);
}

BigInt BigInt::genCoPrime(int32_t bits) const
{
    if (bits < 0 || bits > kCapacityBits)
        throw std::invalid_argument("BigInt::genCoPrime: bit count outside 0 .. 6400");
    if (!coPrimeCandidateExists(*this, bits))
        throw std::domain_error("BigInt::genCoPrime: no value of that bit count is coprime to this one");
    BigInt candidate;
    do {
        candidate.genRandomBits(bits);
    } while (!candidate.gcd(*this).isOne());
    return candidate;
}

BigInt BigInt::sqrt()
{
    normalize();
    if (negative() || bitLength() > kCapacityBits - 2)
        throw std::domain_error("BigInt::sqrt: value outside 0 .. 2^6398 - 1");
    const int32_t half = (bitLength() + 1) / 2;
    BigInt result;
    if (half == 0)
        return result;

    // Decide the result's bits from the top: keep a bit when the square
    // stays at or below this value. The first candidate (bit `half` when it
    // falls inside the top word) lies one above the highest possible bit.
    const int32_t resultWords = (half + 31) / 32;
    result.length = resultWords;
    for (int32_t w = resultWords - 1; w >= 0; --w) {
        const int32_t firstBit = (w == resultWords - 1 && half % 32 != 0) ? half % 32 : 31;
        for (int32_t bit = firstBit; bit >= 0; --bit) {
            result.words[w] |= 1u << bit;
            if (result * result > *this)
                result.words[w] &= ~(1u << bit);
        }
    }
    result.normalize();
    return result;
}

BigInt BigInt::abs() const
{
    return negative() ? -*this : *this;
}

long long BigInt::abs(long long value)
{
    // The most negative value has no positive counterpart and comes back unchanged.
    return value < 0 ? static_cast<long long>(0ULL - static_cast<unsigned long long>(value)) : value;
}

void BigInt::getBytes(uint8_t* out) const
{
    for (int32_t i = length - 1; i >= 0; --i) {
        const uint32_t w = words[i];
        *out++ = static_cast<uint8_t>(w >> 24);
        *out++ = static_cast<uint8_t>(w >> 16);
        *out++ = static_cast<uint8_t>(w >> 8);
        *out++ = static_cast<uint8_t>(w);
    }
}

int32_t BigInt::getBytesRemovedZero(uint8_t* out, int32_t clearCount)
{
    normalize();
    const int32_t count = (bitLength() + 7) / 8;
    if (clearCount > 0)
        std::memset(out, 0, static_cast<size_t>(clearCount));
    const uint32_t top = words[length - 1];
    const int topBytes = (top >> 24) ? 4 : (top >> 16) ? 3 : (top >> 8) ? 2 : top ? 1 : 0;
    for (int b = topBytes - 1; b >= 0; --b)
        *out++ = static_cast<uint8_t>(top >> (8 * b));
    for (int32_t i = length - 2; i >= 0; --i) {
        const uint32_t w = words[i];
        *out++ = static_cast<uint8_t>(w >> 24);
        *out++ = static_cast<uint8_t>(w >> 16);
        *out++ = static_cast<uint8_t>(w >> 8);
        *out++ = static_cast<uint8_t>(w);
    }
    return count;
}

void BigInt::setBit(uint32_t index)
{
    if (index >= static_cast<uint32_t>(kCapacityBits))
        throw std::out_of_range("BigInt::setBit: bit index beyond 6399");
    const int32_t w = static_cast<int32_t>(index / 32);
    words[w] |= 1u << (index % 32);
    if (w >= length)
        length = w + 1;
}

void BigInt::unsetBit(uint32_t index)
{
    const uint32_t w = index / 32;
    if (w < static_cast<uint32_t>(length)) {
        words[w] &= ~(1u << (index % 32));
        normalize();
    }
}

int32_t BigInt::intValue() const
{
    return static_cast<int32_t>(words[0]);
}

int64_t BigInt::longValue() const
{
    return static_cast<int64_t>(words[0] | (uint64_t{words[1]} << 32));
}

} // namespace mivat::math::bigint
