/*
 * Pins the bytes that BufferBuilder appends to a caller's vector, and the split of a long double
 * into an ExtendedImage. The builder works through a pointer, so the tests read the result from
 * their own vector after a put, and setBuffer can redirect later output. Strings are checked for
 * tag, length prefix and prefix width, scalars for a tag followed by the value, most significant
 * byte first. Long doubles also go through toExtended and back, and on x86 are compared with their
 * own memory.
 */
#include "buffer/BufferBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using mivat::buffer::BufferBuilder;
using mivat::buffer::ExtendedImage;
using Bytes = std::vector<uint8_t>;

TEST(BufferBuilderTest, StringLengthPrefixFollowsFlagsAndWidth)
{
    struct Case {
        const char* name;
        std::string value;
        bool withTag;
        bool withLength;
        // Width 2 gives a two-byte length and 0 gives none; 3 falls back to four bytes. It counts
        // only while withLength is set.
        int width;
        Bytes expected;
    };
    const Case cases[] = {
        {"tag and 32-bit length", "abc", true, true, 4, {0x41, 0, 0, 0, 3, 0x61, 0x62, 0x63}},
        {"tag and 16-bit length", "abc", true, true, 2, {0x41, 0, 3, 0x61, 0x62, 0x63}},
        {"length flag off", "abc", true, false, 4, {0x41, 0x61, 0x62, 0x63}},
        {"width 0 writes no length", "abc", true, true, 0, {0x41, 0x61, 0x62, 0x63}},
        {"odd width counts as 32 bits", "abc", false, true, 3, {0, 0, 0, 3, 0x61, 0x62, 0x63}},
        {"no tag, no length", "abc", false, false, 4, {0x61, 0x62, 0x63}},
        {"empty string", "", true, true, 4, {0x41, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out = {0xEE}; // fields are appended after what is there
        BufferBuilder builder(&out);
        // put returns the size of the text alone: with tag and 32-bit length, "abc" appends eight
        // bytes but returns 3.
        EXPECT_EQ(builder.put(c.value, c.withTag, c.withLength, c.width), c.value.size());
        Bytes expected = {0xEE};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected);
    }
}

TEST(BufferBuilderTest, SixteenBitLengthKeepsLowBitsOfLongString)
{
    const std::string value(70000, 'z');
    Bytes out;
    BufferBuilder builder(&out);
    EXPECT_EQ(builder.put(value, true, true, 2), 70000u);
    ASSERT_EQ(out.size(), 1u + 2u + 70000u);
    EXPECT_EQ(out[0], 0x41);
    // 4464 is 0x1170, so the prefix holds 0x11 and 0x70 although all 70000 characters follow it.
    // The prefix alone therefore does not tell where such a string ends.
    EXPECT_EQ((out[1] << 8) | out[2], 4464); // 70000 - 65536
    EXPECT_EQ(std::string(out.begin() + 3, out.end()), value);
}

TEST(BufferBuilderTest, TaggedScalarsHaveTheirWireImage)
{
    struct Case {
        const char* name;
        // The calls pass withLength as true and width 4, yet no expected image has a length: these
        // scalars ignore both. A long double is six zero bytes, two of sign and exponent, then
        // eight of significand, so -3 gives 0xC000 and a significand starting with 0xC0.
        std::function<void(BufferBuilder&)> put;
        Bytes expected;
    };
    const Case cases[] = {
        {"char", [](BufferBuilder& b) { b.put('A', true, true, 4); }, {1, 0x41}},
        {"unsigned char", [](BufferBuilder& b) { b.put<unsigned char>(0xFF, true, true, 4); },
         {2, 0xFF}},
        {"short", [](BufferBuilder& b) { b.put<short>(-2, true, true, 4); }, {3, 0xFF, 0xFE}},
        {"unsigned short", [](BufferBuilder& b) { b.put<unsigned short>(0x1234, true, true, 4); },
         {4, 0x12, 0x34}},
        {"int", [](BufferBuilder& b) { b.put(-1, true, true, 4); }, {5, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"unsigned int", [](BufferBuilder& b) { b.put(0x01020304u, true, true, 4); }, {6, 1, 2, 3, 4}},
        {"long long", [](BufferBuilder& b) { b.put(-2LL, true, true, 4); },
         {7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"unsigned long long",
         [](BufferBuilder& b) { b.put(0x0102030405060708ULL, true, true, 4); },
         {8, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"float", [](BufferBuilder& b) { b.put(1.0f, true, true, 4); }, {32, 0x3F, 0x80, 0, 0}},
        {"double", [](BufferBuilder& b) { b.put(-2.0, true, true, 4); },
         {33, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"long double", [](BufferBuilder& b) { b.put(1.0L, true, true, 4); },
         {34, 0, 0, 0, 0, 0, 0, 0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"negative long double", [](BufferBuilder& b) { b.put(-3.0L, true, true, 4); },
         {34, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"bool true", [](BufferBuilder& b) { b.put(true, true, true, 4); }, {48, 1}},
        {"bool false", [](BufferBuilder& b) { b.put(false, true, true, 4); }, {48, 0}},
        {"int without tag", [](BufferBuilder& b) { b.put(7, false, true, 4); }, {0, 0, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        BufferBuilder builder(&out);
        c.put(builder);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(BufferBuilderTest, SetBufferSendsLaterWritesElsewhere)
{
    Bytes first;
    Bytes second = {9};
    BufferBuilder builder(&first);
    builder.put<short>(1, true, true, 4);
    builder.setBuffer(&second);
    // Only the target changes: the bytes in first stay, and second keeps its 9 and is appended to.
    builder.put(true, true, true, 4);
    EXPECT_EQ(first, (Bytes{3, 0, 1}));
    EXPECT_EQ(second, (Bytes{9, 48, 1}));
}

TEST(BufferBuilderTest, ExtendedImageRoundTripsLongDoubles)
{
    using limits = std::numeric_limits<long double>;
    const long double values[] = {0.0L,           -0.0L,          1.0L,           -1.5L,
                                  1.0L / 3,       1e300L,         -1e-300L,       limits::max(),
                                  limits::min(),  limits::denorm_min(), limits::infinity(),
                                  -limits::infinity()};
    for (const long double value : values) {
        // The cast only labels a failure; the checks below use the full long double.
        SCOPED_TRACE(static_cast<double>(value));
        const long double back = mivat::buffer::fromExtended(mivat::buffer::toExtended(value));
        EXPECT_EQ(back, value);
        // -0.0L compares equal to 0.0L, so a lost sign would pass the check above.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    // A NaN is unequal even to itself, so it cannot go through the loop's equality check.
    EXPECT_TRUE(std::isnan(mivat::buffer::fromExtended(
        mivat::buffer::toExtended(limits::quiet_NaN()))));
}

#if defined(__x86_64__) || defined(__i386__)
// On x86 the wire image is the x87 register layout itself.
TEST(BufferBuilderTest, ExtendedImageMatchesX87Layout)
{
    const long double values[] = {1.0L, -2.5L, 1.0L / 3, std::numeric_limits<long double>::min(),
                                  std::numeric_limits<long double>::denorm_min(), -1e4000L};
    for (const long double value : values) {
        SCOPED_TRACE(static_cast<double>(value));
        uint8_t memory[sizeof(long double)] = {};
        // The x87 format fills 10 bytes; the rest of sizeof(long double) is padding and is left
        // out. On this little-endian platform the significand comes first, in bytes 0 to 7, and
        // sign and exponent follow in bytes 8 and 9.
        std::memcpy(memory, &value, 10);
        uint64_t significand = 0;
        std::memcpy(&significand, memory, 8);
        uint16_t signExponent = 0;
        std::memcpy(&signExponent, memory + 8, 2);
        const ExtendedImage image = mivat::buffer::toExtended(value);
        EXPECT_EQ(image.significand, significand);
        EXPECT_EQ(image.signExponent, signExponent);
    }
}
#endif
