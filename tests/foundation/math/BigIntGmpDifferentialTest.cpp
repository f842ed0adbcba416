// BigInt against GMP: random and adversarial operands of 1 to 200 words,
// both signs, divisors whose top words sit at the edges of Knuth's
// normalisation, and every operator, compared modulo 2^6400 with truncating
// division. The generator has a fixed seed, so a failure reproduces.

#include "math/BigInt.h"

#include "GmpOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace mivat::math::bigint {
namespace {

using testing::describe;
using testing::fromMpz;
using testing::isNegative;
using testing::isNormal;
using testing::matches;
using testing::scaled;
using testing::toMpz;

const mpz_class& wrap() // 2^6400
{
    static const mpz_class value = mpz_class(1) << testing::kBits;
    return value;
}

bool isMinimum(const BigInt& x) // -2^6399
{
    return isNegative(x) && -x == x;
}

// Words that sit on the edges of carries, borrows and quotient estimates.
constexpr std::array<uint32_t, 8> kEdgeWords = {
    0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu,
};

class OperandGenerator {
public:
    explicit OperandGenerator(uint64_t seed)
        : rng_(seed)
    {
    }

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    uint32_t word() { return static_cast<uint32_t>(rng_()); }
    bool chance(int oneIn) { return uniform(1, oneIn) == 1; }

    // Half of the lengths are short, so that carries between few words and
    // mixed lengths are as common as full-width operands.
    int length(int maxWords)
    {
        if (chance(8))
            return maxWords;
        return chance(2) ? uniform(1, std::min(4, maxWords)) : uniform(1, maxWords);
    }

    // Words of a value of exactly `words` words (top word non-zero).
    std::vector<uint32_t> wordsOf(int words)
    {
        std::vector<uint32_t> w(static_cast<size_t>(words));
        const int kind = uniform(0, 5);
        for (int i = 0; i < words; ++i) {
            switch (kind) {
            case 0:
            case 1:
                w[i] = word();
                break;
            case 2: // edge words only
                w[i] = kEdgeWords[uniform(0, kEdgeWords.size() - 1)];
                break;
            case 3: // long runs of all-ones and zeros
                w[i] = (i / uniform(1, 8)) % 2 ? 0xFFFFFFFFu : 0u;
                break;
            case 4: // sparse
                w[i] = chance(6) ? word() : 0u;
                break;
            default: // mixed
                w[i] = chance(2) ? word() : kEdgeWords[uniform(0, kEdgeWords.size() - 1)];
                break;
            }
        }
        if (w.back() == 0)
            w.back() = chance(2) ? 1u : word() | 1u;
        return w;
    }

    BigInt nonNegative(int maxWords)
    {
        if (chance(10))
            return BigInt(static_cast<unsigned long long>(uniform(0, 20)));
        if (chance(10)) {
            // 2^b - 1, 2^b or 2^b + 1
            mpz_class v = mpz_class(1) << uniform(0, 32 * maxWords - 2);
            v += uniform(-1, 1);
            return fromMpz(v);
        }
        std::vector<uint32_t> w = wordsOf(length(maxWords));
        BigInt x(w.data(), static_cast<int32_t>(w.size()), true);
        return isNegative(x) ? -x : x; // a full 200-word string may read negative
    }

    // Any value of up to maxWords words, either sign, never -2^6399.
    BigInt value(int maxWords)
    {
        for (;;) {
            BigInt x = nonNegative(maxWords);
            if (chance(3))
                x = -x;
            if (!isMinimum(x))
                return x;
        }
    }

    // A non-zero divisor; top words 0x80000000 and 0xFFFFFFFF are the two
    // ends of the normalising shift of long division.
    BigInt divisor(int maxWords)
    {
        for (;;) {
            BigInt d;
            if (chance(2)) {
                std::vector<uint32_t> w = wordsOf(length(maxWords));
                static constexpr uint32_t kTops[] = {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 1u, 0x80000001u};
                w.back() = kTops[uniform(0, 4)];
                d = BigInt(w.data(), static_cast<int32_t>(w.size()), true);
            } else {
                d = nonNegative(maxWords);
            }
            if (chance(3))
                d = -d;
            if (d != BigInt() && !isMinimum(d))
                return d;
        }
    }

    std::mt19937_64& engine() { return rng_; }

private:
    std::mt19937_64 rng_;
};

mpz_class tdivQ(const mpz_class& a, const mpz_class& b)
{
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
}

mpz_class tdivR(const mpz_class& a, const mpz_class& b)
{
    mpz_class r;
    mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return r;
}

TEST(BigIntDifferential, RingOperatorsAndComparisons)
{
    OperandGenerator gen(0x5EED0001);
    for (int iteration = 0; iteration < scaled(20000); ++iteration) {
        // The ring operators wrap, so even -2^6399 is a fair operand here.
        BigInt a = gen.chance(50) ? BigInt(1) << 6399 : gen.value(200);
        const BigInt b = gen.value(200);
        const mpz_class x = toMpz(a);
        const mpz_class y = toMpz(b);
        SCOPED_TRACE("a = " + describe(a) + "\nb = " + describe(b));

        ASSERT_TRUE(matches(a + b, x + y));
        ASSERT_TRUE(matches(a - b, x - y));
        ASSERT_TRUE(matches(a * b, x * y));
        ASSERT_TRUE(matches(a * a, x * x));
        ASSERT_TRUE(matches(-a, -x));
        ASSERT_TRUE(matches(~a, -x - 1));
        ASSERT_TRUE(matches(a & b, x & y));
        ASSERT_TRUE(matches(a | b, x | y));
        ASSERT_TRUE(matches(a ^ b, x ^ y));

        const int order = cmp(x, y);
        ASSERT_EQ(a < b, order < 0);
        ASSERT_EQ(a > b, order > 0);
        ASSERT_EQ(a <= b, order <= 0);
        ASSERT_EQ(a >= b, order >= 0);
        ASSERT_EQ(a == b, order == 0);
        ASSERT_EQ(a != b, order != 0);

        BigInt c = a;
        ASSERT_TRUE(matches(++c, x + 1));
        ASSERT_TRUE(matches(c, x + 1));
        c = a;
        ASSERT_TRUE(matches(--c, x - 1));
        c = a;
        ASSERT_TRUE(matches(c -= b, x - y));
        ASSERT_TRUE(matches(c, x - y));
    }
}

TEST(BigIntDifferential, DivisionAndRemainder)
{
    OperandGenerator gen(0x5EED0002);
    for (int iteration = 0; iteration < scaled(30000); ++iteration) {
        const BigInt b = gen.divisor(200);
        BigInt a = gen.value(200);
        if (gen.chance(3)) {
            // A dividend just around a multiple of the divisor, where a
            // quotient digit estimate is most likely to be off.
            const mpz_class q = toMpz(gen.value(std::max(1, 200 - b.length)));
            const mpz_class candidate = q * toMpz(b) + gen.uniform(-2, 2);
            if (abs(candidate) < (wrap() >> 1))
                a = fromMpz(candidate);
        }
        const mpz_class x = toMpz(a);
        const mpz_class y = toMpz(b);
        SCOPED_TRACE("a = " + describe(a) + "\nb = " + describe(b));

        ASSERT_TRUE(matches(a / b, tdivQ(x, y)));
        ASSERT_TRUE(matches(a % b, tdivR(x, y)));

        // The static routines divide the unsigned word strings.
        const BigInt ua = a.abs();
        const BigInt ub = b.abs();
        BigInt q;
        BigInt r;
        if (ub.length == 1) {
            BigInt::singleByteDivide(ua, ub, q, r);
        } else {
            BigInt::multiByteDivide(ua, ub, q, r);
        }
        ASSERT_TRUE(matches(q, tdivQ(toMpz(ua), toMpz(ub))));
        ASSERT_TRUE(matches(r, tdivR(toMpz(ua), toMpz(ub))));
    }
}

TEST(BigIntDifferential, Shifts)
{
    OperandGenerator gen(0x5EED0003);
    const int fixedCounts[] = {0, 1, 31, 32, 33, 63, 64, 6368, 6399, 6400, 7000, -1, -64};
    for (int iteration = 0; iteration < scaled(20000); ++iteration) {
        const BigInt a = gen.chance(50) ? BigInt(1) << 6399 : gen.value(200);
        const int bits = gen.chance(3) ? fixedCounts[gen.uniform(0, 12)] : gen.uniform(0, 6500);
        const mpz_class x = toMpz(a);
        SCOPED_TRACE("a = " + describe(a) + "\nbits = " + std::to_string(bits));

        mpz_class left = x;
        mpz_class right = x;
        if (bits > 0) {
            left = x << bits;
            mpz_fdiv_q_2exp(right.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(bits));
        }
        ASSERT_TRUE(matches(a << bits, left));
        ASSERT_TRUE(matches(a >> bits, right));
    }
}

TEST(BigIntDifferential, BytesWordsAndBitCount)
{
    OperandGenerator gen(0x5EED0004);
    for (int iteration = 0; iteration < scaled(10000); ++iteration) {
        // Byte strings, leading zeros and over-long input included.
        std::vector<uint8_t> bytes(static_cast<size_t>(gen.chance(10) ? gen.uniform(790, 820) : gen.uniform(0, 100)));
        for (uint8_t& byte : bytes)
            byte = gen.chance(4) ? 0 : static_cast<uint8_t>(gen.word());
        mpz_class fromBytes;
        if (!bytes.empty())
            mpz_import(fromBytes.get_mpz_t(), bytes.size(), 1, 1, 1, 0, bytes.data());
        ASSERT_TRUE(matches(BigInt(bytes.data(), static_cast<int32_t>(bytes.size())), fromBytes));

        BigInt a = gen.chance(4) ? gen.value(200) : gen.nonNegative(200);
        const mpz_class x = toMpz(a);
        SCOPED_TRACE("a = " + describe(a));

        // Export: without leading zeros, or all 800 two's-complement bytes.
        const mpz_class unsignedValue = x < 0 ? x + wrap() : x;
        std::vector<uint8_t> expected(800);
        size_t count = 0;
        mpz_export(expected.data(), &count, 1, 1, 1, 0, unsignedValue.get_mpz_t());
        expected.resize(count);
        std::vector<uint8_t> out(801, 0xEE);
        BigInt copy = a;
        const int32_t written = copy.getBytesRemovedZero(out.data(), 0);
        ASSERT_EQ(written, static_cast<int32_t>(count));
        ASSERT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + written), expected);
        ASSERT_EQ(out[static_cast<size_t>(written)], 0xEE);

        std::vector<uint8_t> whole(4 * static_cast<size_t>(a.length));
        a.getBytes(whole.data());
        ASSERT_TRUE(matches(BigInt(whole.data(), static_cast<int32_t>(whole.size())), x));

        copy = a;
        const int32_t expectedBits = x < 0 ? testing::kBits : static_cast<int32_t>(x == 0 ? 0 : mpz_sizeinbase(x.get_mpz_t(), 2));
        ASSERT_EQ(copy.bitCount(), expectedBits);

        std::vector<uint32_t> mostFirst(a.words, a.words + a.length);
        std::reverse(mostFirst.begin(), mostFirst.end());
        ASSERT_EQ(BigInt(mostFirst.data(), a.length), a);
        ASSERT_EQ(BigInt(a.words, a.length, true), a);
        // On LP64 an unsigned long holds the low 64 bits whole.
        const uint64_t low64 = mpz_class(unsignedValue & mpz_class("0xFFFFFFFFFFFFFFFF")).get_ui();
        ASSERT_EQ(static_cast<uint64_t>(a.longValue()), low64);
        ASSERT_EQ(static_cast<uint32_t>(a.intValue()), static_cast<uint32_t>(low64));
    }
}

// A positive modulus of exactly `words` words for modPow and Barrett reduction.
BigInt modulusOf(OperandGenerator& gen, int words)
{
    std::vector<uint32_t> w = gen.wordsOf(words);
    static constexpr uint32_t kTops[] = {0x80000000u, 0xFFFFFFFFu, 1u, 0x7FFFFFFFu};
    if (gen.chance(2))
        w.back() = kTops[gen.uniform(0, 3)];
    if (gen.chance(2))
        w.front() |= 1u; // odd, as every RSA or prime-test modulus is
    return BigInt(w.data(), words, true);
}

int modulusWords(OperandGenerator& gen)
{
    return gen.chance(2) ? gen.uniform(1, 8) : gen.uniform(1, 99);
}

TEST(BigIntDifferential, ModPow)
{
    OperandGenerator gen(0x5EED0005);
    for (int iteration = 0; iteration < scaled(1500); ++iteration) {
        const int k = modulusWords(gen);
        BigInt n = modulusOf(gen, k);
        if (gen.chance(4))
            n = -n;

        BigInt base;
        switch (gen.uniform(0, 5)) {
        case 0: base = n.abs() - BigInt(1); break;
        case 1: base = BigInt(static_cast<unsigned long long>(gen.uniform(0, 3))); break;
        case 2: base = -BigInt(static_cast<unsigned long long>(gen.uniform(1, 3))); break;
        default: base = gen.value(200); break;
        }

        // Full-size exponents mostly; now and then a tiny one, or a negative
        // one, whose 6400-bit two's complement is the exponent used.
        BigInt exponent;
        if (gen.chance(10))
            exponent = BigInt(static_cast<unsigned long long>(gen.uniform(0, 3)));
        else if (gen.chance(15) && k <= 8)
            exponent = -gen.nonNegative(k) - BigInt(1);
        else
            exponent = gen.nonNegative(k);

        const mpz_class m = abs(toMpz(n));
        const mpz_class x = toMpz(base);
        mpz_class e = toMpz(exponent);
        if (e < 0)
            e += wrap();
        mpz_class expected;
        if (e == 0) {
            expected = 1;
        } else {
            mpz_class magnitude = abs(x);
            mpz_powm(expected.get_mpz_t(), magnitude.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
            if (x < 0 && mpz_odd_p(e.get_mpz_t()))
                expected = -expected;
        }
        SCOPED_TRACE("base = " + describe(base) + "\nexponent = " + describe(exponent) + "\nn = " + describe(n));
        ASSERT_TRUE(matches(base.modPow(exponent, n), expected));
    }
}

// Operands at the edges of the Montgomery and Barrett products: moduli whose
// words are all ones or 1 followed by zeros (every carry runs the full
// length), each parity, bases n - 1, 1 and 2, exponents of every window
// shape: all ones, a single top bit, alternating bits and runs of zeros
// longer than a window.
TEST(BigIntDifferential, ModPowEdgeOperands)
{
    for (const int k : {1, 2, 3, 16, 17, 32, 33, 63, 98, 99}) {
        std::vector<uint32_t> allOnes(static_cast<size_t>(k), 0xFFFFFFFFu);
        std::vector<uint32_t> topAndOne(static_cast<size_t>(k), 0u);
        topAndOne.back() |= 0x80000000u;
        topAndOne.front() |= 1u;
        std::vector<uint32_t> evenTop(allOnes);
        evenTop.front() = 0xFFFFFFFEu;
        for (const auto* words : {&allOnes, &topAndOne, &evenTop}) {
            const BigInt n(words->data(), k, true);
            std::vector<uint32_t> sparse(static_cast<size_t>(k - 1), 0u);
            sparse.push_back(0x80000001u);
            std::vector<uint32_t> alternating(static_cast<size_t>(k), 0xAAAAAAAAu);
            const BigInt exponents[] = {BigInt(words->data(), k, true), BigInt(sparse.data(), k, true),
                                        BigInt(alternating.data(), k, true), BigInt(1) << (32 * k - 1),
                                        BigInt(65537)};
            for (const BigInt& base : {n - BigInt(1), BigInt(1), BigInt(2)}) {
                for (const BigInt& e : exponents) {
                    mpz_class expected;
                    mpz_powm(expected.get_mpz_t(), toMpz(base).get_mpz_t(), toMpz(e).get_mpz_t(),
                             toMpz(n).get_mpz_t());
                    SCOPED_TRACE("base = " + describe(base) + "\nexponent = " + describe(e) + "\nn = "
                                 + describe(n));
                    ASSERT_TRUE(matches(base.modPow(e, n), expected));
                }
            }
        }
    }
}

TEST(BigIntDifferential, BarrettReduction)
{
    OperandGenerator gen(0x5EED0006);
    for (int iteration = 0; iteration < scaled(10000); ++iteration) {
        const int k = modulusWords(gen);
        const BigInt n = modulusOf(gen, k);
        BigInt power;
        power.setBit(static_cast<uint32_t>(64 * k));
        const BigInt mu = power / n;

        BigInt x;
        switch (gen.uniform(0, 3)) {
        case 0: x = n * n - BigInt(1); break;
        case 1: x = power - BigInt(1); break;
        default: x = gen.nonNegative(2 * k); break;
        }
        mpz_class expected;
        mpz_fdiv_r(expected.get_mpz_t(), toMpz(x).get_mpz_t(), toMpz(n).get_mpz_t());
        SCOPED_TRACE("x = " + describe(x) + "\nn = " + describe(n));
        ASSERT_TRUE(matches(BigInt::barrettReduction(x, n, mu), expected));
    }
}

TEST(BigIntDifferential, GcdAndModInverse)
{
    OperandGenerator gen(0x5EED0007);
    for (int iteration = 0; iteration < scaled(3000); ++iteration) {
        BigInt a = gen.value(200);
        BigInt b = gen.value(200);
        if (gen.chance(2)) {
            // A common factor that is not 1.
            const BigInt g = gen.nonNegative(60);
            const mpz_class ga = toMpz(g) * toMpz(gen.value(100));
            const mpz_class gb = toMpz(g) * toMpz(gen.value(100));
            if (abs(ga) < (wrap() >> 1) && abs(gb) < (wrap() >> 1)) {
                a = fromMpz(ga);
                b = fromMpz(gb);
            }
        }
        mpz_class g;
        mpz_gcd(g.get_mpz_t(), toMpz(a).get_mpz_t(), toMpz(b).get_mpz_t());
        SCOPED_TRACE("a = " + describe(a) + "\nb = " + describe(b));
        ASSERT_TRUE(matches(a.gcd(b), g));
    }

    for (int iteration = 0; iteration < scaled(1000); ++iteration) {
        const BigInt m = gen.nonNegative(gen.chance(2) ? 8 : 150) + BigInt(2);
        const BigInt a = gen.chance(3) ? gen.nonNegative(200) : gen.nonNegative(m.length) % m;
        mpz_class inverse;
        const bool exists = mpz_invert(inverse.get_mpz_t(), toMpz(a).get_mpz_t(), toMpz(m).get_mpz_t()) != 0;
        SCOPED_TRACE("a = " + describe(a) + "\nm = " + describe(m));
        if (exists) {
            ASSERT_TRUE(matches(a.modInverse(m), inverse));
        } else {
            ASSERT_THROW(a.modInverse(m), std::domain_error);
        }
    }
}

TEST(BigIntDifferential, SquareRoot)
{
    OperandGenerator gen(0x5EED0008);
    for (int iteration = 0; iteration < scaled(600); ++iteration) {
        BigInt a = gen.nonNegative(200);
        if (a.length == 200)
            a.words[199] &= 0x3FFFFFFFu; // below 2^6398
        a = BigInt(a.words, 200, true);
        const mpz_class root = sqrt(toMpz(a));
        SCOPED_TRACE("a = " + describe(a));
        ASSERT_TRUE(matches(a.sqrt(), root));
    }
}

TEST(BigIntDifferential, JacobiSymbol)
{
    OperandGenerator gen(0x5EED0009);
    for (int iteration = 0; iteration < scaled(3000); ++iteration) {
        const BigInt a = gen.value(gen.chance(2) ? 4 : 100);
        BigInt b = gen.nonNegative(gen.chance(2) ? 4 : 100);
        b.words[0] |= 1u;
        if (gen.chance(4)) // a sharing a factor with b
            b = BigInt(static_cast<unsigned long long>(2 * gen.uniform(1, 50) + 1)) * (a.abs() % BigInt(1000) * BigInt(2) + BigInt(1));
        SCOPED_TRACE("a = " + describe(a) + "\nb = " + describe(b));
        ASSERT_EQ(BigInt::jacobi(a, b), mpz_jacobi(toMpz(a).get_mpz_t(), toMpz(b).get_mpz_t()));
    }
}

// The composites below 200,000 that pass the strong Lucas test with
// Selfridge's parameters (strong Lucas pseudoprimes).
const std::set<long> kStrongLucasPseudoprimes = {
    5459, 5777, 10877, 16109, 18971, 22499, 24569, 25199, 40309, 58519,
    75077, 97439, 100127, 113573, 115639, 130139, 155819, 158399, 161027,
    162133, 176399, 176471, 189419, 192509, 197801,
};

mpz_class modPositive(const mpz_class& x, const mpz_class& n)
{
    mpz_class r;
    mpz_fdiv_r(r.get_mpz_t(), x.get_mpz_t(), n.get_mpz_t());
    return r;
}

mpz_class halfModOdd(const mpz_class& x, const mpz_class& n) // x / 2 mod n
{
    const mpz_class r = modPositive(x, n);
    return mpz_odd_p(r.get_mpz_t()) ? mpz_class((r + n) / 2) : mpz_class(r / 2);
}

// An independent strong Lucas test for odd n >= 5 on non-negative residues:
// Selfridge's D (with the square check after the 21st candidate), a plain
// left-to-right ladder over (U_k, V_k, Q^k), the strong conditions on
// U_t and V_(t 2^r), and the closing check Q^((n+1)/2) = Q (Q/n) when
// Q is prime to n.
bool referenceLucas(const mpz_class& n)
{
    long d = 5;
    for (int candidate = 1;; ++candidate) {
        const int symbol = mpz_jacobi(mpz_class(d).get_mpz_t(), n.get_mpz_t());
        if (symbol == -1)
            break;
        if (symbol == 0 && mpz_class(std::labs(d)) < n)
            return false;
        if (candidate == 21 && mpz_perfect_square_p(n.get_mpz_t()))
            return false;
        d = d > 0 ? -(d + 2) : -d + 2;
    }
    const mpz_class D = d;
    const mpz_class Q = (1 - D) / 4;

    mpz_class t = n + 1;
    const mp_bitcnt_t s = mpz_scan1(t.get_mpz_t(), 0);
    t >>= s;
    mpz_class U = 0, V = 2, Qk = 1;
    for (long bit = static_cast<long>(mpz_sizeinbase(t.get_mpz_t(), 2)) - 1; bit >= 0; --bit) {
        U = modPositive(U * V, n);
        V = modPositive(V * V - 2 * Qk, n);
        Qk = modPositive(Qk * Qk, n);
        if (mpz_tstbit(t.get_mpz_t(), static_cast<mp_bitcnt_t>(bit))) {
            const mpz_class nextU = halfModOdd(U + V, n); // P = 1
            V = halfModOdd(D * U + V, n);
            U = nextU;
            Qk = modPositive(Qk * Q, n);
        }
    }
    bool probable = U == 0 || V == 0;
    for (mp_bitcnt_t r = 1; r < s; ++r) {
        V = modPositive(V * V - 2 * Qk, n);
        Qk = modPositive(Qk * Qk, n);
        probable = probable || V == 0;
    }
    if (!probable)
        return false;
    mpz_class g;
    mpz_gcd(g.get_mpz_t(), n.get_mpz_t(), Q.get_mpz_t());
    if (g == 1)
        return Qk == modPositive(Q * mpz_jacobi(Q.get_mpz_t(), n.get_mpz_t()), n);
    return true;
}

TEST(BigIntDifferential, PrimalityOfEveryOddNumberBelow200000)
{
    const long limit = 200000 / testing::kScaleDown;
    std::vector<long> lucasComposites;
    for (long v = 1; v < limit; v += 2) {
        const BigInt n(static_cast<unsigned long long>(v));
        const bool prime = mpz_probab_prime_p(mpz_class(v).get_mpz_t(), 30) != 0;
        ASSERT_EQ(n.isProbablePrime(), prime) << v;
        // Below 17863^2 trial division finds every composite: no chance involved.
        ASSERT_EQ(n.isProbablePrime(1), prime) << v;
        const bool lucas = v < 5 ? prime : referenceLucas(mpz_class(v));
        ASSERT_EQ(n.lucasStrongTest(), lucas) << v;
        if (lucas && !prime)
            lucasComposites.push_back(v);
        if (prime) {
            ASSERT_TRUE(n.rabinMillerTest(2)) << v;
            ASSERT_TRUE(n.fermatLittleTest(2)) << v;
            ASSERT_TRUE(n.solovayStrassenTest(2)) << v;
        }
    }
    EXPECT_TRUE(BigInt(2).isProbablePrime());
    // The reference itself: every composite it lets through is a known
    // strong Lucas pseudoprime (the closing check rejects some of those).
    for (long v : lucasComposites)
        EXPECT_EQ(kStrongLucasPseudoprimes.count(v), 1u) << v;
    if (testing::kScaleDown == 1) {
        EXPECT_FALSE(lucasComposites.empty());
    }
}

mpz_class randomPrime(gmp_randclass& random, int bits)
{
    mpz_class start = random.get_z_bits(bits);
    mpz_setbit(start.get_mpz_t(), static_cast<mp_bitcnt_t>(bits - 1));
    mpz_class prime;
    mpz_nextprime(prime.get_mpz_t(), start.get_mpz_t());
    return prime;
}

void expectVerdicts(const mpz_class& value, bool prime, bool checkFermat = true)
{
    const BigInt n = fromMpz(value);
    SCOPED_TRACE("n = " + value.get_str());
    EXPECT_EQ(n.isProbablePrime(), prime);
    // Random bases lie below 2^(bits - 1), half of all residues, so one
    // round lets a composite through with probability at most 1/2; 40
    // rounds make a false verdict negligible.
    EXPECT_EQ(n.isProbablePrime(40), prime);
    EXPECT_EQ(n.rabinMillerTest(40), prime);
    EXPECT_EQ(n.solovayStrassenTest(40), prime);
    EXPECT_EQ(n.lucasStrongTest(), prime);
    if (checkFermat) {
        EXPECT_EQ(n.fermatLittleTest(40), prime);
    }
    EXPECT_EQ((-n).isProbablePrime(), prime);
}

TEST(BigIntDifferential, LargePrimesAndTheirNeighbours)
{
    gmp_randclass random(gmp_randinit_default);
    random.seed(0x5EED000A);
    const int rounds = testing::kScaleDown > 1 ? 1 : 3;
    for (int bits : {512, 1024}) {
        for (int round = 0; round < rounds; ++round) {
            const mpz_class p = randomPrime(random, bits);
            expectVerdicts(p, true);
            // The odd neighbours, as GMP judges them.
            for (int delta : {-2, 2, 4}) {
                const mpz_class near = p + delta;
                expectVerdicts(near, mpz_probab_prime_p(near.get_mpz_t(), 30) != 0);
            }
            // A product of two large primes has no small factor: only the
            // probabilistic stages can reject it.
            expectVerdicts(randomPrime(random, bits / 2) * randomPrime(random, bits / 2), false);
        }
    }
}

TEST(BigIntDifferential, CarmichaelNumbersAndStrongPseudoprimes)
{
    // Chernick's (6k+1)(12k+1)(18k+1) is a Carmichael number when all three
    // factors are prime; with 6k+1 above 17863 trial division cannot see it.
    int found = 0;
    for (unsigned long k = 3000; found < 3; ++k) {
        const mpz_class f1 = 6 * k + 1;
        const mpz_class f2 = 12 * k + 1;
        const mpz_class f3 = 18 * k + 1;
        if (mpz_probab_prime_p(f1.get_mpz_t(), 30) && mpz_probab_prime_p(f2.get_mpz_t(), 30)
            && mpz_probab_prime_p(f3.get_mpz_t(), 30)) {
            // Fermat's test accepts a Carmichael number unless a base shares a factor.
            expectVerdicts(f1 * f2 * f3, false, false);
            ++found;
        }
    }

    // Strong pseudoprimes to base 2 whose factors all exceed the trial table,
    // so the Baillie-PSW test must reject them in its Lucas stage.
    for (const char* text : {"3825123056546413051", "318665857834031151167461", "3317044064679887385961981"}) {
        const mpz_class n(text);
        ASSERT_EQ(mpz_probab_prime_p(n.get_mpz_t(), 30), 0) << text;
        mpz_class t = n - 1;
        const mp_bitcnt_t s = mpz_scan1(t.get_mpz_t(), 0);
        t >>= s;
        mpz_class b;
        mpz_powm(b.get_mpz_t(), mpz_class(2).get_mpz_t(), t.get_mpz_t(), n.get_mpz_t());
        bool strongPseudoprime = b == 1;
        for (mp_bitcnt_t j = 0; j < s && !strongPseudoprime; ++j) {
            strongPseudoprime = b == n - 1;
            b = b * b % n;
        }
        ASSERT_TRUE(strongPseudoprime) << text;
        // They are Carmichael numbers as well, so Fermat's test is no judge.
        expectVerdicts(n, false, false);
    }
}

TEST(BigIntDifferential, GeneratedPrimes)
{
    std::vector<int> sizes = {2, 3, 8, 31, 32, 33, 64, 127, 256, 512};
    if (testing::kScaleDown == 1)
        sizes.push_back(1024);
    for (int bits : sizes) {
        BigInt p = BigInt::genPseudoPrime(bits, 40);
        SCOPED_TRACE("p = " + describe(p));
        EXPECT_TRUE(isNormal(p));
        EXPECT_EQ(p.bitCount(), bits);
        EXPECT_EQ(p.words[0] & 1u, 1u);
        EXPECT_NE(mpz_probab_prime_p(toMpz(p).get_mpz_t(), 30), 0);
    }
}

} // namespace
} // namespace mivat::math::bigint
