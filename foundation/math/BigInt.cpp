/*
 * Implements the core arithmetic of a 6400-bit two's-complement integer held in 200 words:
 * construction, shifts, sums, products, quotients, comparisons and bitwise operations. An operator
 * typically computes into a zeroed result, sets its length to an upper bound and then trims it
 * with normalizeLength, because equality and the zero test depend on the shortest form. Products
 * and quotients take the operands' magnitudes, run the unsigned word and limb routines on them and
 * put the sign back last. Sums and comparisons read both operands up to the longer length, which
 * works only while the words above each length are zero.
 */
#include "math/BigInt.h"

#include "math/WordArithmetic.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace mivat::math::bigint {

using detail::Limb;

namespace {

constexpr int32_t kCapacity = BigInt::maxLength;
constexpr int32_t kMaxBytes = 4 * kCapacity;

bool isNegative(const BigInt& a)
{
    return (a.words[kCapacity - 1] & 0x80000000u) != 0;
}

// Relies on normal form: a zero stored with length 2 would not be recognised here.
bool isZeroValue(const BigInt& a)
{
    return a.length == 1 && a.words[0] == 0;
}

// Looks only at words below the current length, so it can shorten a value but not lengthen it.
// Callers set length to an upper bound first.
void normalizeLength(BigInt& a)
{
    a.length = detail::usedWords(a.words, a.length);
}

void requireCount(int32_t count)
{
    if (count < 0)
        throw std::invalid_argument("BigInt: negative element count");
}

// Quotient and remainder of the words of a by the words of b, both read as
// unsigned numbers of up to 6400 bits, so that even -2^6399 divides exactly.
void divideUnsigned(const BigInt& a, const BigInt& b, BigInt& quotient, BigInt& remainder)
{
    const int dividendWords = detail::usedWords(a.words, a.length);
    const int divisorWords = detail::usedWords(b.words, b.length);
    if (divisorWords == 1 && b.words[0] == 0)
        throw std::domain_error("BigInt: division by zero");

    // Results are built in locals, so quotient or remainder may be the same object as a or b.
    BigInt q;
    BigInt r;
    detail::divideWords(a.words, dividendWords, b.words, divisorWords, q.words, r.words);
    // Dividing m words by n words gives at most m - n + 1 quotient words, so 5 by 2 gives up to 4.
    // A dividend shorter than the divisor still needs one word, for zero.
    q.length = std::max(dividendWords - divisorWords + 1, 1);
    r.length = divisorWords;
    normalizeLength(q);
    normalizeLength(r);
    quotient = q;
    remainder = r;
}

} // namespace

// ---- record and constructors ----

BigInt::BigInt()
    : length(1)
    , words{}
{
}

BigInt::BigInt(unsigned long long value)
    : length(1)
    , words{}
{
    words[0] = static_cast<uint32_t>(value);
    words[1] = static_cast<uint32_t>(value >> 32);
    if (words[1] != 0)
        length = 2;
}

BigInt::BigInt(const BigInt& other)
    : length(other.length)
{
    std::memcpy(words, other.words, sizeof(uint32_t) * length);
    // This constructor leaves words uninitialised, so the tail must be cleared here to keep it
    // zero above length.
    std::memset(words + length, 0, sizeof(uint32_t) * (kCapacity - length));
}

BigInt& BigInt::operator=(const BigInt& other)
{
    // memcpy must not be given overlapping ranges, so self-assignment is skipped.
    if (this != &other) {
        length = other.length;
        std::memcpy(words, other.words, sizeof(uint32_t) * length);
        std::memset(words + length, 0, sizeof(uint32_t) * (kCapacity - length));
    }
    return *this;
}

BigInt::BigInt(const uint32_t* data, int32_t count)
    : BigInt(data, count, false)
{
}

BigInt::BigInt(const uint32_t* data, int32_t count, bool leastSignificantFirst)
    : length(1)
    , words{}
{
    requireCount(count);
    const int32_t used = std::min(count, kCapacity);
    for (int32_t i = 0; i < used; ++i)
        words[i] = leastSignificantFirst ? data[i] : data[used - 1 - i];
    // A count of 0 reads no data and yields zero, whose length is still 1.
    length = std::max(used, 1);
    normalize();
}

BigInt::BigInt(const uint8_t* data, int32_t count)
    : length(1)
    , words{}
{
    requireCount(count);
    if (count > kMaxBytes) {
        data += count - kMaxBytes;
        count = kMaxBytes;
    }
    const int32_t wordCount = (count + 3) / 4;
    // Words are cut from the end of the input, so only the last one made can be short. The bytes
    // 01 02 03 04 05 give word 0 = 0x02030405 from bytes 1 to 4, then word 1 = 0x01.
    for (int32_t i = 0; i < wordCount; ++i) {
        const int32_t end = count - 4 * i;
        const int32_t begin = std::max(end - 4, 0);
        uint32_t w = 0;
        for (int32_t j = begin; j < end; ++j)
            w = (w << 8) | data[j];
        words[i] = w;
    }
    length = std::max(wordCount, 1);
    normalize();
}

void BigInt::init()
{
    std::memset(words, 0, sizeof words);
    length = 1;
}

void BigInt::normalize()
{
    normalizeLength(*this);
}

// ---- shifts ----

int32_t BigInt::shiftLeft(uint32_t* buffer, int32_t bufferLength, int32_t bits)
{
    if (bufferLength < 1)
        throw std::invalid_argument("BigInt::shiftLeft: empty buffer");
    if (bits > 0) {
        const int32_t wordShift = bits / 32;
        const int32_t bitShift = bits % 32;
        if (wordShift >= bufferLength) {
            std::fill(buffer, buffer + bufferLength, 0u);
        } else {
            // Runs from the top down because each word is built from words at or below its own
            // index, which must not be overwritten yet. For 40 bits, word 2 becomes word 1 << 8
            // joined with word 0 >> 24.
            for (int32_t i = bufferLength - 1; i >= wordShift; --i) {
                const int32_t src = i - wordShift;
                uint32_t w = buffer[src] << bitShift;
                // With a bitShift of 0 the counter-shift would be by 32, which is undefined for a
                // 32-bit word.
                if (bitShift != 0 && src > 0)
                    w |= buffer[src - 1] >> (32 - bitShift);
                buffer[i] = w;
            }
            std::fill(buffer, buffer + wordShift, 0u);
        }
    }
    return detail::usedWords(buffer, bufferLength);
}

int32_t BigInt::shiftRight(uint32_t* buffer, int32_t bufferLength, int32_t bits)
{
    if (bufferLength < 1)
        throw std::invalid_argument("BigInt::shiftRight: empty buffer");
    const int32_t used = detail::usedWords(buffer, bufferLength);
    if (bits > 0) {
        const int32_t wordShift = bits / 32;
        const int32_t bitShift = bits % 32;
        if (wordShift >= used) {
            std::fill(buffer, buffer + used, 0u);
        } else {
            // Runs upward, the reverse of shiftLeft, because the sources lie at or above the word
            // being written.
            for (int32_t i = 0; i < used; ++i) {
                const int32_t src = i + wordShift;
                uint32_t w = src < used ? buffer[src] >> bitShift : 0;
                if (bitShift != 0 && src + 1 < used)
                    w |= buffer[src + 1] << (32 - bitShift);
                buffer[i] = w;
            }
        }
    }
    return detail::usedWords(buffer, used);
}

BigInt operator<<(const BigInt& a, int32_t bits)
{
    BigInt r(a);
    // The whole capacity is passed, not r.length, so bits can move into words above the old
    // length. A bit that reaches position 6399 makes the result negative.
    if (bits > 0)
        r.length = BigInt::shiftLeft(r.words, kCapacity, bits);
    return r;
}

BigInt operator>>(const BigInt& a, int32_t bits)
{
    BigInt r(a);
    if (bits <= 0)
        return r;
    r.length = BigInt::shiftRight(r.words, r.length, bits);
    if (isNegative(a)) {
        // Sign fill: everything above the shifted top bit becomes 1, which
        // makes the result floor(a / 2^bits).
        std::fill(r.words + r.length, r.words + kCapacity, 0xFFFFFFFFu);
        // Sets bits from 31 down to the first one already set, so 0x0FFFFFFF becomes 0xFFFFFFFF. A
        // shift by 6400 or more leaves a single zero word, which is filled completely and gives
        // -1.
        uint32_t& top = r.words[r.length - 1];
        for (int bit = 31; bit >= 0 && (top & (1u << bit)) == 0; --bit)
            top |= 1u << bit;
        r.length = kCapacity;
    }
    return r;
}

// ---- addition and subtraction ----

BigInt operator+(const BigInt& a, const BigInt& b)
{
    BigInt r;
    const int32_t n = std::max(a.length, b.length);
    uint64_t carry = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t s = uint64_t{a.words[i]} + b.words[i] + carry;
        r.words[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    r.length = n;
    // A carry out of word 199 is dropped, which is what makes -1 + 1 come out as 0.
    if (carry != 0 && n < kCapacity) {
        r.words[n] = 1;
        r.length = n + 1;
    }
    normalizeLength(r);
    return r;
}

BigInt operator-(const BigInt& a, const BigInt& b)
{
    BigInt r;
    const int32_t n = std::max(a.length, b.length);
    uint64_t borrow = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t d = uint64_t{a.words[i]} - b.words[i] - borrow;
        r.words[i] = static_cast<uint32_t>(d);
        // When the difference is below zero the 64-bit value wraps and its top bit is set;
        // otherwise that bit is clear.
        borrow = d >> 63;
    }
    r.length = n;
    if (borrow != 0) {
        // A final borrow means the result is negative, so the sign is extended to word 199. For 3
        // - 5, word 0 is 0xFFFFFFFE and the fill completes -2.
        std::fill(r.words + n, r.words + kCapacity, 0xFFFFFFFFu);
        r.length = kCapacity;
    }
    // A borrow out of word 199 can leave a wrapped, non-negative result with
    // zero top words; normalising keeps equality meaningful for it too.
    normalizeLength(r);
    return r;
}

BigInt operator-=(BigInt& a, const BigInt& b)
{
    a = a - b;
    return a;
}

BigInt operator++(BigInt& a)
{
    int32_t i = 0;
    // The carry goes on only while a word wraps to 0, and i stops at the last word changed. From
    // 0xFFFFFFFF it stops at 1, so the length grows to 2; from -1 it runs to 200 and the value
    // trims back to zero.
    while (i < kCapacity && ++a.words[i] == 0)
        ++i;
    a.length = std::max(a.length, std::min(i + 1, kCapacity));
    normalizeLength(a);
    return a;
}

BigInt operator--(BigInt& a)
{
    int32_t i = 0;
    // The borrow passes through words that were 0. Decrementing zero wraps all 200 words to ones,
    // which is -1 with length 200.
    while (i < kCapacity && a.words[i]-- == 0)
        ++i;
    a.length = std::max(a.length, std::min(i + 1, kCapacity));
    normalizeLength(a);
    return a;
}

BigInt operator-(const BigInt& a)
{
    if (isZeroValue(a))
        return a;
    BigInt r;
    uint64_t carry = 1;
    // Inverts and adds 1 over the full capacity, since the zero words above length must turn into
    // sign words. Negating 1 gives 200 words of ones.
    for (int32_t i = 0; i < kCapacity; ++i) {
        const uint64_t t = uint64_t{static_cast<uint32_t>(~a.words[i])} + carry;
        r.words[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    r.length = kCapacity;
    normalizeLength(r);
    return r;
}

BigInt operator~(const BigInt& a)
{
    BigInt r;
    for (int32_t i = 0; i < kCapacity; ++i)
        r.words[i] = ~a.words[i];
    r.length = kCapacity;
    normalizeLength(r);
    return r;
}

// ---- multiplication ----

BigInt operator*(const BigInt& a, const BigInt& b)
{
    const bool aNegative = isNegative(a);
    const bool bNegative = isNegative(b);
    BigInt aMagnitude;
    BigInt bMagnitude;
    // A non-negative operand is used in place through the reference; only a negative one is
    // negated into the local.
    const BigInt& x = aNegative ? (aMagnitude = -a) : a;
    const BigInt& y = bNegative ? (bMagnitude = -b) : b;

    Limb xl[detail::kMaxLimbs];
    Limb yl[detail::kMaxLimbs];
    Limb product[detail::kMaxLimbs];
    const int xLimbs = detail::wordsToLimbs(x.words, x.length, xl);
    int productLimbs;
    // Squaring is chosen by object identity, so equal values in two objects take the general path.
    // The full square must also fit, because this call has no limit on product limbs to make it
    // wrap.
    if (&a == &b && 2 * xLimbs <= detail::kMaxLimbs) {
        productLimbs = 2 * xLimbs;
        detail::sqrLimbs(xl, xLimbs, product);
    } else {
        const int yLimbs = detail::wordsToLimbs(y.words, y.length, yl);
        // Product words at index 200 and above are dropped: the result wraps.
        productLimbs = std::min(xLimbs + yLimbs, detail::kMaxLimbs);
        detail::mulLimbsLow(xl, xLimbs, yl, yLimbs, product, productLimbs);
    }
    BigInt r;
    detail::limbsToWords(product, productLimbs, r.words);
    // Each limb fills two words, so this may count zero words at the top until the trim.
    r.length = 2 * productLimbs;
    normalizeLength(r);
    return aNegative != bNegative ? -r : r;
}

// ---- division ----

void BigInt::singleByteDivide(BigInt dividend, BigInt divisor, BigInt& quotient, BigInt& remainder)
{
    // Word 0 becomes a divisor of its own, so higher words have no effect: a divisor of 2^32 + 3
    // divides by 3.
    divideUnsigned(dividend, BigInt(divisor.words[0]), quotient, remainder);
}

void BigInt::multiByteDivide(BigInt dividend, BigInt divisor, BigInt& quotient, BigInt& remainder)
{
    divideUnsigned(dividend, divisor, quotient, remainder);
}

BigInt operator/(const BigInt& a, const BigInt& b)
{
    if (isZeroValue(b))
        throw std::domain_error("BigInt: division by zero");
    const bool aNegative = isNegative(a);
    const bool bNegative = isNegative(b);
    BigInt aMagnitude;
    BigInt bMagnitude;
    const BigInt& x = aNegative ? (aMagnitude = -a) : a;
    const BigInt& y = bNegative ? (bMagnitude = -b) : b;
    // This comparison is signed. A divisor of -2^6399 is still negative after negation, so the
    // test fails for a non-negative x and divideUnsigned reads the divisor as 2^6399: 5 / -2^6399
    // gives 0.
    if (x < y)
        return BigInt();
    BigInt quotient;
    BigInt remainder;
    divideUnsigned(x, y, quotient, remainder);
    return aNegative != bNegative ? -quotient : quotient;
}

BigInt operator%(const BigInt& a, const BigInt& b)
{
    if (isZeroValue(b))
        throw std::domain_error("BigInt: division by zero");
    const bool aNegative = isNegative(a);
    const bool bNegative = isNegative(b);
    BigInt aMagnitude;
    BigInt bMagnitude;
    const BigInt& x = aNegative ? (aMagnitude = -a) : a;
    const BigInt& y = bNegative ? (bMagnitude = -b) : b;
    // Returns a itself rather than x to keep the dividend's sign: -3 % 5 is -3.
    if (x < y)
        return a;
    BigInt quotient;
    BigInt remainder;
    divideUnsigned(x, y, quotient, remainder);
    // The sign follows the dividend alone, so -7 % 2 is -1 and 7 % -2 is 1, matching the quotient
    // -3 in both cases.
    return aNegative ? -remainder : remainder;
}

// ---- comparison and bitwise operators ----

bool operator==(const BigInt& a, const BigInt& b)
{
    return a.length == b.length
        && std::memcmp(a.words, b.words, sizeof(uint32_t) * a.length) == 0;
}

bool operator!=(const BigInt& a, const BigInt& b)
{
    return !(a == b);
}

bool operator>(const BigInt& a, const BigInt& b)
{
    const bool aNegative = isNegative(a);
    const bool bNegative = isNegative(b);
    // With different signs the non-negative operand is the greater, so a wins exactly when b is
    // the negative one.
    if (aNegative != bNegative)
        return bNegative;
    // Same sign: two's-complement words order like unsigned numbers.
    for (int32_t i = std::max(a.length, b.length) - 1; i >= 0; --i) {
        if (a.words[i] != b.words[i])
            return a.words[i] > b.words[i];
    }
    return false;
}

bool operator<(const BigInt& a, const BigInt& b)
{
    return b > a;
}

bool operator>=(const BigInt& a, const BigInt& b)
{
    return a == b || a > b;
}

bool operator<=(const BigInt& a, const BigInt& b)
{
    return a == b || a < b;
}

namespace {

template <typename Op>
BigInt bitwise(const BigInt& a, const BigInt& b, Op op)
{
    BigInt r;
    // Stopping at the longer length is enough only because and, or and xor all map two zero words
    // to zero. An operation that sets bits there would have to cover all 200 words, as operator~
    // does.
    const int32_t n = std::max(a.length, b.length);
    for (int32_t i = 0; i < n; ++i)
        r.words[i] = op(a.words[i], b.words[i]);
    r.length = n;
    normalizeLength(r);
    return r;
}

} // namespace

BigInt operator&(const BigInt& a, const BigInt& b)
{
    return bitwise(a, b, [](uint32_t x, uint32_t y) { return x & y; });
}

BigInt operator|(const BigInt& a, const BigInt& b)
{
    return bitwise(a, b, [](uint32_t x, uint32_t y) { return x | y; });
}

BigInt operator^(const BigInt& a, const BigInt& b)
{
    // Equal operands cancel to zero words, which the trim in bitwise reduces to length 1.
    return bitwise(a, b, [](uint32_t x, uint32_t y) { return x ^ y; });
}

} // namespace mivat::math::bigint
