/*
 * Exercises the C-facing edge of the business layer, where texts cross as a pointer and a length
 * instead of a terminated string. A result is first stored as one JSON line in the global
 * g_strJsonData along with its length, and the caller then fetches it into its own buffer, which
 * empties the global. The remaining cases cover the opposite direction, from C bytes to a string,
 * and the optional completion hook.
 */
#include "common/CInterface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace zb = zemto::business;

namespace {

TEST(GetJsonData, CopiesWithoutNulAndEmptiesOnlyWhenTheBufferIsLargeEnough)
{
    // The character takes three bytes in UTF-8, so the stored text is 22 bytes long; lengths here
    // count bytes, not characters.
    zb::g_strJsonData = "{\"description\":\"好\"}\n";
    const int length = static_cast<int>(zb::g_strJsonData.size());
    std::vector<char> buffer(64, '#');

    // One byte too few is refused with nothing written and the stored text kept, so the caller can
    // retry with a larger buffer.
    EXPECT_EQ(_getJsonData(buffer.data(), length - 1), -200);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(_getJsonData(buffer.data(), -1), -200);
    EXPECT_EQ(_getJsonData(nullptr, length), -200);
    EXPECT_EQ(zb::g_strJsonData.size(), static_cast<size_t>(length));

    EXPECT_EQ(_getJsonData(buffer.data(), length), 0);
    EXPECT_EQ(std::string(buffer.data(), length), "{\"description\":\"好\"}\n");
    // The byte after the copy is still the filler, which shows that no terminator is written; the
    // caller must rely on the length.
    EXPECT_EQ(buffer[length], '#');
    EXPECT_TRUE(zb::g_strJsonData.empty());

    buffer.assign(64, '#');
    // With the text already fetched, a second call succeeds and writes nothing. A null buffer is
    // then accepted for length 0, while a negative length is still refused.
    EXPECT_EQ(_getJsonData(buffer.data(), 64), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(_getJsonData(nullptr, 0), 0);
    EXPECT_EQ(_getJsonData(buffer.data(), -1), -200);
}

TEST(StoreJsonResult, AddsTheDescriptionInKeyOrderAndCountsTheLineFeed)
{
    struct Case {
        std::string json;
        std::string description;
        std::string stored;
    };
    // Non-object JSON such as "[1,2]" is dropped and only the description remains. The value
    // 18446744073709551615 is the largest unsigned 64-bit number and must keep every digit.
    const std::vector<Case> cases = {
        {"", "", "{\"description\":\"\"}\n"},
        {"", "密码错误", "{\"description\":\"密码错误\"}\n"},
        {"{\"userId\":18446744073709551615,\"a\":\"x\"}\n", "ok",
         "{\"a\":\"x\",\"description\":\"ok\",\"userId\":18446744073709551615}\n"},
        // The call's own description does not survive the call's message text.
        {"{\"description\":\"inner\"}", "outer", "{\"description\":\"outer\"}\n"},
        {"[1,2]", "d", "{\"description\":\"d\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        int length = -1;
        zb::storeJsonResult(c.json, c.description, &length);
        EXPECT_EQ(zb::g_strJsonData, c.stored);
        EXPECT_EQ(length, static_cast<int>(c.stored.size()));
    }
    // The length pointer is optional; the text is stored all the same.
    zb::storeJsonResult("", "no length pointer", nullptr);
    EXPECT_EQ(zb::g_strJsonData, "{\"description\":\"no length pointer\"}\n");
}

TEST(TextFromC, MakesTextsOfAnyBytesAndRefusesWhatCannotBeRead)
{
    std::string out = "old";
    // A null pointer is a valid empty text when the length is 0, and it replaces the old content.
    EXPECT_TRUE(zb::textFromC(nullptr, 0u, out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(zb::textFromC("a\0b", 3u, out));
    EXPECT_EQ(out, std::string("a\0b", 3));
    EXPECT_TRUE(zb::textFromC("abc", 2, out));
    EXPECT_EQ(out, "ab");

    out = "kept";
    // A refused call must not touch the output, so the value set above survives all three.
    EXPECT_FALSE(zb::textFromC(nullptr, 1u, out));
    EXPECT_FALSE(zb::textFromC("abc", -1, out));
    EXPECT_FALSE(zb::textFromC(nullptr, INT_MAX, out));
    EXPECT_EQ(out, "kept");
}

} // namespace

#include "common/CallCompleted.h"

namespace {

std::string hookSeen;

TEST(OnCallCompleted, HandsCommandCodeAndMessageToTheHookWhenOneIsSet)
{
    zb::_onCallCompleted("login_01", -3, "ignored"); // no hook: nothing happens
    zb::__onCallCompleted = [](const char* command, int commandLength, int code, const char* message,
                               int messageLength) {
        hookSeen = std::string(command, commandLength) + "|" + std::to_string(code) + "|" +
                   std::string(message, messageLength);
    };
    // 13 bytes: two characters of three bytes, a zero byte, two more characters. The explicit
    // length keeps the part after the zero, and the 12-byte prefix "login_01|-3|" brings the
    // expected text to 25.
    zb::_onCallCompleted("login_01", -3, std::string("密码\0错误", 13));
    // The hook is a global pointer, so it is cleared to keep later calls in this process from
    // reaching it.
    zb::__onCallCompleted = nullptr;
    EXPECT_EQ(hookSeen, std::string("login_01|-3|密码\0错误", 25));
}

} // namespace
