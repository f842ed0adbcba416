#include "math/BarrettModulus.h"

#include <algorithm>

namespace mivat::math::bigint::detail {

namespace {

// dst = floor(src / b^words) for b = 2^32; returns the limb count (at least 1).
int shiftRightByWords(const Limb* src, int srcLimbs, int words, Limb* dst)
{
    const int offset = words / 2;
    const int count = srcLimbs - offset;
    if (count <= 0) {
        dst[0] = 0;
        return 1;
    }
    if (words % 2 == 0) {
        std::copy(src + offset, src + srcLimbs, dst);
    } else {
        for (int i = 0; i < count; ++i) {
            const Limb high = i + offset + 1 < srcLimbs ? src[i + offset + 1] : 0;
            dst[i] = (src[i + offset] >> 32) | (high << 32);
        }
    }
    return count;
}

// Columns 0 .. L-1 of a limb product add up to less than L * 2^(64L + 65).
// The largest L that keeps this within b^(k+1) = 2^(32(k+1)).
int skippableColumns(int k)
{
    int columns = 0;
    while (true) {
        const int next = columns + 1;
        const int log2Next = 32 - __builtin_clz(static_cast<unsigned>(next));
        if (64 * next + 65 + log2Next > 32 * (k + 1))
            return columns;
        columns = next;
    }
}

} // namespace

BarrettModulus::BarrettModulus(const uint32_t* n, int k, const uint32_t* mu, int muWords, Constant constant)
    : k_(k)
    , nLimbs_(wordsToLimbs(n, k, n_))
    , muLimbs_(wordsToLimbs(mu, muWords, mu_))
    , windowLimbs_((k + 2) / 2)
    , skippedLimbs_(constant == Constant::Matching ? skippableColumns(k) : 0)
{
}

void BarrettModulus::reduce(const Limb* x, int xLimbs, Limb* out) const
{
    // Keeps r within the k + 1 words of the window b^(k+1).
    const auto clipToWindow = [this](Limb* r) {
        if ((k_ + 1) % 2 != 0)
            r[windowLimbs_ - 1] &= 0xFFFFFFFFu;
    };

    Limb q1[kMaxLimbs + 1];
    const int q1Limbs = shiftRightByWords(x, xLimbs, k_ - 1, q1);

    // The record wraps at 6400 bits; a matching mu never comes near that.
    Limb q2[kMaxLimbs];
    const int q2Limbs = std::min(q1Limbs + muLimbs_, kMaxLimbs);
    mulLimbsHigh(q1, q1Limbs, mu_, muLimbs_, q2, q2Limbs, skippedLimbs_);

    Limb q3[kMaxLimbs];
    const int q3Limbs = shiftRightByWords(q2, q2Limbs, k_ + 1, q3);

    Limb r[kMaxLimbs / 2 + 1];
    std::fill(r, r + windowLimbs_, Limb{0});
    std::copy(x, x + std::min(xLimbs, windowLimbs_), r);
    clipToWindow(r);

    Limb r2[kMaxLimbs / 2 + 1];
    mulLimbsLow(q3, q3Limbs, n_, nLimbs_, r2, windowLimbs_);
    clipToWindow(r2);

    // (r1 - r2) mod b^(k+1): a borrow out of the window is the addition of b^(k+1).
    subLimbs(r, windowLimbs_, r2, windowLimbs_);
    clipToWindow(r);

    for (int i = 0; i < 3 && compareLimbs(r, windowLimbs_, n_, nLimbs_) >= 0; ++i)
        subLimbs(r, windowLimbs_, n_, nLimbs_);
    if (compareLimbs(r, windowLimbs_, n_, nLimbs_) >= 0) {
        // Only reached with a mu that does not belong to n: finishing the
        // subtractions one by one could take up to b^2 steps, a division
        // gives the same remainder at once.
        uint32_t rWords[kMaxWords / 2 + 2];
        uint32_t nWords[kMaxWords / 2 + 2];
        uint32_t remainder[kMaxWords / 2 + 2];
        limbsToWords(r, windowLimbs_, rWords);
        limbsToWords(n_, nLimbs_, nWords);
        divideWords(rWords, usedWords(rWords, 2 * windowLimbs_), nWords, k_, nullptr, remainder);
        std::fill(remainder + k_, remainder + 2 * nLimbs_, 0u);
        wordsToLimbs(remainder, 2 * nLimbs_, r);
    }
    std::copy(r, r + nLimbs_, out);
}

} // namespace mivat::math::bigint::detail
