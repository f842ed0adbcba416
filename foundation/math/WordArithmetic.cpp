/*
 * Packs, multiplies, squares, subtracts, compares and divides unsigned numbers held as
 * little-endian arrays in buffers that the caller owns. Products run row by row over 64-bit limbs
 * with a 128-bit intermediate, while division works on 32-bit words so that its steps fit in 64
 * bits. The packing functions carry values between the two forms. No state survives a call, and
 * lengths are taken as given, so the caller must supply all the output room a function fills.
 */
#include "math/WordArithmetic.h"

#include <algorithm>

namespace mivat::math::bigint::detail {

namespace {

// Wide enough for a limb product plus two more limbs: (2^64 - 1)^2 + 2 * (2^64 - 1) is exactly
// 2^128 - 1, so the multiply-and-carry steps cannot overflow.
__extension__ typedef unsigned __int128 DoubleLimb;

constexpr uint64_t kWordBase = uint64_t{1} << 32;

} // namespace

int usedWords(const uint32_t* words, int count)
{
    while (count > 1 && words[count - 1] == 0)
        --count;
    return std::max(count, 1);
}

int usedLimbs(const Limb* limbs, int count)
{
    while (count > 1 && limbs[count - 1] == 0)
        --count;
    return std::max(count, 1);
}

int wordsToLimbs(const uint32_t* words, int count, Limb* limbs)
{
    // Rounds up: 3 words give 2 limbs, the second with a zero upper half.
    const int limbCount = (count + 1) / 2;
    for (int i = 0; i < count / 2; ++i)
        limbs[i] = words[2 * i] | (Limb{words[2 * i + 1]} << 32);
    if (count % 2 != 0)
        limbs[limbCount - 1] = words[count - 1];
    return limbCount;
}

void limbsToWords(const Limb* limbs, int limbCount, uint32_t* words)
{
    // Always writes an even number of words, so 3 words packed and unpacked again need room for 4.
    for (int i = 0; i < limbCount; ++i) {
        words[2 * i] = static_cast<uint32_t>(limbs[i]);
        words[2 * i + 1] = static_cast<uint32_t>(limbs[i] >> 32);
    }
}

void mulLimbsLow(const Limb* a, int aLimbs, const Limb* b, int bLimbs, Limb* out, int outLimbs)
{
    mulLimbsHigh(a, aLimbs, b, bLimbs, out, outLimbs, 0);
}

void mulLimbsHigh(const Limb* a, int aLimbs, const Limb* b, int bLimbs, Limb* out, int outLimbs,
                  int skipColumns)
{
    std::fill(out, out + outLimbs, Limb{0});
    for (int i = 0; i < aLimbs && i < outLimbs; ++i) {
        const Limb ai = a[i];
        if (ai == 0)
            continue;
        // Clips the row to the output; whatever would land at or above outLimbs is dropped, which
        // gives the product modulo 2^(64 * outLimbs).
        const int span = std::min(bLimbs, outLimbs - i);
        Limb carry = 0;
        // Column i + j must reach skipColumns: with skipColumns 3, row 1 starts at j = 2. Carries
        // out of the skipped columns are lost too, so the result can be below the true high part.
        for (int j = std::max(skipColumns - i, 0); j < span; ++j) {
            const DoubleLimb t = static_cast<DoubleLimb>(ai) * b[j] + out[i + j] + carry;
            out[i + j] = static_cast<Limb>(t);
            carry = static_cast<Limb>(t >> 64);
        }
        // Row i has only touched positions below i + span, so this slot is still 0.
        if (i + span < outLimbs)
            out[i + span] = carry;
    }
}

void sqrLimbs(const Limb* a, int aLimbs, Limb* out)
{
    const int outLimbs = 2 * aLimbs;
    std::fill(out, out + outLimbs, Limb{0});
    // Off-diagonal products a[i] * a[j] with i < j, each once.
    for (int i = 0; i + 1 < aLimbs; ++i) {
        const Limb ai = a[i];
        if (ai == 0)
            continue;
        Limb carry = 0;
        for (int j = i + 1; j < aLimbs; ++j) {
            const DoubleLimb t = static_cast<DoubleLimb>(ai) * a[j] + out[i + j] + carry;
            out[i + j] = static_cast<Limb>(t);
            carry = static_cast<Limb>(t >> 64);
        }
        // Earlier rows ended at or below position i - 1 + aLimbs, so this slot is still 0 and a
        // plain store suffices.
        out[i + aLimbs] = carry;
    }
    // Double them, then add the squares on the diagonal.
    Limb shiftedOut = 0;
    // No bit is lost at the top: twice the off-diagonal sum is at most a * a, which fits in
    // outLimbs limbs.
    for (int i = 0; i < outLimbs; ++i) {
        const Limb v = out[i];
        out[i] = (v << 1) | shiftedOut;
        shiftedOut = v >> 63;
    }
    Limb carry = 0;
    for (int i = 0; i < aLimbs; ++i) {
        const DoubleLimb sq = static_cast<DoubleLimb>(a[i]) * a[i];
        DoubleLimb t = static_cast<DoubleLimb>(out[2 * i]) + static_cast<Limb>(sq) + carry;
        out[2 * i] = static_cast<Limb>(t);
        t = static_cast<DoubleLimb>(out[2 * i + 1]) + static_cast<Limb>(sq >> 64) + static_cast<Limb>(t >> 64);
        out[2 * i + 1] = static_cast<Limb>(t);
        carry = static_cast<Limb>(t >> 64);
    }
}

int compareLimbs(const Limb* a, int aLimbs, const Limb* b, int bLimbs)
{
    // Starts at the longer length and reads absent limbs as 0, so leading zeros do not affect the
    // order.
    for (int i = std::max(aLimbs, bLimbs) - 1; i >= 0; --i) {
        const Limb x = i < aLimbs ? a[i] : 0;
        const Limb y = i < bLimbs ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

Limb subLimbs(Limb* a, int aLimbs, const Limb* b, int bLimbs)
{
    Limb borrow = 0;
    for (int i = 0; i < aLimbs; ++i) {
        const Limb y = i < bLimbs ? b[i] : 0;
        const Limb d = a[i] - y;
        // At most one comparison holds: if a[i] < y, the wrapped d is at least 1 and so not below
        // borrow. The borrow therefore stays 0 or 1.
        const Limb nextBorrow = (a[i] < y) | (d < borrow);
        a[i] = d - borrow;
        borrow = nextBorrow;
    }
    return borrow;
}

uint32_t remainderByWord(const uint32_t* u, int uWords, uint32_t d)
{
    // r stays below d, so r << 32 fits in 64 bits. For u = {5, 1} and d = 10, r goes 1, then
    // 4294967301 % 10 = 1.
    uint64_t r = 0;
    for (int i = uWords - 1; i >= 0; --i)
        r = ((r << 32) | u[i]) % d;
    return static_cast<uint32_t>(r);
}

void divideWords(const uint32_t* u, int uWords, const uint32_t* v, int vWords,
                 uint32_t* quotient, uint32_t* remainder)
{
    if (uWords < vWords) {
        if (remainder) {
            std::copy(u, u + uWords, remainder);
            std::fill(remainder + uWords, remainder + vWords, 0u);
        }
        return;
    }

    // Handled apart because the general path reads a second divisor word, vn[vWords - 2].
    if (vWords == 1) {
        const uint64_t d = v[0];
        uint64_t r = 0;
        for (int i = uWords - 1; i >= 0; --i) {
            const uint64_t t = (r << 32) | u[i];
            if (quotient)
                quotient[i] = static_cast<uint32_t>(t / d);
            r = t % d;
        }
        if (remainder)
            remainder[0] = static_cast<uint32_t>(r);
        return;
    }

    // Knuth's algorithm D: scale both operands so that the divisor's top word
    // has its high bit set; then each estimated quotient digit is at most two
    // too large, and the two-word test below removes nearly every such case.
    const int shift = __builtin_clz(v[vWords - 1]);
    uint32_t vn[kMaxWords];
    uint32_t un[kMaxWords + 1];
    // Widened to 64 bits because a shift of 0 makes the opposite shift 32, which is undefined on a
    // 32-bit value.
    for (int i = vWords - 1; i > 0; --i)
        vn[i] = static_cast<uint32_t>((uint64_t{v[i]} << shift) | (uint64_t{v[i - 1]} >> (32 - shift)));
    vn[0] = v[0] << shift;
    // The extra top word takes the bits shifted out of u; it is below 2^31 and so below vTop,
    // which bounds the first quotient digit.
    un[uWords] = static_cast<uint32_t>(uint64_t{u[uWords - 1]} >> (32 - shift));
    for (int i = uWords - 1; i > 0; --i)
        un[i] = static_cast<uint32_t>((uint64_t{u[i]} << shift) | (uint64_t{u[i - 1]} >> (32 - shift)));
    un[0] = u[0] << shift;

    const uint64_t vTop = vn[vWords - 1];
    const uint64_t vNext = vn[vWords - 2];
    for (int j = uWords - vWords; j >= 0; --j) {
        const uint64_t numerator = (uint64_t{un[j + vWords]} << 32) | un[j + vWords - 1];
        uint64_t qhat = numerator / vTop;
        uint64_t rhat = numerator % vTop;
        // The first test also guards the second: once qhat is below 2^32, its product with vNext
        // fits in 64 bits. When rhat reaches 2^32 the second test could no longer succeed, and
        // shifting rhat would overflow.
        while (qhat >= kWordBase || qhat * vNext > ((rhat << 32) | un[j + vWords - 2])) {
            --qhat;
            rhat += vTop;
            if (rhat >= kWordBase)
                break;
        }

        // un[j .. j + vWords] -= qhat * vn
        uint64_t carry = 0;
        uint64_t borrow = 0;
        for (int i = 0; i < vWords; ++i) {
            const uint64_t p = qhat * vn[i] + carry;
            carry = p >> 32;
            // A negative difference wraps and sets bit 63: 3 - 5 stores 4294967294 and borrows 1.
            const uint64_t d = uint64_t{un[i + j]} - static_cast<uint32_t>(p) - borrow;
            un[i + j] = static_cast<uint32_t>(d);
            borrow = d >> 63;
        }
        const uint64_t top = uint64_t{un[j + vWords]} - carry - borrow;
        un[j + vWords] = static_cast<uint32_t>(top);

        if (top >> 63) {
            // The estimate was one too large: add the divisor back once.
            --qhat;
            uint64_t c = 0;
            for (int i = 0; i < vWords; ++i) {
                const uint64_t s = uint64_t{un[i + j]} + vn[i] + c;
                un[i + j] = static_cast<uint32_t>(s);
                c = s >> 32;
            }
            // The carry out of this word is discarded; it cancels the borrow left by the
            // subtraction.
            un[j + vWords] = static_cast<uint32_t>(un[j + vWords] + c);
        }
        if (quotient)
            quotient[j] = static_cast<uint32_t>(qhat);
    }

    // What is left in un is the remainder times 2^shift, so shifting right restores it exactly.
    if (remainder) {
        for (int i = 0; i < vWords - 1; ++i)
            remainder[i] = static_cast<uint32_t>((uint64_t{un[i]} >> shift) | (uint64_t{un[i + 1]} << (32 - shift)));
        remainder[vWords - 1] = static_cast<uint32_t>((uint64_t{un[vWords - 1]} >> shift)
                                                     | (uint64_t{un[vWords]} << (32 - shift)));
    }
}

} // namespace mivat::math::bigint::detail
