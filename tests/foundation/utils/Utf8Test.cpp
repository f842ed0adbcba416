/*
 * Pins down how toValidUtf8 repairs text, with one table of well-formed strings that must come
 * back unchanged and one of broken strings paired with the exact replacements expected.
 */
#include "utils/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using mivat::utils::toValidUtf8;

namespace {

const std::string kR = "\xEF\xBF\xBD"; // U+FFFD

TEST(Utf8Test, WellFormedTextComesBackByteForByte)
{
    // The explicit length keeps the last string from ending at its first NUL. 12 counts the
    // literal's 11 bytes plus its terminator, so a trailing NUL is covered too.
    for (const std::string& text : {std::string(), std::string("plain ASCII"), std::string("张三 ok"),
                                   std::string("\xC2\x80\xDF\xBF"),                 // two-byte ends
                                   std::string("\xE0\xA0\x80\xED\x9F\xBF\xEF\xBF\xBF"), // three-byte edges
                                   std::string("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"),     // four-byte edges
                                   std::string("nul \0 and \x7F", 12)}) {
        EXPECT_EQ(toValidUtf8(text), text);
    }
}

// One replacement per maximal subpart of an ill-formed sequence.
TEST(Utf8Test, IllFormedSequencesBecomeOneReplacementEach)
{
    // The count depends on how far the bytes could still begin a valid character: E5 BC is a good
    // prefix and gives one replacement, while ED cannot be followed by A0, so ED A0 80 gives
    // three.
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"lone continuation bytes", "a\x80\xBF" "b", "a" + kR + kR + "b"},
        {"bytes that never start a sequence", "\xC0\xC1\xF5\xFF", kR + kR + kR + kR},
        {"overlong two-byte form", "\xC0\xAF", kR + kR},
        {"overlong three-byte form", "\xE0\x80\xAF", kR + kR + kR},
        {"surrogate", "\xED\xA0\x80", kR + kR + kR},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kR + kR + kR + kR},
        {"cut short at the end", "ok\xE5\xBC", "ok" + kR},
        {"cut short before ASCII", "\xF0\x9F\x98" "x", kR + "x"},
        {"cut short before another lead", "\xE5\xBC\xE5\xBC\xA0", kR + "\xE5\xBC\xA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toValidUtf8(c.in), c.out) << c.what;
}

} // namespace
