/*
 * Checks how Bitmanip::write stores scalars and strings in a byte vector at a given offset. One
 * table writes each value at offset 0 of an empty vector; the second test reuses a single vector,
 * so each write starts from the bytes the previous one left. Both compare the returned count as
 * well as the content.
 */
#include "utils/Bitmanip.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using mivat::utils::Bitmanip;
using Bytes = std::vector<uint8_t>;

TEST(BitmanipTest, StoresMostSignificantByteFirst)
{
    struct Case {
        const char* name;
        // The callable fixes the type that is written: without the explicit template argument a
        // literal such as 0x80 would be an int and take four bytes instead of one.
        std::function<uint64_t(Bytes&)> write;
        Bytes expected;
    };
    const Case cases[] = {
        {"char", [](Bytes& b) { return Bitmanip::write('A', b, 0); }, {0x41}},
        {"negative char", [](Bytes& b) { return Bitmanip::write(static_cast<char>(-1), b, 0); }, {0xFF}},
        {"unsigned char", [](Bytes& b) { return Bitmanip::write<unsigned char>(0x80, b, 0); }, {0x80}},
        {"bool true", [](Bytes& b) { return Bitmanip::write(true, b, 0); }, {0x01}},
        {"bool false", [](Bytes& b) { return Bitmanip::write(false, b, 0); }, {0x00}},
        {"unsigned short", [](Bytes& b) { return Bitmanip::write<unsigned short>(0x1234, b, 0); },
         {0x12, 0x34}},
        {"negative short", [](Bytes& b) { return Bitmanip::write<short>(-2, b, 0); }, {0xFF, 0xFE}},
        {"int", [](Bytes& b) { return Bitmanip::write(0x01020304, b, 0); }, {1, 2, 3, 4}},
        {"negative int", [](Bytes& b) { return Bitmanip::write(-1, b, 0); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"unsigned int", [](Bytes& b) { return Bitmanip::write(0x80000001u, b, 0); },
         {0x80, 0, 0, 1}},
        {"long long", [](Bytes& b) { return Bitmanip::write(-256LL, b, 0); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
        {"unsigned long long",
         [](Bytes& b) { return Bitmanip::write(0x0102030405060708ULL, b, 0); },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"string", [](Bytes& b) { return Bitmanip::write(std::string("abc"), b, 0); },
         {0x61, 0x62, 0x63}},
        {"empty string", [](Bytes& b) { return Bitmanip::write(std::string(), b, 0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(c.write(out), c.expected.size());
        EXPECT_EQ(out, c.expected);
    }
}

TEST(BitmanipTest, GrowsWithZerosAndPatchesInPlace)
{
    Bytes out = {0xAA, 0xBB};
    // Offset 6 lies past the two bytes present, so indexes 2 to 5 become zeros and the value takes
    // 6 to 9. The returned 4 counts the value's bytes, not the gap.
    EXPECT_EQ(Bitmanip::write(1u, out, 6), 4u);
    EXPECT_EQ(out, (Bytes{0xAA, 0xBB, 0, 0, 0, 0, 0, 0, 0, 1}));

    // A write inside the vector overwrites and keeps the size.
    EXPECT_EQ(Bitmanip::write<unsigned short>(0x1234, out, 1), 2u);
    EXPECT_EQ(out, (Bytes{0xAA, 0x12, 0x34, 0, 0, 0, 0, 0, 0, 1}));

    // A write straddling the end grows only by what is missing.
    EXPECT_EQ(Bitmanip::write(0x0A0B0C0D, out, 8), 4u);
    // Offset 8 plus four bytes needs size 12, so the ten-byte vector gains two.
    EXPECT_EQ(out, (Bytes{0xAA, 0x12, 0x34, 0, 0, 0, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D}));
}
