#pragma once

// Unsigned multi-precision kernels behind BigInt. Numbers are little-endian
// arrays: 32-bit words (the BigInt record's own digits) or 64-bit limbs (two
// words each, used where products dominate the cost). No function allocates;
// every size is bounded by the 200-word capacity of BigInt.

#include <cstdint>

namespace mivat::math::bigint::detail {

using Limb = uint64_t;

constexpr int kMaxWords = 200;
constexpr int kMaxLimbs = kMaxWords / 2;

// Number of words up to and including the highest non-zero one; at least 1.
int usedWords(const uint32_t* words, int count);
int usedLimbs(const Limb* limbs, int count);

// Packs count words into (count + 1) / 2 limbs; returns the limb count.
int wordsToLimbs(const uint32_t* words, int count, Limb* limbs);
// Unpacks limbCount limbs into 2 * limbCount words.
void limbsToWords(const Limb* limbs, int limbCount, uint32_t* words);

// out[0 .. outLimbs) = low outLimbs limbs of a * b. out must not overlap a or b.
void mulLimbsLow(const Limb* a, int aLimbs, const Limb* b, int bLimbs, Limb* out, int outLimbs);
// As mulLimbsLow, but leaves out the partial products of columns below
// skipColumns: out holds the exact sum of the remaining ones (0 below them).
void mulLimbsHigh(const Limb* a, int aLimbs, const Limb* b, int bLimbs, Limb* out, int outLimbs,
                  int skipColumns);
// out[0 .. 2 * aLimbs) = a * a. out must not overlap a.
void sqrLimbs(const Limb* a, int aLimbs, Limb* out);

// Compares two limb strings of the given lengths by value.
int compareLimbs(const Limb* a, int aLimbs, const Limb* b, int bLimbs);
// a -= b over aLimbs limbs (b zero-extended to that length); returns the borrow out.
Limb subLimbs(Limb* a, int aLimbs, const Limb* b, int bLimbs);

// Long division of unsigned word strings: u (uWords) by v (vWords, top word
// non-zero). Writes uWords - vWords + 1 quotient words (none when u has fewer
// words than v) and vWords remainder words. quotient or remainder may be null.
void divideWords(const uint32_t* u, int uWords, const uint32_t* v, int vWords,
                 uint32_t* quotient, uint32_t* remainder);

// u mod d for a non-zero single word d.
uint32_t remainderByWord(const uint32_t* u, int uWords, uint32_t d);

} // namespace mivat::math::bigint::detail
