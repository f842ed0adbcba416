// Primality tests and prime generation of BigInt: small values, the table
// boundary of trial division, numbers that fool single stages, and the
// Jacobi symbol and Lucas sequences they rest on. Large numbers and the
// exhaustive range are compared with GMP in BigIntGmpDifferentialTest.cpp.

#include "math/BigInt.h"
#include "math/Primes.h"

#include "GmpOracle.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mivat::math::bigint {
namespace {

BigInt big(long long v)
{
    return v < 0 ? -BigInt(static_cast<unsigned long long>(-v)) : BigInt(static_cast<unsigned long long>(v));
}

struct NamedTest {
    std::string name;
    std::function<bool(const BigInt&)> run;
};

const std::vector<NamedTest>& allTests()
{
    static const std::vector<NamedTest> tests = {
        {"isProbablePrime(5)", [](const BigInt& n) { return n.isProbablePrime(5); }},
        {"isProbablePrime()", [](const BigInt& n) { return n.isProbablePrime(); }},
        {"fermatLittleTest(5)", [](const BigInt& n) { return n.fermatLittleTest(5); }},
        {"rabinMillerTest(5)", [](const BigInt& n) { return n.rabinMillerTest(5); }},
        {"solovayStrassenTest(5)", [](const BigInt& n) { return n.solovayStrassenTest(5); }},
        {"lucasStrongTest()", [](const BigInt& n) { return n.lucasStrongTest(); }},
    };
    return tests;
}

TEST(BigIntPrimality, SmallValuesAndSigns)
{
    struct Case {
        long long n;
        bool prime;
    };
    const Case cases[] = {
        {0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, true}, {9, false},
        {-7, true}, {-9, false}, {-2, true}, {-1, false}, {1ULL << 40, false},
    };
    for (const NamedTest& test : allTests()) {
        for (const Case& c : cases)
            EXPECT_EQ(test.run(big(c.n)), c.prime) << test.name << " on " << c.n;
    }
    const BigInt minimum = big(1) << 6399;
    EXPECT_FALSE(minimum.isProbablePrime());
    EXPECT_FALSE(minimum.isProbablePrime(3));
    EXPECT_FALSE(minimum.rabinMillerTest(3));
}

TEST(BigIntPrimality, TrialDivisionTableBoundary)
{
    EXPECT_EQ(Primes[0], 2u);
    EXPECT_EQ(Primes[2047], 17863u);
    EXPECT_EQ(Primes[6541], 65521u);
    EXPECT_EQ(Primes[6542], 65537u);
    for (long long prime : {17863LL, 17881LL, 65521LL, 65537LL}) {
        EXPECT_TRUE(big(prime).isProbablePrime(5)) << prime;
        EXPECT_TRUE(big(prime).isProbablePrime()) << prime;
    }
    // 17863 * 17881 has no factor below 17863: trial division must reach the
    // last table entry; and any confidence, even 0, then leaves it to chance.
    const BigInt product = big(17863) * big(17881);
    EXPECT_FALSE(product.isProbablePrime(0));
    EXPECT_FALSE(product.isProbablePrime());
    // Larger than 2^32, so every table prime is tried.
    const BigInt wide = big(17863) * big(4294967291LL);
    EXPECT_FALSE(wide.isProbablePrime(0));
    EXPECT_FALSE(wide.isProbablePrime());
}

TEST(BigIntPrimality, NumbersThatFoolOneStage)
{
    // 65537^2 passes trial division (65537 is beyond the first 2048 primes)
    // and fails the strong test to base 2.
    const BigInt square = big(65537) * big(65537);
    EXPECT_FALSE(square.isProbablePrime());
    EXPECT_FALSE(square.isProbablePrime(5));
    // 1093^2 is a strong pseudoprime to base 2; trial division catches it.
    EXPECT_FALSE((big(1093) * big(1093)).isProbablePrime());
    // 5 is decided by the Lucas stage: D = -7, Q = 2, V_3 = 0 modulo 5.
    EXPECT_TRUE(big(5).lucasStrongTest());
    // 9 is a square: no D gives -1, the square check after D = 45 ends the search.
    EXPECT_FALSE(big(9).lucasStrongTest());
    EXPECT_FALSE(big(25).lucasStrongTest());
    // 5777 is a strong Lucas pseudoprime; 5459 is one too, but fails the
    // closing check Q^((n+1)/2) = Q (Q/n). 2047 is a strong pseudoprime to
    // base 2 that the Lucas test rejects.
    EXPECT_TRUE(big(5777).lucasStrongTest());
    EXPECT_FALSE(big(5777).isProbablePrime());
    EXPECT_FALSE(big(5459).lucasStrongTest());
    EXPECT_FALSE(big(2047).lucasStrongTest());
}

TEST(BigIntPrimality, ZeroConfidenceDrawsNoBase)
{
    for (long long n : {5LL, 9LL, 15LL, 561LL, 1LL << 33 | 1}) {
        EXPECT_TRUE(big(n).rabinMillerTest(0)) << n;
        EXPECT_TRUE(big(n).fermatLittleTest(-1)) << n;
        EXPECT_TRUE(big(n).solovayStrassenTest(0)) << n;
    }
}

TEST(BigIntPrimality, CarmichaelNumberFailsFermatOnlyThroughTheGcd)
{
    // 561 = 3 * 11 * 17: a^560 = 1 for every base prime to it, so a round
    // fails exactly when the random base shares a factor with 561 (about 43%
    // of the bases). Over 200 rounds both outcomes occur.
    int passed = 0;
    for (int round = 0; round < 200; ++round)
        passed += big(561).fermatLittleTest(1) ? 1 : 0;
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, 200);
}

TEST(BigIntJacobi, KnownSymbols)
{
    struct Case {
        long long a, b;
        int symbol;
    };
    const Case cases[] = {
        {2, 7, 1}, {3, 7, -1}, {0, 7, 0}, {-1, 7, -1}, {-1, 5, 1}, {7, 7, 0}, {14, 7, 0},
        {1001, 9907, -1}, {19, 45, 1}, {8, 21, -1}, {5, 21, 1}, {-7, 5, -1}, {30, 1, 1}, {0, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BigInt::jacobi(big(c.a), big(c.b)), c.symbol) << "(" << c.a << "/" << c.b << ")";
}

TEST(BigIntJacobi, RefusesEvenOrNonPositiveDenominators)
{
    EXPECT_THROW(BigInt::jacobi(big(3), big(8)), std::invalid_argument);
    EXPECT_THROW(BigInt::jacobi(big(3), BigInt()), std::invalid_argument);
    EXPECT_THROW(BigInt::jacobi(big(3), big(-7)), std::invalid_argument);
    EXPECT_THROW(BigInt::jacobi(big(1) << 6399, big(7)), std::domain_error);
}

TEST(BigIntLucas, SequenceValues)
{
    // k = 0: (0, 2 mod n, 1 mod n).
    BigInt::LucasTerms zero = BigInt::lucasSequence(big(1), big(2), BigInt(), big(5));
    EXPECT_EQ(zero.u, BigInt());
    EXPECT_EQ(zero.v, big(2));
    EXPECT_EQ(zero.q, big(1));
    zero = BigInt::lucasSequence(big(1), big(2), BigInt(), big(1));
    EXPECT_EQ(zero.v, BigInt());
    EXPECT_EQ(zero.q, BigInt());

    // P = 1, Q = 2: U = 0, 1, 1, -1, -3, -1, 5, 7, -3, -17, ...
    //               V = 2, 1, -3, -5, 1, 11, 9, -13, -31, -5, ...
    // Results are residues modulo n that may be negative: compare modulo n.
    const long long u[] = {0, 1, 1, -1, -3, -1, 5, 7, -3, -17};
    const long long v[] = {2, 1, -3, -5, 1, 11, 9, -13, -31, -5};
    const BigInt n(1000003);
    for (int k = 1; k < 10; ++k) {
        const BigInt::LucasTerms t = BigInt::lucasSequence(big(1), big(2), big(k), n);
        const auto residue = [&n](const BigInt& x) { BigInt r = x % n; return r < BigInt() ? r + n : r; };
        EXPECT_EQ(residue(t.u), residue(big(u[k]))) << "U_" << k;
        EXPECT_EQ(residue(t.v), residue(big(v[k]))) << "V_" << k;
        EXPECT_EQ(residue(t.q), big(1LL << k)) << "Q^" << k;
        EXPECT_TRUE(t.u > -n && t.u < n);
        EXPECT_TRUE(t.v > -n && t.v < n);
    }

    const BigInt::LucasTerms five = BigInt::lucasSequence(big(1), big(2), big(3), big(5));
    EXPECT_EQ((five.u - big(-1)) % big(5), BigInt());
    EXPECT_EQ(five.v % big(5), BigInt());
    EXPECT_EQ(five.q, big(3));
}

TEST(BigIntPrimeGeneration, ExactBitsOddAndPrime)
{
    EXPECT_EQ(BigInt::genPseudoPrime(2, 5), big(3));
    for (int32_t bits : {3, 5, 16, 31, 32, 33, 64, 100}) {
        BigInt p = BigInt::genPseudoPrime(bits, 10);
        EXPECT_EQ(p.bitCount(), bits);
        EXPECT_EQ(p.words[0] & 1u, 1u);
        EXPECT_NE(mpz_probab_prime_p(testing::toMpz(p).get_mpz_t(), 30), 0) << testing::describe(p);
    }
    EXPECT_THROW(BigInt::genPseudoPrime(1, 5), std::invalid_argument);
    EXPECT_THROW(BigInt::genPseudoPrime(0, 5), std::invalid_argument);
    EXPECT_THROW(BigInt::genPseudoPrime(6401, 5), std::invalid_argument);
}

} // namespace
} // namespace mivat::math::bigint
