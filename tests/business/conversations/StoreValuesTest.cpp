/*
 * Checks the two helpers that turn loose input into plain values: parseDecimal takes a text only
 * if all of it is a signed 64-bit decimal, and jsonMemberText gives texts and whole numbers as
 * text and an empty string for the rest.
 */
#include "message/StoreValues.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using zemto::business::jsonMemberText;
using zemto::business::parseDecimal;

namespace {

TEST(StoreValues, DecimalTextsAreReadWholeOrNotAtAll)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"20", true, 20},
        {"-5", true, -5},
        {"+7", true, 7},
        {"007", true, 7},
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", false, 0}, // one past the range
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"1.5", false, 0},
        {"0x10", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects 42, so it shows that a refused text leaves the output as it was.
        int64_t value = 42;
        EXPECT_EQ(parseDecimal(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 42);
    }
}

TEST(StoreValues, JsonMembersReadAsText)
{
    Json::Value object(Json::objectValue);
    object["text"] = "文本";
    object["int"] = -3;
    // The largest unsigned 64-bit number; a detour through a signed type would not give this text.
    object["big"] = Json::UInt64(18446744073709551615ULL);
    // Held as a floating-point number but whole in value, so it reads as "4", while 1.5 reads as
    // empty instead of being rounded.
    object["whole"] = 4.0;
    object["fraction"] = 1.5;
    object["flag"] = true;
    object["null"] = Json::Value();
    object["list"] = Json::Value(Json::arrayValue);
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"text", "文本"}, {"int", "-3"}, {"big", "18446744073709551615"}, {"whole", "4"},
        {"fraction", ""}, {"flag", ""},  {"null", ""},                     {"list", ""},
        {"missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(jsonMemberText(object, c.key), c.text);
    }
    // Looking up a key in a value that is no object is an error in jsoncpp, so the helper has to
    // check the type first.
    EXPECT_EQ(jsonMemberText(Json::Value(Json::arrayValue), "text"), "");
    EXPECT_EQ(jsonMemberText(Json::Value("text"), "text"), "");
}

} // namespace
