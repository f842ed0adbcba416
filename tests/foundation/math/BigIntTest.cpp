// Record, constructors and operators of BigInt: known answers for the
// layout, the sign rules and the refusals. Random and adversarial operands
// are compared with GMP in BigIntGmpDifferentialTest.cpp.

#include "math/BigInt.h"

#include "GmpOracle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace mivat::math::bigint {
namespace {

using testing::isNormal;
using testing::matches;

// Negatives are built by negating the BigInt of their magnitude, so expected values such as
// big(-6) rely on unary minus. The value -v is computed as a signed long long, so v must be above
// the smallest long long.
BigInt big(long long v)
{
    return v < 0 ? -BigInt(static_cast<unsigned long long>(-v)) : BigInt(static_cast<unsigned long long>(v));
}

// Starts from zero and sets one bit. Bit 6399 is the sign bit, so powerOfTwo(6399) is negative.
BigInt powerOfTwo(uint32_t bit)
{
    BigInt x;
    x.setBit(bit);
    return x;
}

const BigInt& minimum() // -2^6399, the one value whose negation is itself
{
    static const BigInt value = powerOfTwo(6399);
    return value;
}

TEST(BigIntRecord, ZeroHasLengthOneHoweverItIsMade)
{
    const uint8_t noBytes[1] = {0};
    const uint32_t zeroWords[3] = {0, 0, 0};
    // Covers empty input, all-zero input, a cancelled subtraction and a negated zero. Each must
    // report length 1, because zero still occupies word 0.
    const std::vector<BigInt> zeros = {
        BigInt(), BigInt(0ULL), BigInt(noBytes, 0), BigInt(noBytes, 1),
        BigInt(zeroWords, 3), BigInt(zeroWords, 0, true), big(5) - big(5), -BigInt(),
    };
    for (const BigInt& z : zeros) {
        EXPECT_TRUE(isNormal(z));
        EXPECT_EQ(z.length, 1);
        EXPECT_EQ(z, BigInt());
    }
}

TEST(BigIntRecord, SixtyFourBitConstructorFillsTwoWords)
{
    // The low 32 bits (7) go to word 0 and the high 32 bits (5) to word 1.
    const BigInt x(0x0000000500000007ULL);
    EXPECT_EQ(x.length, 2);
    EXPECT_EQ(x.words[0], 7u);
    EXPECT_EQ(x.words[1], 5u);
    // Word 0 wraps to 0 and the carry opens word 1, so the length has to grow from 1 to 2.
    const BigInt carried = BigInt(0xFFFFFFFFULL) + BigInt(1);
    EXPECT_EQ(carried.length, 2);
    EXPECT_EQ(carried.words[1], 1u);
    EXPECT_EQ(carried.words[0], 0u);
}

TEST(BigIntRecord, ByteConstructorIsBigEndian)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int length;
        std::vector<uint32_t> low; // words from word 0 up
    };
    // Words are filled from the end of the input. For 01 00 00 00 02 the last four bytes give word
    // 0 = 2 and the left-over leading byte gives word 1 = 1. Sizes that are not a multiple of four
    // exercise that partial word, and leading zero bytes must not count towards the length.
    const std::vector<Case> cases = {
        {{0x01, 0x00, 0x00, 0x00, 0x02}, 2, {2, 1}},
        {{0x00, 0x00, 0x01}, 1, {1}},
        {{0xAB}, 1, {0xAB}},
        {{0x12, 0x34}, 1, {0x1234}},
        {{0x12, 0x34, 0x56}, 1, {0x123456}},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09}, 1, {9}},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}, 3, {0x06070809, 0x02030405, 0x01}},
    };
    for (const Case& c : cases) {
        const BigInt x(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_TRUE(isNormal(x));
        EXPECT_EQ(x.length, c.length);
        for (size_t i = 0; i < c.low.size(); ++i)
            EXPECT_EQ(x.words[i], c.low[i]) << "word " << i;
    }
}

TEST(BigIntRecord, ByteInputBeyondCapacityKeepsTheLowBytes)
{
    // 200 words hold 800 bytes, so 801 is one too many. With bytes[0] dropped, bytes[1] becomes
    // the top byte of word 199, which is why that word reads 0x01000000.
    std::vector<uint8_t> bytes(801, 0);
    bytes[0] = 0xFF;  // bit 6400 and up: dropped
    bytes[1] = 0x01;  // bit 6392
    bytes[800] = 0x05;
    const BigInt x(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_TRUE(isNormal(x));
    EXPECT_EQ(x.length, 200);
    EXPECT_EQ(x.words[199], 0x01000000u);
    EXPECT_EQ(x.words[0], 5u);
}

TEST(BigIntRecord, WordConstructorsTakeEitherOrder)
{
    const uint32_t data[] = {1, 2};
    // Without the third argument the first element is the most significant word.
    const BigInt mostFirst(data, 2);
    EXPECT_EQ(mostFirst.words[0], 2u);
    EXPECT_EQ(mostFirst.words[1], 1u);
    const BigInt leastFirst(data, 2, true);
    EXPECT_EQ(leastFirst.words[0], 1u);
    EXPECT_EQ(leastFirst.words[1], 2u);
    EXPECT_EQ(BigInt(data, 2, false), mostFirst);

    const uint32_t leadingZeros[] = {0, 0, 7};
    // The 7 lands in word 0, and the two zero words above it are trimmed from the length.
    EXPECT_EQ(BigInt(leadingZeros, 3).length, 1);
}

TEST(BigIntRecord, WordConstructorUsesTheFirst200Elements)
{
    // Surplus words are cut from the end of the array in both orders. The byte constructor
    // differs: it keeps the end of its input and drops the front.
    std::vector<uint32_t> data(250, 0);
    data[0] = 0x11;   // most significant of the 200 used: word 199
    data[199] = 0x22; // word 0
    data[249] = 0x33; // beyond the capacity: unused
    const BigInt mostFirst(data.data(), 250);
    EXPECT_EQ(mostFirst.words[199], 0x11u);
    EXPECT_EQ(mostFirst.words[0], 0x22u);
    const BigInt leastFirst(data.data(), 250, true);
    EXPECT_EQ(leastFirst.words[0], 0x11u);
    EXPECT_EQ(leastFirst.words[199], 0x22u);
}

TEST(BigIntRecord, NegativeCountsAreRefused)
{
    const uint32_t words[] = {1};
    const uint8_t bytes[] = {1};
    EXPECT_THROW(BigInt(words, -1), std::invalid_argument);
    EXPECT_THROW(BigInt(words, -1, true), std::invalid_argument);
    EXPECT_THROW(BigInt(bytes, -1), std::invalid_argument);
}

TEST(BigIntRecord, CopyAndInitKeepZeroWordsAboveLength)
{
    BigInt x = powerOfTwo(100) + big(3);
    // The old value has a bit in word 187, while the new one has length 4. Assignment must
    // therefore clear the words above the new length, or isNormal fails.
    BigInt y = powerOfTwo(6000);
    y = x;
    EXPECT_TRUE(isNormal(y));
    EXPECT_EQ(y, x);
    y.init();
    EXPECT_TRUE(isNormal(y));
    EXPECT_EQ(y, BigInt());
}

TEST(BigIntArithmetic, BorrowAndCarryAcrossTheWholeCapacity)
{
    // The borrow runs through all 200 words and leaves the two's complement of -1. A negative
    // value has its sign bit in word 199, so its length is 200.
    const BigInt minusOne = BigInt() - BigInt(1);
    EXPECT_EQ(minusOne.length, 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(minusOne.words[i], 0xFFFFFFFFu);
    // The carry out of word 199 is lost, and the length must fall from 200 back to 1.
    const BigInt zero = minusOne + BigInt(1);
    EXPECT_EQ(zero.length, 1);
    EXPECT_EQ(zero, BigInt());

    // 2^6398 + 2^6398 wraps to -2^6399; its negation is itself.
    EXPECT_EQ(powerOfTwo(6398) + powerOfTwo(6398), minimum());
    EXPECT_EQ(-minimum(), minimum());
    EXPECT_EQ(~big(5), big(-6));
}

TEST(BigIntArithmetic, WrappedDifferenceIsNormalised)
{
    // 0 - (-2^6368 + 1) = 2^6368 - 1: the borrow leaves word 199 but the
    // result is positive and must not keep a zero top word.
    const BigInt b = big(1) - powerOfTwo(6368);
    // Here b is 1 in word 0, zeros in words 1 to 198 and 0xFFFFFFFF in word 199. Subtracting it
    // from 0 leaves word 199 at 0, so the length must come down to 199.
    const BigInt d = BigInt() - b;
    EXPECT_TRUE(isNormal(d));
    EXPECT_TRUE(matches(d, (mpz_class(1) << 6368) - 1));
}

TEST(BigIntArithmetic, IncrementAndDecrementChangeTheOperand)
{
    BigInt x(0xFFFFFFFFULL);
    const BigInt returned = ++x;
    EXPECT_EQ(x.length, 2);
    EXPECT_EQ(returned, x);
    EXPECT_EQ(x, BigInt(0x100000000ULL));

    BigInt zero;
    // Crossing zero in either direction moves the length between 1 and 200, so both operators must
    // recompute it.
    EXPECT_EQ(--zero, big(-1));
    EXPECT_EQ(zero.length, 200);
    EXPECT_EQ(++zero, BigInt());
    EXPECT_EQ(zero.length, 1);

    BigInt y(10);
    const BigInt r = (y -= BigInt(15));
    EXPECT_EQ(y, big(-5));
    EXPECT_EQ(r, big(-5));
}

TEST(BigIntArithmetic, ProductSigns)
{
    EXPECT_EQ(big(-3) * big(4), big(-12));
    EXPECT_EQ(big(3) * big(-4), big(-12));
    EXPECT_EQ(big(-3) * big(-4), big(12));
    EXPECT_EQ(big(-3) * BigInt(), BigInt());
    const BigInt x = big(-7);
    EXPECT_EQ(x * x, big(49)); // the squaring path
}

TEST(BigIntDivision, QuotientTruncatesRemainderFollowsDividend)
{
    struct Case {
        long long a, b, quotient, remainder;
    };
    // Each row satisfies a = quotient * b + remainder. For -7 / 2 the quotient is cut towards zero
    // to -3, which leaves -7 - (-6) = -1.
    const Case cases[] = {
        {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {7, 2, 3, 1},
        {3, 5, 0, 3}, {-3, 5, 0, -3}, {0, 9, 0, 0}, {10, 10, 1, 0}, {-10, 10, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(big(c.a) / big(c.b), big(c.quotient)) << c.a << " / " << c.b;
        EXPECT_EQ(big(c.a) % big(c.b), big(c.remainder)) << c.a << " % " << c.b;
    }
}

TEST(BigIntDivision, MinimumCountsAsSmallerThanEveryNonNegativeValue)
{
    // Negating the minimum gives the minimum again, so it has no positive magnitude to divide. The
    // result is quotient 0 with the dividend as remainder, even for the divisor -1; only the
    // minimum divided by itself gives 1.
    EXPECT_EQ(minimum() / big(5), BigInt());
    EXPECT_EQ(minimum() % big(5), minimum());
    EXPECT_EQ(minimum() / big(-1), BigInt());
    EXPECT_EQ(minimum() / minimum(), big(1));
    EXPECT_EQ(minimum() % minimum(), BigInt());
    const BigInt a = powerOfTwo(6390) + big(17);
    EXPECT_EQ(a / minimum(), BigInt());
    EXPECT_EQ(a % minimum(), a);
}

TEST(BigIntDivision, StaticRoutinesDivideUnsignedWords)
{
    const BigInt two = powerOfTwo(32) + big(5);
    BigInt q;
    BigInt r;
    BigInt::multiByteDivide(two, two, q, r);
    EXPECT_EQ(q, big(1));
    EXPECT_EQ(r, BigInt());

    // q and r still hold the previous results, so a dividend smaller than the divisor must
    // overwrite both: q with 0 and r with the dividend.
    const BigInt shortDividend(12345);
    BigInt::multiByteDivide(shortDividend, two, q, r);
    EXPECT_EQ(q, BigInt());
    EXPECT_EQ(r, shortDividend);

    BigInt::singleByteDivide(BigInt(1000003), BigInt(10), q, r);
    EXPECT_EQ(q, big(100000));
    EXPECT_EQ(r, big(3));

    // A one-word divisor handed to multiByteDivide still divides correctly.
    BigInt::multiByteDivide(BigInt(1000003), BigInt(10), q, r);
    EXPECT_EQ(q, big(100000));
    EXPECT_EQ(r, big(3));
}

TEST(BigIntDivision, ZeroDivisorIsRefused)
{
    BigInt q;
    BigInt r;
    EXPECT_THROW(big(7) / BigInt(), std::domain_error);
    EXPECT_THROW(big(7) % BigInt(), std::domain_error);
    // The zero check has to come before the rule that gives the minimum a quotient of 0.
    EXPECT_THROW(minimum() / BigInt(), std::domain_error);
    EXPECT_THROW(BigInt::singleByteDivide(big(7), BigInt(), q, r), std::domain_error);
    EXPECT_THROW(BigInt::multiByteDivide(big(7), BigInt(), q, r), std::domain_error);
    // singleByteDivide divides by word 0 only.
    EXPECT_THROW(BigInt::singleByteDivide(big(7), powerOfTwo(32), q, r), std::domain_error);
}

TEST(BigIntShift, ArithmeticRightShiftFloors)
{
    struct Case {
        long long a;
        int bits;
        long long expected;
    };
    // -17 >> 2 is -5, the floor of -4.25, where division would truncate to -4. Counts of 6400 or
    // more leave only the sign, -1 or 0, and zero or negative counts change nothing.
    const Case cases[] = {
        {-16, 2, -4}, {-17, 2, -5}, {-1, 100, -1}, {-1, 7000, -1}, {-5, 0, -5},
        {-5, -3, -5}, {17, 2, 4}, {17, 6400, 0}, {1, 2147483647, 0},
    };
    for (const Case& c : cases) {
        const BigInt r = big(c.a) >> c.bits;
        EXPECT_TRUE(isNormal(r));
        EXPECT_EQ(r, big(c.expected)) << c.a << " >> " << c.bits;
    }
    EXPECT_EQ(minimum() >> 6399, big(-1));
    EXPECT_EQ(minimum() >> 6398, big(-2));
}

TEST(BigIntShift, LeftShiftDropsBitsBeyondTheCapacity)
{
    const BigInt r = BigInt(0x80000000ULL) << 1;
    EXPECT_EQ(r.length, 2);
    EXPECT_EQ(r, BigInt(0x100000000ULL));
    // A count of 6399 moves the bit onto the sign bit; one more pushes it out and leaves zero.
    EXPECT_EQ(big(1) << 6399, minimum());
    EXPECT_EQ(big(1) << 6400, BigInt());
    EXPECT_EQ(big(3) << 2147483647, BigInt());
    EXPECT_EQ(big(3) << -4, big(3));

    // A carry pushed out of word 199 can leave zero top words behind.
    const BigInt shifted = powerOfTwo(6368) << 32;
    EXPECT_TRUE(isNormal(shifted));
    EXPECT_EQ(shifted, BigInt());
}

TEST(BigIntShift, StaticShiftsWorkInsideTheGivenBuffer)
{
    // The calls below share this buffer, each starting from the previous result. Shifting 2^31 + 1
    // left by 33 gives 2^64 + 2^33, which is word 2 = 1 and word 1 = 2. The return value is the
    // number of words in use.
    uint32_t buffer[3] = {0x80000001u, 0, 0};
    EXPECT_EQ(BigInt::shiftLeft(buffer, 3, 33), 3);
    EXPECT_EQ(buffer[0], 0u);
    EXPECT_EQ(buffer[1], 2u);
    EXPECT_EQ(buffer[2], 1u);
    EXPECT_EQ(BigInt::shiftLeft(buffer, 3, 32), 3); // word 2 leaves the buffer
    EXPECT_EQ(buffer[2], 2u);
    EXPECT_EQ(BigInt::shiftRight(buffer, 3, 65), 1);
    EXPECT_EQ(buffer[0], 1u);
    // The value becomes 0, yet the returned length stays 1, as for a zero BigInt.
    EXPECT_EQ(BigInt::shiftRight(buffer, 3, 1), 1);
    EXPECT_EQ(buffer[0], 0u);
    EXPECT_THROW(BigInt::shiftLeft(buffer, 0, 1), std::invalid_argument);
}

TEST(BigIntComparison, SignedOrder)
{
    // The values are strictly increasing, so comparing indexes gives the expected answer for each
    // pair. The ends of the list matter: -2^6399 - 2^6398 wraps to the positive 2^6398, so an
    // order taken from the sign of the difference would fail here.
    const std::vector<BigInt> ascending = {
        minimum(), big(-1) - powerOfTwo(40), big(-2), big(-1), BigInt(), big(1),
        BigInt(0xFFFFFFFFULL), BigInt(0x100000000ULL), powerOfTwo(6398),
    };
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t j = 0; j < ascending.size(); ++j) {
            const BigInt& a = ascending[i];
            const BigInt& b = ascending[j];
            EXPECT_EQ(a < b, i < j) << i << " < " << j;
            EXPECT_EQ(a > b, i > j) << i << " > " << j;
            EXPECT_EQ(a <= b, i <= j) << i << " <= " << j;
            EXPECT_EQ(a >= b, i >= j) << i << " >= " << j;
            EXPECT_EQ(a == b, i == j) << i << " == " << j;
            EXPECT_EQ(a != b, i != j) << i << " != " << j;
        }
    }
    const uint8_t bytes[] = {0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(BigInt(bytes, 8), BigInt(0x100000000ULL));
}

TEST(BigIntBitwise, OperatesOnTheTwosComplement)
{
    EXPECT_EQ(big(-1) & big(0x1234), big(0x1234));
    // In two's complement -8 ends in bits 11111000; setting the low two bits gives 11111011, which
    // is -5.
    EXPECT_EQ(big(-8) | big(3), big(-5));
    EXPECT_EQ(big(-1) ^ big(-1), BigInt());
    EXPECT_EQ(big(12) ^ big(10), big(6));
    // Bit 300 lies in word 9, so masking it away must shrink the length from 10 to 1.
    const BigInt masked = (powerOfTwo(300) + big(9)) & big(15);
    EXPECT_EQ(masked.length, 1);
    EXPECT_EQ(masked, big(9));
}

} // namespace
} // namespace mivat::math::bigint
