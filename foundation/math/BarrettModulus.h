#pragma once

#include "math/WordArithmetic.h"

namespace mivat::math::bigint::detail {

// Barrett's reduction with base b = 2^32 for one modulus n of k words and its
// constant mu, carried out on 64-bit limbs. For 0 <= x < b^(2k):
//   q1 = floor(x / b^(k-1)), q2 = q1 * mu, q3 = floor(q2 / b^(k+1)),
//   r = (x - q3 * n) mod b^(k+1), then n is subtracted while r >= n.
// With the matching mu = floor(b^(2k) / n) at most two subtractions are
// needed. With any other mu the steps are the same, and the final
// subtractions, which could then take up to b^2 rounds, are replaced by the
// one division that gives the same remainder.
//
// When the caller guarantees that mu matches n, q2 may be formed without
// its low partial products: the dropped part stays below b^(k+1), so q3
// comes out at most one too small, r below 4n, and the result is unchanged.
class BarrettModulus {
public:
    enum class Constant { Any, Matching };

    // n: k words (1..99, top word non-zero); mu: muWords words (at most k + 2).
    BarrettModulus(const uint32_t* n, int k, const uint32_t* mu, int muWords, Constant constant);

    // Limbs of a reduced value (values below n).
    int limbs() const { return nLimbs_; }

    // out[0 .. limbs()) = x mod n for x of xLimbs limbs, x < b^(2k).
    // out may be x itself.
    void reduce(const Limb* x, int xLimbs, Limb* out) const;

private:
    static constexpr int kMaxModulusWords = 99;

    int k_;
    int nLimbs_;
    int muLimbs_;
    int windowLimbs_;  // limbs of b^(k+1), the width of r
    int skippedLimbs_; // q2 columns left out when mu matches n
    Limb n_[(kMaxModulusWords + 1) / 2];
    Limb mu_[(kMaxModulusWords + 3) / 2];
};

} // namespace mivat::math::bigint::detail
