#include "math/MontgomeryModulus.h"

#include <algorithm>

namespace mivat::math::bigint::detail {

namespace {

__extension__ typedef unsigned __int128 DoubleLimb;

// n^-1 mod 2^64 for odd n by Newton's iteration: an odd n is its own inverse
// modulo 8, and each step doubles the number of correct low bits (3, 6, 12,
// 24, 48, 96).
Limb inverseModLimb(Limb n)
{
    Limb inverse = n;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - n * inverse;
    return inverse;
}

} // namespace

MontgomeryModulus::MontgomeryModulus(const Limb* n, int limbs)
    : s_(limbs), n_{}, nInverse_(0 - inverseModLimb(n[0]))
{
    std::copy(n, n + limbs, n_);
}

void MontgomeryModulus::finish(const Limb* t, Limb high, Limb* out) const
{
    // t < 2n: one subtraction at most. With a top limb the value is above
    // every s-limb n, and the borrow of the subtraction clears that limb.
    std::copy(t, t + s_, out);
    if (high != 0 || compareLimbs(out, s_, n_, s_) >= 0)
        subLimbs(out, s_, n_, s_);
}

void MontgomeryModulus::multiply(const Limb* a, const Limb* b, Limb* out) const
{
    // Coarsely integrated operand scanning: for each limb of b, add a * b[i]
    // into t, then add the multiple m * n that clears t's low limb and drop
    // that limb. t stays below 2n throughout, within s + 2 limbs.
    const int s = s_;
    Limb t[kMaxLimbs + 2];
    std::fill(t, t + s + 2, Limb{0});
    for (int i = 0; i < s; ++i) {
        const Limb bi = b[i];
        Limb carry = 0;
        for (int j = 0; j < s; ++j) {
            const DoubleLimb p = static_cast<DoubleLimb>(a[j]) * bi + t[j] + carry;
            t[j] = static_cast<Limb>(p);
            carry = static_cast<Limb>(p >> 64);
        }
        DoubleLimb top = static_cast<DoubleLimb>(t[s]) + carry;
        t[s] = static_cast<Limb>(top);
        t[s + 1] = static_cast<Limb>(top >> 64);

        const Limb m = t[0] * nInverse_;
        DoubleLimb p = static_cast<DoubleLimb>(m) * n_[0] + t[0]; // low limb becomes 0
        carry = static_cast<Limb>(p >> 64);
        for (int j = 1; j < s; ++j) {
            p = static_cast<DoubleLimb>(m) * n_[j] + t[j] + carry;
            t[j - 1] = static_cast<Limb>(p);
            carry = static_cast<Limb>(p >> 64);
        }
        top = static_cast<DoubleLimb>(t[s]) + carry;
        t[s - 1] = static_cast<Limb>(top);
        t[s] = t[s + 1] + static_cast<Limb>(top >> 64);
    }
    finish(t, t[s], out);
}

void MontgomeryModulus::reduce(Limb* x, Limb* out) const
{
    // Each step adds m * n * 2^(64i), which clears limb i; the carry out of
    // limb i + s waits in `pending` for the next step's top addition.
    const int s = s_;
    Limb pending = 0;
    for (int i = 0; i < s; ++i) {
        const Limb m = x[i] * nInverse_;
        Limb carry = 0;
        for (int j = 0; j < s; ++j) {
            const DoubleLimb p = static_cast<DoubleLimb>(m) * n_[j] + x[i + j] + carry;
            x[i + j] = static_cast<Limb>(p);
            carry = static_cast<Limb>(p >> 64);
        }
        const DoubleLimb top = static_cast<DoubleLimb>(x[i + s]) + carry + pending;
        x[i + s] = static_cast<Limb>(top);
        pending = static_cast<Limb>(top >> 64);
    }
    finish(x + s, pending, out);
}

void MontgomeryModulus::square(const Limb* a, Limb* out) const
{
    // A square costs about half a product; its reduction is then separate.
    Limb x[2 * kMaxLimbs];
    sqrLimbs(a, s_, x);
    reduce(x, out);
}

void MontgomeryModulus::fromMontgomery(const Limb* a, Limb* out) const
{
    Limb x[2 * kMaxLimbs];
    std::copy(a, a + s_, x);
    std::fill(x + s_, x + 2 * s_, Limb{0});
    reduce(x, out);
}

} // namespace mivat::math::bigint::detail
