// Primality tests and prime generation of BigInt.

#include "math/BigInt.h"

#include "math/Primes.h"
#include "utils/Random.h"

#include <array>
#include <optional>
#include <random>
#include <stdexcept>

namespace mivat::math::bigint {

namespace {

__extension__ typedef unsigned __int128 DoubleLimb;

constexpr int32_t kCapacity = BigInt::maxLength;
constexpr int kTrialPrimes = 2048; // Primes[0 .. 2047] = 2 .. 17863

// Answers of the probabilistic tests that need no test: 2 and 3 are prime;
// 0, 1 and even numbers are not.
std::optional<bool> smallValueVerdict(const BigInt& n)
{
    if (n.length == 1 && (n.words[0] == 2 || n.words[0] == 3))
        return true;
    if (n.length == 1 && n.words[0] < 2)
        return false;
    if ((n.words[0] & 1u) == 0)
        return false;
    return std::nullopt;
}

int32_t trailingZeroBits(const BigInt& x)
{
    for (int32_t i = 0; i < kCapacity; ++i) {
        if (x.words[i] != 0)
            return 32 * i + __builtin_ctz(x.words[i]);
    }
    return 32 * kCapacity;
}

bool isOneValue(const BigInt& x)
{
    return x.length == 1 && x.words[0] == 1;
}

bool isNegativeValue(const BigInt& x)
{
    return (x.words[kCapacity - 1] & 0x80000000u) != 0;
}

// Two neighbouring table primes and their product m < 2^29, with
// floor((2^64 - 1) / m) so that remainders modulo m need no division.
struct PrimePair {
    uint32_t first;
    uint32_t second;
    uint64_t product;
    uint64_t reciprocal;
};

const std::array<PrimePair, kTrialPrimes / 2>& trialPairs()
{
    static const std::array<PrimePair, kTrialPrimes / 2> pairs = [] {
        std::array<PrimePair, kTrialPrimes / 2> table{};
        for (int i = 0; i < kTrialPrimes / 2; ++i) {
            const uint32_t p = Primes[2 * i];
            const uint32_t q = Primes[2 * i + 1];
            const uint64_t m = uint64_t{p} * q;
            table[i] = PrimePair{p, q, m, ~uint64_t{0} / m};
        }
        return table;
    }();
    return pairs;
}

// Remainder of a word string modulo pair.product. Each step reduces
// r * 2^32 + w < 2^61; the reciprocal's quotient estimate is low by at most one.
uint32_t remainderByPair(const uint32_t* words, int count, const PrimePair& pair)
{
    uint64_t r = 0;
    for (int i = count - 1; i >= 0; --i) {
        const uint64_t x = (r << 32) | words[i];
        const uint64_t q = static_cast<uint64_t>((static_cast<DoubleLimb>(x) * pair.reciprocal) >> 64);
        r = x - q * pair.product;
        if (r >= pair.product)
            r -= pair.product;
    }
    return static_cast<uint32_t>(r);
}

// Trial division by the first 2048 table primes: true when one of them that
// is below n divides n. Division stops at the first prime that is not below
// n, so a prime of the table is left to the next stage.
bool hasSmallFactor(const BigInt& n)
{
    if (isNegativeValue(n)) // below every table prime
        return false;
    if (n.length == 1) {
        const uint32_t v = n.words[0];
        for (int i = 0; i < kTrialPrimes; ++i) {
            const uint32_t p = Primes[i];
            if (p >= v)
                return false;
            if (v % p == 0)
                return true;
        }
        return false;
    }
    // n >= 2^32 lies above every table prime: all 2048 are tried, two at a time.
    for (const PrimePair& pair : trialPairs()) {
        const uint32_t r = remainderByPair(n.words, n.length, pair);
        if (r % pair.first == 0 || r % pair.second == 0)
            return true;
    }
    return false;
}

// A random base for one round on n (odd, at least 5): a number of exactly
// testBits bits, testBits uniform in 2 .. bits(n) - 1, so 2 <= a < n.
BigInt randomBase(const BigInt& n)
{
    BigInt copy(n);
    const int32_t bits = copy.bitCount();
    std::mt19937 engine(utils::rnd());
    std::uniform_int_distribution<int32_t> pick(2, bits - 1);
    BigInt a;
    a.genRandomBits(pick(engine));
    return a;
}

// The gcd check of every random round: a divisor shared with n that fits
// in one word proves n composite.
bool sharesWordFactor(const BigInt& a, const BigInt& n)
{
    const BigInt g = a.gcd(n);
    return g.length == 1 && g.words[0] != 1;
}

// Strong probable-prime condition for b = a^t mod n, where n - 1 = 2^s * t:
// b is 1, or one of b, b^2, ..., b^(2^(s-1)) is n - 1.
bool passesStrongRound(BigInt b, const BigInt& n, const BigInt& nMinusOne, int32_t s)
{
    if (isOneValue(b))
        return true;
    for (int32_t j = 0; j < s; ++j) {
        if (b == nMinusOne)
            return true;
        b = (b * b) % n;
    }
    return false;
}

} // namespace

int32_t BigInt::jacobi(BigInt a, BigInt b)
{
    if (b.negative() || (b.words[0] & 1u) == 0)
        throw std::invalid_argument("BigInt::jacobi: b must be odd and positive");
    if (b.isOne()) // (a/1) = 1 for every a
        return 1;

    // Binary algorithm with quadratic reciprocity; the recursion of the
    // textbook form becomes a loop that carries the sign collected so far.
    int32_t sign = 1;
    for (;;) {
        if (a >= b)
            a = a % b;
        if (a.isZero())
            return 0;
        if (a.isOne())
            return sign;
        if (a.negative()) {
            a = -a;
            if (a.negative())
                throw std::domain_error("BigInt::jacobi: the magnitude of -2^6399 is out of range");
            if ((b.words[0] & 3u) == 3)
                sign = -sign;
            continue;
        }
        const int32_t e = trailingZeroBits(a);
        const BigInt a1 = a >> e;
        const uint32_t bMod8 = b.words[0] & 7u;
        if ((e & 1) != 0 && (bMod8 == 3 || bMod8 == 5))
            sign = -sign;
        if ((b.words[0] & 3u) == 3 && (a1.words[0] & 3u) == 3)
            sign = -sign;
        if (a1.isOne())
            return sign;
        a = b % a1;
        b = a1;
    }
}

BigInt BigInt::genPseudoPrime(int32_t bits, int32_t confidence)
{
    if (bits < 2)
        throw std::invalid_argument("BigInt::genPseudoPrime: a prime needs at least 2 bits");
    BigInt candidate;
    do {
        candidate.genRandomBits(bits);
        candidate.words[0] |= 1u;
    } while (!candidate.isProbablePrime(confidence));
    return candidate;
}

bool BigInt::isProbablePrime(int32_t confidence) const
{
    const BigInt n = abs();
    if (hasSmallFactor(n))
        return false;
    return n.rabinMillerTest(confidence);
}

bool BigInt::isProbablePrime() const
{
    const BigInt n = abs();
    if (const auto verdict = smallValueVerdict(n))
        return *verdict;
    if (hasSmallFactor(n))
        return false;

    const BigInt nMinusOne = n - BigInt(1);
    const int32_t s = trailingZeroBits(nMinusOne);
    if (!passesStrongRound(BigInt(2).modPow(nMinusOne >> s, n), n, nMinusOne, s))
        return false;
    return lucasStrongTestHelper(n);
}

bool BigInt::fermatLittleTest(int32_t confidence) const
{
    const BigInt n = abs();
    if (const auto verdict = smallValueVerdict(n))
        return *verdict;
    const BigInt nMinusOne = n - BigInt(1);
    for (int32_t round = 0; round < confidence; ++round) {
        const BigInt a = randomBase(n);
        if (sharesWordFactor(a, n))
            return false;
        if (!a.modPow(nMinusOne, n).isOne())
            return false;
    }
    return true;
}

bool BigInt::rabinMillerTest(int32_t confidence) const
{
    const BigInt n = abs();
    if (const auto verdict = smallValueVerdict(n))
        return *verdict;
    const BigInt nMinusOne = n - BigInt(1);
    const int32_t s = trailingZeroBits(nMinusOne);
    const BigInt t = nMinusOne >> s;
    for (int32_t round = 0; round < confidence; ++round) {
        const BigInt a = randomBase(n);
        if (sharesWordFactor(a, n))
            return false;
        if (!passesStrongRound(a.modPow(t, n), n, nMinusOne, s))
            return false;
    }
    return true;
}

bool BigInt::solovayStrassenTest(int32_t confidence) const
{
    const BigInt n = abs();
    if (const auto verdict = smallValueVerdict(n))
        return *verdict;
    const BigInt nMinusOne = n - BigInt(1);
    const BigInt halfExponent = nMinusOne >> 1;
    for (int32_t round = 0; round < confidence; ++round) {
        const BigInt a = randomBase(n);
        if (sharesWordFactor(a, n))
            return false;
        const BigInt r = a.modPow(halfExponent, n);
        const int32_t symbol = jacobi(a, n);
        // Euler's criterion: r must equal the Jacobi symbol, n - 1 read as -1.
        int32_t residue;
        if (r == nMinusOne)
            residue = -1;
        else if (r.isOne())
            residue = 1;
        else if (r.isZero())
            residue = 0;
        else
            return false;
        if (residue != symbol)
            return false;
    }
    return true;
}

bool BigInt::lucasStrongTest() const
{
    const BigInt n = abs();
    if (const auto verdict = smallValueVerdict(n))
        return *verdict;
    return lucasStrongTestHelper(n);
}

BigInt::LucasTerms BigInt::lucasSequence(BigInt P, BigInt Q, BigInt k, BigInt n)
{
    if (k.isZero())
        return LucasTerms{BigInt(), BigInt(2) % n, BigInt(1) % n};
    const int32_t s = trailingZeroBits(k);
    const BigInt t = k >> s;
    return lucasSequenceHelper(P, Q, t, n, barrettConstant(n), s);
}

BigInt::LucasTerms BigInt::lucasSequenceHelper(BigInt P, BigInt Q, BigInt k, BigInt n, BigInt mu, int32_t s)
{
    // State for the index m read so far: u = U_(m+1), v = V_m, w = V_(m+1),
    // q = Q^m, starting at m = 0. Squares are reduced with Barrett's method,
    // every other right-hand side with %, so values made from a difference
    // may be negative residues in (-n, n).
    const auto square = [&n, &mu](const BigInt& x) { return barrettReduction(x * x, n, mu); };
    BigInt u = BigInt(1) % n;
    BigInt v = BigInt(2) % n;
    BigInt w = P % n;
    BigInt q = BigInt(1) % n;
    bool first = true;

    const int32_t top = k.bitCount() - 1;
    for (int32_t i = top; i >= 1; --i) {
        if ((k.words[i / 32] >> (i % 32)) & 1u) {
            // m -> 2m + 1
            const BigInt nextU = (u * w) % n;
            const BigInt nextV = (v * w - P * q) % n;
            const BigInt nextW = (square(w) - ((q * Q) << 1)) % n;
            if (!first)
                q = square(q);
            q = (q * Q) % n;
            first = false;
            u = nextU;
            v = nextV;
            w = nextW;
        } else {
            // m -> 2m
            const BigInt nextU = (u * v - q) % n;
            const BigInt nextW = (v * w - P * q) % n;
            const BigInt nextV = (square(v) - (q << 1)) % n;
            if (first) {
                q = Q % n;
                first = false;
            } else {
                q = square(q);
            }
            u = nextU;
            v = nextV;
            w = nextW;
        }
    }

    // Bit 0, always 1 for an odd k: the final step yields U_k rather than U_(k+1).
    const BigInt lastU = (u * v - q) % n;
    const BigInt lastV = (v * w - P * q) % n;
    if (!first)
        q = square(q);
    q = (q * Q) % n;
    u = lastU;
    v = lastV;

    // s doublings: index k * 2^s. The first step is behind us, so q is squared.
    for (int32_t j = 0; j < s; ++j) {
        u = (u * v) % n;
        v = (square(v) - (q << 1)) % n;
        q = square(q);
    }
    return LucasTerms{u, v, q};
}

bool BigInt::lucasStrongTestHelper(BigInt n)
{
    // Selfridge's parameters: the first D of 5, -7, 9, -11, ... with (D/n) = -1.
    constexpr int kCandidatesBeforeSquareCheck = 21;
    BigInt d;
    int64_t magnitude = 5;
    bool positive = true;
    for (int candidate = 1;; ++candidate) {
        d = positive ? BigInt(static_cast<unsigned long long>(magnitude))
                     : -BigInt(static_cast<unsigned long long>(magnitude));
        const int32_t symbol = jacobi(d, n);
        if (symbol == -1)
            break;
        if (symbol == 0 && BigInt(static_cast<unsigned long long>(magnitude)) < n)
            return false;
        // A perfect square never gives -1; it is caught here instead.
        if (candidate == kCandidatesBeforeSquareCheck) {
            BigInt root = BigInt(n).sqrt();
            if (root * root == n)
                return false;
        }
        magnitude += 2;
        positive = !positive;
    }

    const BigInt q = (BigInt(1) - d) / BigInt(4); // P = 1, Q = (1 - D) / 4
    BigInt qResidue = q % n;
    if (qResidue.negative())
        qResidue = qResidue + n;

    const BigInt nPlusOne = n + BigInt(1);
    const int32_t s = trailingZeroBits(nPlusOne);
    const BigInt mu = barrettConstant(n);
    const LucasTerms terms = lucasSequenceHelper(BigInt(1), qResidue, nPlusOne >> s, n, mu, 0);

    bool probable = terms.u.isZero() || terms.v.isZero();
    BigInt v = terms.v;
    BigInt qPower = terms.q;
    for (int32_t i = 1; i < s; ++i) {
        if (!probable) {
            v = (barrettReduction(v * v, n, mu) - (qPower << 1)) % n;
            probable = v.isZero();
        }
        qPower = barrettReduction(qPower * qPower, n, mu);
    }
    if (!probable)
        return false;

    // qPower = Q^((n+1)/2) must equal Q * (Q/n) modulo n when Q is prime to n.
    if (n.gcd(q).isOne()) {
        if (qPower.negative())
            qPower = qPower + n;
        const int32_t symbol = jacobi(q, n);
        BigInt expected = (symbol == 1 ? q : symbol == -1 ? -q : BigInt()) % n;
        if (expected.negative())
            expected = expected + n;
        if (qPower != expected)
            return false;
    }
    return true;
}

} // namespace mivat::math::bigint
