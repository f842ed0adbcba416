#pragma once

#include "math/WordArithmetic.h"

#include <algorithm>
#include <cstdint>

namespace mivat::math::bigint::detail {

// Exponentiation by left-to-right sliding windows over any residue domain
// that offers limbs(), multiply(a, b, out) and square(a, out) on limb strings
// (out may alias an operand). The odd powers base^1, base^3, ...,
// base^(2^w - 1) are computed once; then each run of at most w exponent
// bits that starts and ends with a 1 costs one product, and every bit one
// square. For a 1024-bit exponent that is about 1024 squares and 190
// products, against 1024 and 512 for plain square-and-multiply.

constexpr int kMaxWindowBits = 6;
constexpr int kMaxPowerLimbs = 50;

// The window width that minimises squares plus products for an exponent of
// `bits` bits (table size against products saved).
inline int windowBits(int32_t bits)
{
    return bits <= 24 ? 1 : bits <= 80 ? 3 : bits <= 240 ? 4 : bits <= 672 ? 5 : kMaxWindowBits;
}

inline uint32_t exponentBit(const uint32_t* exponent, int32_t i)
{
    return (exponent[i / 32] >> (i % 32)) & 1u;
}

// result = base^exponent in the domain, for an exponent of `bits` bits whose
// top bit (bits - 1) is set; bits >= 1. Operands have domain.limbs() limbs.
template <class Domain>
void slidingWindowPower(const Domain& domain, const Limb* base, const uint32_t* exponent, int32_t bits,
                        Limb* result)
{
    const int s = domain.limbs();
    const int w = windowBits(bits);

    Limb oddPowers[1 << (kMaxWindowBits - 1)][kMaxPowerLimbs];
    std::copy(base, base + s, oddPowers[0]);
    if (w > 1) {
        Limb baseSquared[kMaxPowerLimbs];
        domain.square(base, baseSquared);
        for (int k = 1; k < (1 << (w - 1)); ++k)
            domain.multiply(oddPowers[k - 1], baseSquared, oddPowers[k]);
    }

    bool started = false;
    int32_t i = bits - 1;
    while (i >= 0) {
        if (exponentBit(exponent, i) == 0) {
            domain.square(result, result); // the top bit is set, so result has started
            --i;
            continue;
        }
        // The longest window of at most w bits from bit i down that ends in a 1.
        int32_t low = std::max(i - w + 1, 0);
        while (exponentBit(exponent, low) == 0)
            ++low;
        uint32_t value = 0;
        for (int32_t j = i; j >= low; --j)
            value = (value << 1) | exponentBit(exponent, j);
        if (started) {
            for (int32_t j = i; j >= low; --j)
                domain.square(result, result);
            domain.multiply(result, oddPowers[value >> 1], result);
        } else {
            std::copy(oddPowers[value >> 1], oddPowers[value >> 1] + s, result);
            started = true;
        }
        i = low - 1;
    }
}

} // namespace mivat::math::bigint::detail
