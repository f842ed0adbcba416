// Modular arithmetic, random numbers and conversions of BigInt: known
// answers, the exact bit layouts and the refusals of inputs without a result.

#include "math/BigInt.h"

#include "GmpOracle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace mivat::math::bigint {
namespace {

using testing::isNormal;
using testing::matches;
using testing::toMpz;

// Drives BigInt through tables of fixed cases, random draws and boundary operands, and checks both
// the value and, where it matters, the word layout behind it. Small helpers build the operands:
// signed machine integers, single bits, values of a chosen word length, and the most negative
// number. Where an answer is too long to write down, it is computed from an identity such as e * d
// = 1 or by GMP through toMpz and matches. Operands outside an operation's domain must throw the
// stated exception type instead of returning a value.
BigInt big(long long v)
{
    // The minus is applied to a long long first, so v must be greater than LLONG_MIN.
    return v < 0 ? -BigInt(static_cast<unsigned long long>(-v)) : BigInt(static_cast<unsigned long long>(v));
}

BigInt powerOfTwo(uint32_t bit)
{
    BigInt x;
    x.setBit(bit);
    return x;
}

// Bit 6399 is the sign bit of the full 200 words of 32 bits, so this is -2^6399. It has no
// positive counterpart, which is why several operations below refuse it.
BigInt minimum()
{
    return powerOfTwo(6399);
}

// A value of exactly `words` words whose top word is 1.
BigInt ofWords(int words)
{
    // Four words give bit 96, hence 2^96 + 1. At least two words are needed: with one, both terms
    // would land in the same word and make it 2.
    return powerOfTwo(static_cast<uint32_t>(32 * (words - 1))) + big(1);
}

TEST(BigIntBits, BitCount)
{
    struct Case {
        BigInt value;
        int32_t bits;
    };
    // Negative values are two's complement over the full capacity, so their sign bit makes the
    // count 6400 whatever their magnitude. The largest positive count is 6399.
    const std::vector<Case> cases = {
        {BigInt(), 0}, {big(1), 1}, {big(255), 8}, {BigInt(0x100000000ULL), 33},
        {powerOfTwo(6398), 6399}, {big(-1), 6400}, {big(-5) , 6400}, {minimum(), 6400},
    };
    for (Case c : cases)
        EXPECT_EQ(c.value.bitCount(), c.bits) << testing::describe(c.value);
}

// Bit 40 is bit 8 of word 1, hence 256. Clearing it must also drop the now empty top word, and
// zero keeps a length of 1.
TEST(BigIntBits, SetAndUnsetBit)
{
    BigInt x;
    x.setBit(40);
    EXPECT_EQ(x.length, 2);
    EXPECT_EQ(x.words[1], 256u);
    x.unsetBit(40);
    EXPECT_EQ(x.length, 1);
    EXPECT_EQ(x, BigInt());

    BigInt y(5);
    y.unsetBit(1000); // above the length: nothing changes
    EXPECT_EQ(y, big(5));
    // The largest index would be -1 if it were handled as a signed int.
    y.unsetBit(0xFFFFFFFFu);
    EXPECT_EQ(y, big(5));
    // 6399 / 32 = 199, so the value grows from one word to all 200; the next index has no word to
    // go to.
    y.setBit(6399);
    EXPECT_EQ(y.length, 200);
    EXPECT_THROW(y.setBit(6400), std::out_of_range);
}

TEST(BigIntBits, MachineIntegerViews)
{
    EXPECT_EQ(big(-1).intValue(), -1);
    EXPECT_EQ(big(-1).longValue(), -1);
    EXPECT_EQ(BigInt(0x100000005ULL).longValue(), 0x100000005LL);
    EXPECT_EQ(BigInt(0x100000005ULL).intValue(), 5);
    EXPECT_EQ(BigInt::abs(-42LL), 42LL);
    EXPECT_EQ(BigInt::abs(7LL), 7LL);
    // Neither INT64_MIN nor the BigInt minimum has a positive counterpart, so negation wraps back
    // to the same value.
    EXPECT_EQ(BigInt::abs(INT64_MIN), INT64_MIN);
    EXPECT_EQ(big(-9).abs(), big(9));
    EXPECT_EQ(minimum().abs(), minimum());
}

TEST(BigIntBytes, WithoutLeadingZeros)
{
    struct Case {
        BigInt value;
        std::vector<uint8_t> bytes;
    };
    // Bytes come out most significant first. Only leading zeros go: 2^24 + 2 keeps its two inner
    // zero bytes, and zero itself yields no bytes at all.
    const std::vector<Case> cases = {
        {BigInt((1ULL << 24) + 2), {0x01, 0x00, 0x00, 0x02}},
        {BigInt(1ULL << 16), {0x01, 0x00, 0x00}},
        {BigInt(1ULL << 32), {0x01, 0x00, 0x00, 0x00, 0x00}},
        {big(0x7F), {0x7F}},
        {BigInt(), {}},
    };
    for (Case c : cases) {
        std::vector<uint8_t> out(16, 0xEE);
        const int32_t n = c.value.getBytesRemovedZero(out.data(), 0);
        // This has to be an ASSERT, since a wrong count would send the iterator and index below
        // outside the 16-byte buffer.
        ASSERT_EQ(n, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), c.bytes);
        EXPECT_EQ(out[n], 0xEE) << "wrote past the counted bytes";
    }
}

// The second argument clears that many bytes before the value is written at the front. It neither
// pads the number nor changes the returned count, and bytes 6 and 7 stay untouched.
TEST(BigIntBytes, ClearCountOnlyClears)
{
    std::vector<uint8_t> out(8, 0xEE);
    EXPECT_EQ(big(0x0102).getBytesRemovedZero(out.data(), 6), 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x02, 0, 0, 0, 0, 0xEE, 0xEE}));
}

TEST(BigIntBytes, NegativeValueGivesAll800Bytes)
{
    std::vector<uint8_t> out(800);
    BigInt x = big(-2);
    EXPECT_EQ(x.getBytesRemovedZero(out.data(), 0), 800);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[799], 0xFE);
}

// 2^32 occupies two words, so eight bytes are written and the three leading zero bytes of the top
// word remain.
TEST(BigIntBytes, GetBytesWritesWholeWords)
{
    std::vector<uint8_t> out(8, 0xEE);
    BigInt(1ULL << 32).getBytes(out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(BigIntRandom, ExactBitLength)
{
    for (int round = 0; round < 20; ++round) {
        BigInt x;
        x.genRandomBits(1);
        EXPECT_EQ(x, big(1));
        x.genRandomBits(0);
        EXPECT_EQ(x, BigInt());
        x.genRandomBits(32);
        EXPECT_EQ(x.length, 1);
        EXPECT_NE(x.words[0] & 0x80000000u, 0u);
        x.genRandomBits(33);
        EXPECT_EQ(x.length, 2);
        // With 33 bits the upper word holds nothing but the forced top bit.
        EXPECT_EQ(x.words[1], 1u);
        // x still holds a 33-bit value when 2 bits are drawn, so its old upper word must not
        // survive. A draw of 6400 bits sets the sign bit and is a negative number.
        for (int32_t bits : {2, 31, 64, 65, 1000, 6399, 6400}) {
            x.genRandomBits(bits);
            EXPECT_TRUE(isNormal(x));
            EXPECT_EQ(x.bitCount(), bits);
        }
    }
}

TEST(BigIntRandom, LowerBitsVary)
{
    // Every bit below the forced top bit takes both values over many draws;
    // a word left constant or copied from its neighbour would not.
    uint32_t seenOne[3] = {};
    uint32_t seenZero[3] = {};
    for (int round = 0; round < 200; ++round) {
        BigInt x;
        x.genRandomBits(96);
        for (int w = 0; w < 3; ++w) {
            seenOne[w] |= x.words[w];
            seenZero[w] |= ~x.words[w];
        }
        // Independent words match by chance only once in 2^32 draws.
        EXPECT_NE(x.words[0], x.words[1]);
    }
    for (int w = 0; w < 3; ++w) {
        EXPECT_EQ(seenOne[w], 0xFFFFFFFFu) << "word " << w;
        // Bit 95 is forced to one in every draw, so it is the one bit never seen as zero.
        EXPECT_EQ(seenZero[w], w == 2 ? 0x7FFFFFFFu : 0xFFFFFFFFu) << "word " << w;
    }
}

TEST(BigIntRandom, BitCountsOutsideTheCapacityAreRefused)
{
    BigInt x;
    EXPECT_THROW(x.genRandomBits(-1), std::invalid_argument);
    EXPECT_THROW(x.genRandomBits(6401), std::invalid_argument);
    EXPECT_THROW(big(3).genCoPrime(6401), std::invalid_argument);
}

TEST(BigIntCoPrime, DrawsCoprimeValuesOfExactLength)
{
    const BigInt value = big(2 * 3 * 5 * 7 * 11 * 13);
    // One bit leaves 1 as the sole candidate; five bits leave only 17, 19, 23, 29 and 31 coprime
    // to 30030.
    for (int32_t bits : {1, 5, 13, 14, 40, 512}) {
        BigInt c = value.genCoPrime(bits);
        EXPECT_EQ(c.bitCount(), bits);
        EXPECT_EQ(c.gcd(value), big(1));
    }
    EXPECT_EQ(BigInt().genCoPrime(1), big(1));
    // The only 0-bit value is 0, and gcd(0, v) is the magnitude of v, so a draw of 0 bits succeeds
    // just for 1 and -1.
    EXPECT_EQ(big(1).genCoPrime(0), BigInt());
    EXPECT_EQ(big(-1).genCoPrime(0), BigInt());
}

TEST(BigIntCoPrime, RefusesWhenNoCandidateExists)
{
    // Zero: only 1 is coprime to it. 6 against 2-bit values {2, 3}, 210
    // against 3-bit values {4 .. 7}, and 5 against the only 0-bit value 0.
    EXPECT_THROW(BigInt().genCoPrime(2), std::domain_error);
    EXPECT_THROW(BigInt().genCoPrime(512), std::domain_error);
    EXPECT_THROW(big(6).genCoPrime(2), std::domain_error);
    EXPECT_THROW(big(210).genCoPrime(3), std::domain_error);
    EXPECT_THROW(big(-210).genCoPrime(3), std::domain_error);
    EXPECT_THROW(big(5).genCoPrime(0), std::domain_error);
    // Odd 64-bit values are coprime to 2^6399, so candidates do exist; the operand itself is
    // refused, as in gcd.
    EXPECT_THROW(minimum().genCoPrime(64), std::domain_error);
}

TEST(BigIntCoPrime, ThirteenBitsCanBeBlockedFourteenCannot)
{
    // Divisible by every prime from 4096 to 8191 and by every prime up to
    // 90, so every 13-bit value shares a factor with it (~5950 bits).
    mpz_class blocker = 1;
    for (unsigned long p = 2; p < 8192; ++p) {
        // A composite below 8192 has a prime factor of at most 90, because 91 * 91 = 8281. The
        // small primes therefore block the composites and the large ones block the primes
        // themselves.
        if ((p <= 90 || p >= 4096) && mpz_probab_prime_p(mpz_class(p).get_mpz_t(), 30))
            blocker *= p;
    }
    const BigInt value = testing::fromMpz(blocker);
    EXPECT_THROW(value.genCoPrime(13), std::domain_error);
    // Fourteen bits leave candidates such as 97 * 97 = 9409, whose only prime factor is not in the
    // blocker.
    const BigInt c = value.genCoPrime(14);
    EXPECT_EQ(c.gcd(value), big(1));
}

TEST(BigIntGcd, MagnitudesAndZero)
{
    struct Case {
        long long a, b, gcd;
    };
    // The result is never negative, gcd(0, a) is the magnitude of a, and gcd(0, 0) is 0.
    const Case cases[] = {
        {12, 18, 6}, {-12, 18, 6}, {12, -18, 6}, {0, 5, 5}, {5, 0, 5}, {0, 0, 0},
        {17, 5, 1}, {1LL << 40, 1LL << 20, 1LL << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(big(c.a).gcd(big(c.b)), big(c.gcd)) << c.a << ", " << c.b;
    EXPECT_THROW(minimum().gcd(big(6)), std::domain_error);
    EXPECT_THROW(big(6).gcd(minimum()), std::domain_error);
}

TEST(BigIntModInverse, KnownInverses)
{
    EXPECT_EQ(big(3).modInverse(big(7)), big(5));
    EXPECT_EQ(big(8).modInverse(big(7)), big(1));
    EXPECT_EQ(big(1).modInverse(big(7)), big(1));
    // Modulo 1 every residue is 0, so 0 counts as its own inverse there, although 0 is refused for
    // modulus 7.
    EXPECT_EQ(big(1).modInverse(big(1)), BigInt());
    EXPECT_EQ(BigInt().modInverse(big(1)), BigInt());

    // e * d = 1 mod phi for an RSA-style phi = (p - 1)(q - 1).
    const BigInt phi = (big(1000003) - big(1)) * (big(999983) - big(1));
    const BigInt e(65537);
    const BigInt d = e.modInverse(phi);
    EXPECT_TRUE(d < phi);
    EXPECT_EQ((e * d) % phi, big(1));
}

TEST(BigIntModInverse, RefusesValuesThatShareAFactor)
{
    EXPECT_THROW(big(6).modInverse(big(9)), std::domain_error);
    EXPECT_THROW(BigInt().modInverse(big(7)), std::domain_error);
    EXPECT_THROW(big(65537).modInverse(big(65537) * big(4)), std::domain_error);
    EXPECT_THROW(big(1).modInverse(BigInt()), std::domain_error);
}

TEST(BigIntModPow, KnownPowers)
{
    struct Case {
        long long base, exponent, modulus, expected;
    };
    // The result takes the sign of the power, as a truncated remainder does: (-2)^3 = -8 gives -3
    // for modulus 5 and -5 alike. Exponent 0 yields 1 even for modulus 1. In the last case 2^32 is
    // -1 modulo 2^32 + 1, so 2^64 is 1.
    const Case cases[] = {
        {4, 13, 497, 445}, {2, 0, 7, 1}, {-2, 3, 5, -3}, {-2, 2, 5, 4}, {-2, 3, -5, -3},
        {0, 0, 7, 1}, {9, 0, 1, 1}, {9, 5, 1, 0}, {0, 5, 7, 0}, {7, 1, 7, 0}, {-7, 1, 7, 0},
        {3, 4, 0x100000000LL, 81}, {2, 64, 0x100000001LL, 1},
    };
    for (const Case& c : cases) {
        const BigInt r = big(c.base).modPow(big(c.exponent), big(c.modulus));
        EXPECT_TRUE(isNormal(r));
        EXPECT_EQ(r, big(c.expected)) << c.base << "^" << c.exponent << " mod " << c.modulus;
    }
}

// A Barrett constant for k words starts from 2^(64k). For 99 words that is bit 6336, which fits;
// for 100 words it would be bit 6400, one past the capacity.
TEST(BigIntModPow, ModulusLimits)
{
    const BigInt base(12345);
    EXPECT_THROW(base.modPow(big(3), BigInt()), std::domain_error);
    EXPECT_THROW(base.modPow(big(3), ofWords(100)), std::domain_error);
    EXPECT_THROW(base.modPow(big(3), -ofWords(100)), std::domain_error);
    EXPECT_THROW(base.modPow(big(3), minimum()), std::domain_error);
    EXPECT_THROW(minimum().modPow(big(3), big(7)), std::domain_error);
    const BigInt largest = ofWords(99);
    // The cube is about 1.9 * 10^12, far below the modulus, so it is expected back unreduced.
    EXPECT_TRUE(matches(base.modPow(big(3), largest), toMpz(base) * toMpz(base) * toMpz(base)));
}

TEST(BigIntBarrett, ReducesLikeRemainder)
{
    const std::vector<BigInt> moduli = {big(1), big(7), big(0xFFFFFFFFLL), BigInt(0x1FFFFFFFFULL),
                                        ofWords(5) * big(0x7FFFFFFF), ofWords(99)};
    for (BigInt n : moduli) {
        const int32_t k = n.length;
        BigInt power;
        power.setBit(static_cast<uint32_t>(64 * k));
        // mu is floor(b^(2k) / n) with b = 2^32 and k the word count of n. It is valid for this n
        // only.
        const BigInt mu = power / n;
        // These sit on the edges of the accepted range: zero, both sides of n, the largest product
        // of two residues, and b^(2k) - 1, the largest x allowed.
        const std::vector<BigInt> xs = {BigInt(), n - big(1), n, n * n - big(1), power - big(1)};
        for (const BigInt& x : xs)
            EXPECT_EQ(BigInt::barrettReduction(x, n, mu), x % n) << testing::describe(n);
    }
}

TEST(BigIntBarrett, ForeignConstantFollowsTheStepsWithoutEndlessSubtraction)
{
    // With a constant that does not belong to n the quotient estimate q3 is
    // far off and r = (x - q3 n) mod b^(k+1) may be many times n; the final
    // subtractions must still end, with r mod n.
    const BigInt n = ofWords(4);
    const BigInt x = n * n - big(12345);
    const int k = 4;
    // The true constant is just under 2^160. These lie far below and far above it, so q3 comes out
    // too small or too large. As r can reach 2^160 while n is about 2^96, subtracting n one at a
    // time could take some 2^64 steps.
    for (const BigInt& mu : {BigInt(), big(1), ofWords(5), ofWords(6) * big(0xFFFF)}) {
        const mpz_class q3 = ((toMpz(x) >> (32 * (k - 1))) * toMpz(mu)) >> (32 * (k + 1));
        mpz_class r;
        // An oversized mu makes x - q3 n negative. The floor remainder still brings it into 0 ..
        // 2^160 - 1, like word arithmetic that wraps.
        mpz_fdiv_r_2exp(r.get_mpz_t(), mpz_class(toMpz(x) - q3 * toMpz(n)).get_mpz_t(), 32 * (k + 1));
        EXPECT_TRUE(matches(BigInt::barrettReduction(x, n, mu), r % toMpz(n))) << testing::describe(mu);
    }
}

TEST(BigIntBarrett, RefusesInputsOutsideItsRange)
{
    const BigInt n(1000003);
    // n is one word, so k = 1 and x must stay below 2^64; that makes powerOfTwo(64) below the
    // first x refused.
    const BigInt mu = (powerOfTwo(64)) / n;
    EXPECT_THROW(BigInt::barrettReduction(big(5), BigInt(), mu), std::invalid_argument);
    EXPECT_THROW(BigInt::barrettReduction(big(5), big(-7), mu), std::invalid_argument);
    EXPECT_THROW(BigInt::barrettReduction(big(-5), n, mu), std::invalid_argument);
    EXPECT_THROW(BigInt::barrettReduction(powerOfTwo(64), n, mu), std::invalid_argument);
    EXPECT_THROW(BigInt::barrettReduction(big(5), n, powerOfTwo(96)), std::invalid_argument);
    EXPECT_THROW(BigInt::barrettReduction(big(5), ofWords(100), mu), std::domain_error);
}

TEST(BigIntSqrt, FloorOfTheRoot)
{
    struct Case {
        BigInt value;
        BigInt root;
    };
    // The cases surround exact squares, where a root is easily off by one: 2^64 gives 2^32, but
    // 2^64 - 1 must give 2^32 - 1.
    const std::vector<Case> cases = {
        {BigInt(), BigInt()}, {big(1), big(1)}, {big(15), big(3)}, {big(16), big(4)},
        {big(17), big(4)}, {powerOfTwo(64), powerOfTwo(32)}, {powerOfTwo(64) - big(1), BigInt(0xFFFFFFFFULL)},
        {powerOfTwo(6396), powerOfTwo(3198)},
    };
    for (Case c : cases) {
        const BigInt r = c.value.sqrt();
        EXPECT_TRUE(isNormal(r));
        EXPECT_EQ(r, c.root) << testing::describe(c.value);
    }
    BigInt negative = big(-4);
    // This value is still positive, so the accepted range ends before the largest positive number
    // does; 2^6396 above is inside it.
    BigInt tooLarge = powerOfTwo(6398);
    EXPECT_THROW(negative.sqrt(), std::domain_error);
    EXPECT_THROW(tooLarge.sqrt(), std::domain_error);
}

} // namespace
} // namespace mivat::math::bigint
