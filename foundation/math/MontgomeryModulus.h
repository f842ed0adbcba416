#pragma once

#include "math/WordArithmetic.h"

namespace mivat::math::bigint::detail {

// Montgomery arithmetic modulo an odd n of s limbs, with R = 2^(64s).
// A residue x is held as x * R mod n; the product of two such values,
// reduced by REDC, is again one, so a chain of products needs no division.
// REDC divides by R exactly, which only works because n is odd (n is then
// invertible modulo 2^64).
//
// All values passed in and out are s-limb strings below n; every result is
// fully reduced (below n), so equal residues have equal limbs.
class MontgomeryModulus {
public:
    // Limbs of the largest modulus: 99 words, the limit of modPow.
    static constexpr int kMaxLimbs = 50;

    // n: `limbs` limbs (1..kMaxLimbs), odd, top limb non-zero.
    MontgomeryModulus(const Limb* n, int limbs);

    int limbs() const { return s_; }

    // out = a * b / R mod n. out may be a or b.
    void multiply(const Limb* a, const Limb* b, Limb* out) const;
    // out = a * a / R mod n. out may be a.
    void square(const Limb* a, Limb* out) const;
    // out = a / R mod n: from Montgomery form back to a plain residue.
    void fromMontgomery(const Limb* a, Limb* out) const;

private:
    // out = x / R mod n for x < n * R held in 2s limbs (x is overwritten).
    void reduce(Limb* x, Limb* out) const;
    // t (s limbs plus the top limb `high`, t < 2n) -> t mod n into out.
    void finish(const Limb* t, Limb high, Limb* out) const;

    int s_;
    Limb n_[kMaxLimbs];
    Limb nInverse_; // -n^-1 mod 2^64
};

} // namespace mivat::math::bigint::detail
