#pragma once

// Conversions between BigInt and GMP integers for the differential tests.
// A BigInt is the two's complement of 6400 bits; GMP values are brought
// into that ring by reducing them modulo 2^6400.

#include "math/BigInt.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mivat::math::bigint::testing {

constexpr int kBits = 32 * BigInt::maxLength;

inline bool isNegative(const BigInt& x)
{
    return (x.words[BigInt::maxLength - 1] & 0x80000000u) != 0;
}

// The signed value a BigInt stands for.
inline mpz_class toMpz(const BigInt& x)
{
    mpz_class v;
    mpz_import(v.get_mpz_t(), BigInt::maxLength, -1, sizeof(uint32_t), 0, 0, x.words);
    if (isNegative(x)) {
        mpz_class wrap;
        mpz_ui_pow_ui(wrap.get_mpz_t(), 2, kBits);
        v -= wrap;
    }
    return v;
}

// The BigInt for v modulo 2^6400, in normal form.
inline BigInt fromMpz(const mpz_class& v)
{
    mpz_class r;
    mpz_fdiv_r_2exp(r.get_mpz_t(), v.get_mpz_t(), kBits);
    uint32_t words[BigInt::maxLength] = {};
    size_t count = 0;
    mpz_export(words, &count, -1, sizeof(uint32_t), 0, 0, r.get_mpz_t());
    return BigInt(words, BigInt::maxLength, true);
}

inline std::string describe(const BigInt& x)
{
    return "length " + std::to_string(x.length) + ", value " + toMpz(x).get_str(16);
}

// The record invariants: length in range, zero words above it, normal form.
inline ::testing::AssertionResult isNormal(const BigInt& x)
{
    if (x.length < 1 || x.length > BigInt::maxLength)
        return ::testing::AssertionFailure() << "length " << x.length << " out of range";
    for (int i = x.length; i < BigInt::maxLength; ++i) {
        if (x.words[i] != 0)
            return ::testing::AssertionFailure() << "word " << i << " above length " << x.length << " is not 0";
    }
    if (x.length > 1 && x.words[x.length - 1] == 0)
        return ::testing::AssertionFailure() << "top word of length " << x.length << " is 0";
    return ::testing::AssertionSuccess();
}

// x is in normal form and equals v modulo 2^6400.
inline ::testing::AssertionResult matches(const BigInt& x, const mpz_class& v)
{
    if (auto normal = isNormal(x); !normal)
        return normal;
    const BigInt expected = fromMpz(v);
    if (!(x == expected))
        return ::testing::AssertionFailure() << "got " << describe(x) << ", expected " << describe(expected);
    return ::testing::AssertionSuccess();
}

// Scales iteration counts down under the sanitizers, whose builds run the
// same suites several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kScaleDown = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kScaleDown = 4;
#else
constexpr int kScaleDown = 1;
#endif
#else
constexpr int kScaleDown = 1;
#endif

inline int scaled(int iterations)
{
    return iterations / kScaleDown > 0 ? iterations / kScaleDown : 1;
}

} // namespace mivat::math::bigint::testing
