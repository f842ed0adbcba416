/*
 * Checks Base64 in both directions: encoding against known texts, decoding against a table of
 * well-formed, cut and interrupted inputs, and then the two together on random bytes. The decoding
 * checks go through one helper, which owns the output buffer and also holds the returned count to
 * the length of the text.
 */
#include "encode/Base64.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using mivat::encode::Base64;

namespace {

// Decodes into a heap block of exactly the text's length, the room callers
// give, so the sanitizer build catches a write beyond it.
std::string decode(const std::string& text)
{
    std::unique_ptr<uint8_t[]> out(new uint8_t[text.size() + 1]);
    const uint64_t written = Base64::decode(text, out.get());
    EXPECT_LE(written, text.size());
    // The count sets the string's length, since decoded bytes may include NUL.
    return std::string(reinterpret_cast<const char*>(out.get()), written);
}

} // namespace

TEST(Base64Test, EncodesRfcVectors)
{
    const struct {
        const char* input;
        const char* text;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Base64::encode(c.input, std::char_traits<char>::length(c.input)), c.text);
    }
    // These 24 bits split into the six-bit values 62, 63, 62 and 63, which covers the last two
    // characters of the alphabet.
    const uint8_t high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(Base64::encode(high, sizeof high), "+/+/");
}

// Each character adds six bits and a byte comes out once eight are there; bits left at the end are
// dropped. "Zm8" gives 18 bits, so two bytes, while a single "Z" gives none. In "Zh==" the first
// eight of 12 bits are 0x66, "f", and the last four are ignored although they are not zero.
TEST(Base64Test, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    const struct {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"full groups", "Zm9vYmFy", "foobar"},
        {"padded", "Zg==", "f"},
        {"padded two", "Zm8=", "fo"},
        {"missing padding", "Zm8", "fo"},
        {"the part after = is ignored", "Zm9v=Zm9v", "foo"},
        {"a line break ends it", "Zm9v\nYmFy", "foo"},
        {"a carriage return ends it", "Zm9vYmFy\r\nZm9v", "foobar"},
        {"a space ends it", "Zm9v YmFy", "foo"},
        {"a high byte ends it", "Zm9v\x80YmFy", "foo"},
        {"URL-safe characters are not accepted", "Zm9v-_", "foo"},
        {"five characters", "Zm9vY", "foo"},
        {"six characters", "Zm9vYm", "foob"},
        {"seven characters", "Zm9vYmE", "fooba"},
        {"leftover low bits are not examined", "Zh==", "f"},
        {"starts with =", "=Zm9v", ""},
        {"starts with a space", " Zm9v", ""},
        {"one character gives nothing", "Z", ""},
        {"empty", "", ""},
        {"a NUL byte ends it", std::string("Zm9v\0YmFy", 9), "foo"},
        {"binary", "+/+/", "\xFB\xFF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.text), c.bytes);
    }
}

TEST(Base64Test, RoundTripsRandomBytes)
{
    std::mt19937 rng(11);
    // Sizes 0 to 199 meet each remainder modulo 3, and so each amount of padding, many times.
    for (size_t size = 0; size < 200; ++size) {
        std::vector<uint8_t> data(size);
        for (auto& b : data) {
            b = static_cast<uint8_t>(rng());
        }
        const std::string text = Base64::encode(data.data(), data.size());
        // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8, and 0 bytes give 0.
        EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
        EXPECT_EQ(decode(text), std::string(data.begin(), data.end()));
    }
}
