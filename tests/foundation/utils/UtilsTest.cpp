/*
 * Checks the text, hex, time and file helpers of mivat::utils against fixed expectations, largely
 * through tables whose rows name the edge cases. Two helpers contain the outside state the tests
 * touch: ZoneGuard swaps the process's TZ for the length of a scope, and the UtilsFiles fixture
 * gives each of its tests a fresh temporary folder. File failures are expected to be quiet, so a
 * failed read shows up as empty text and a failed write as nothing at all.
 */
#include "utils/Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace mivat::utils;

TEST(UtilsText, SplitString)
{
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> parts;
    };
    // Empty pieces are kept at the front and in the middle but dropped at the very end, so ",,"
    // gives two pieces, not three. Matching runs left to right: "a:::b" splits at the first "::"
    // and leaves ":b". An empty delimiter never matches, and empty text gives no pieces.
    const Case cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {"a,b,", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {",,", ",", {"", ""}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {"a::b", "::", {"a", "b"}},
        {"a:::b", "::", {"a", ":b"}},
        {"host1;host2", ";", {"host1", "host2"}},
        {"abc", "", {"abc"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        // Starts non-empty to prove that splitString discards the old contents instead of
        // appending.
        std::vector<std::string> parts{"left over"};
        splitString(c.text, parts, c.delimiter);
        EXPECT_EQ(parts, c.parts) << "'" << c.text << "' at '" << c.delimiter << "'";
    }
}

TEST(UtilsText, ReplaceString)
{
    struct Case {
        std::string text, search, replacement;
        int count;
        std::string result;
    };
    // A count of zero or below means no limit; with 2, "aaa" becomes "aa" + "aa" + "a", five
    // letters. Inserted text is not searched again, or replacing "a" by "aa" would never end. An
    // empty search string changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", 0, "aaaaaa"},
        {"aaa", "a", "aa", 2, "aaaaa"},
        {"aaa", "a", "aa", -1, "aaaaaa"},
        {"aaa", "a", "", 0, ""},
        {"a-b-c", "-", "+", 1, "a+b-c"},
        {"abab", "ab", "b", 0, "bb"},
        {"xyz", "q", "r", 0, "xyz"},
        {"xyz", "", "r", 0, "xyz"},
        {"", "a", "b", 0, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        replaceString(text, c.search, c.replacement, c.count);
        EXPECT_EQ(text, c.result) << c.text << " / " << c.search << " -> " << c.replacement
                                  << " x" << c.count;
    }
}

TEST(UtilsText, TrimAndAffixes)
{
    EXPECT_EQ(trim("  x y  "), "x y");
    // Only spaces are trimmed; tabs and line ends count as content.
    EXPECT_EQ(trim("\tx "), "\tx");
    EXPECT_EQ(trim("x\n"), "x\n");
    EXPECT_EQ(trim("    "), "");
    EXPECT_EQ(trim(""), "");

    EXPECT_TRUE(startsWith("abc", "ab"));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_TRUE(startsWith("abc", "abc"));
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_FALSE(startsWith("abc", "bc"));
    EXPECT_TRUE(endsWith("abc", "bc"));
    EXPECT_TRUE(endsWith("abc", ""));
    EXPECT_FALSE(endsWith("bc", "abc"));
    EXPECT_FALSE(endsWith("abc", "ab"));
}

TEST(UtilsText, Utf8LengthAndCut)
{
    // The literal is split because "b" is a hex digit and would otherwise be taken into the escape
    // before it.
    const std::string mixed = "a\xE4\xB8\xAD" "b"; // a, U+4E2D, b
    struct Case {
        std::string text;
        uint64_t length;
        uint64_t width;
        std::string cut;
    };
    // Length counts characters, width counts columns, and the multi-byte characters here take two
    // columns each. A character is kept whole if a column is left where it starts: at width 2, "a"
    // uses one and U+4E2D still fits in, though it ends at column 3. "b" then needs width 4.
    const Case cases[] = {
        {mixed, 3, 2, "a\xE4\xB8\xAD"},
        {mixed, 3, 1, "a"},
        {mixed, 3, 0, ""},
        {mixed, 3, 3, "a\xE4\xB8\xAD"},
        {mixed, 3, 4, mixed},
        {mixed, 3, 100, mixed},
        {"", 0, 5, ""},
        {"\xC3\xA9\xF0\x9F\x98\x80x", 3, 4, "\xC3\xA9\xF0\x9F\x98\x80"},
        // Stray continuation bytes: one character, no column.
        {"\x80\x80" "ab", 4, 1, "\x80\x80" "a"},
        // A sequence cut short by the end of the text is not read past.
        {"ab\xE4\xB8", 3, 3, "ab\xE4\xB8"},
        {"\xF0", 1, 9, "\xF0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " width " + std::to_string(c.width));
        EXPECT_EQ(stringLength_utf8(c.text), c.length);
        EXPECT_EQ(stringCut_utf8(c.text, c.width), c.cut);
    }
}

TEST(UtilsHex, StrToByte)
{
    struct Case {
        std::string hex;
        uint64_t count;
        std::vector<uint8_t> bytes;
    };
    // The count is in hex digits, not bytes, so 4 digits give 2 bytes, and 0 means the whole text.
    // An odd last digit is dropped. A character that is no hex digit reads as zero: "zz1g" gives
    // 00 10.
    const Case cases[] = {
        {"cbf3678b", 4, {0xCB, 0xF3}},
        {"cbf3678b", 0, {0xCB, 0xF3, 0x67, 0x8B}},
        {"CBF3678B", 0, {0xCB, 0xF3, 0x67, 0x8B}},
        {"abc", 0, {0xAB}},
        {"abc", 3, {0xAB}},
        {"", 0, {}},
        // Asking for more than the text holds reads only the text.
        {"0aff", 64, {0x0A, 0xFF}},
        {"zz1g", 0, {0x00, 0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex + " n=" + std::to_string(c.count));
        // The filler reveals stray writes. 40 bytes exceed even the 32 that a count of 64 digits
        // could produce, so such an overrun would land inside the vector.
        std::vector<uint8_t> out(40, 0xEE);
        const uint64_t written = strToByte_hex(c.hex, out.data(), c.count);
        // Must be fatal, since the returned count is used as an index below.
        ASSERT_EQ(written, c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + written), c.bytes);
        EXPECT_EQ(out[written], 0xEE) << "wrote past the returned count";
    }
}

TEST(UtilsHex, ByteToStrAndBack)
{
    const uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(byteToStr_hex(bytes, 2), "0AFF");
    EXPECT_EQ(byteToStr_hex(bytes, 0), "");

    // Covers each byte value once; the decoding call leaves out the count and so reads all 512
    // digits.
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    const std::string text = byteToStr_hex(all.data(), all.size());
    ASSERT_EQ(text.size(), 512u);
    std::vector<uint8_t> back(256);
    EXPECT_EQ(strToByte_hex(text, back.data()), 256u);
    EXPECT_EQ(back, all);
}

TEST(UtilsText, ToString)
{
    EXPECT_EQ(toString(-42L), "-42");
    EXPECT_EQ(toString(1700000000123L), "1700000000123");
    EXPECT_EQ(toString(0), "0");
}

// Pins the local time zone for one test and restores the previous one.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard()
    {
        // An unset TZ is put back by unsetting it, as an empty value would mean something else.
        // tzset then makes the C library take up the change.
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<std::string> previous_;
};

TEST(UtilsTime, LocalTextRoundTrip)
{
    // Central European time with its daylight-saving rule, written out so no
    // time-zone database is needed.
    const ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* text;
        int64_t seconds;
    };
    const Case cases[] = {
        {"2024-03-05 07:08:09", 1709618889}, // winter, UTC+1
        {"2024-07-01 12:00:00", 1719828000}, // summer, UTC+2
        {"1970-01-01 01:00:00", 0},
        {"2038-01-19 04:14:08", 2147483648}, // past 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeFromString(c.text), c.seconds) << c.text;
        EXPECT_EQ(timeToString(c.seconds), c.text);
    }
    // A date without a time is read as local midnight.
    EXPECT_EQ(timeFromString("2024-03-05"), timeFromString("2024-03-05 00:00:00"));
}

TEST(UtilsTime, SleepWithNonPositiveReturns)
{
    // The test passes by returning: a negative wait taken as a huge unsigned one would hang here.
    _sleep(-5);
    _sleep(0);
    _sleep(1);
}

class UtilsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the string must be writable and holds the real
        // folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "utils-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(UtilsFiles, WriteAndReadBytes)
{
    // Holds bytes that text-mode or C-string handling would cut or alter; the length 8 carries the
    // text past its NUL.
    const std::string binary("x\0y\r\n\x1A\xFFz", 8);
    writeFile(at("f"), binary);
    EXPECT_EQ(readFile(at("f")), binary);

    // Rewriting truncates what was there.
    writeFile(at("f"), "ab", 2);
    EXPECT_EQ(readFile(at("f")), "ab");
    writeFile(at("f"), std::string());
    EXPECT_EQ(fs::file_size(at("f")), 0u);
    EXPECT_EQ(readFile(at("f")), "");

    // A missing file, a folder and a pipe all read as empty text, so callers cannot tell them from
    // an empty file.
    EXPECT_EQ(readFile(at("missing")), "");
    EXPECT_EQ(readFile(dir_.string()), "");
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    EXPECT_EQ(readFile(at("fifo")), ""); // must not wait for a writer
    writeFile(at("no-folder/f"), "x"); // ignored failure
    EXPECT_FALSE(fs::exists(at("no-folder")));
}

TEST_F(UtilsFiles, FileMD5)
{
    writeFile(at("abc"), "abc");
    EXPECT_EQ(fileMD5(at("abc")), "900150983cd24fb0d6963f7d28e17f72");
    writeFile(at("empty"), "");
    EXPECT_EQ(fileMD5(at("empty")), "d41d8cd98f00b204e9800998ecf8427e");
    // The same digest as for the empty file, since a missing file is hashed as no bytes.
    EXPECT_EQ(fileMD5(at("missing")), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
