// The receive interval as read back from the settings panel's box, and the
// authentication item a stored text selects.
#include "AccountFields.h"

#include <gtest/gtest.h>

namespace {

// Spaces and a sign may come before the digits, and reading ends at the first character that is no
// digit, so "  30 min" gives 30. A number outside the int range gives 0, not the nearest limit:
// 2147483647 is kept, 2147483648 becomes 0.
TEST(AccountFields, LeadingMinutesReadsTheNumberAtTheStartWithinAnInt)
{
    struct Case {
        const char* text;
        int minutes;
    } const cases[] = {
        {"15", 15},
        {"0", 0},
        {"  30 min", 30},
        {"007", 7},
        {"-5", -5},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"min 15", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"99999999999999999999999999999999", 0},
        {"-2147483649", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::mail::leadingMinutes(c.text), c.minutes) << c.text;
}

TEST(AccountFields, OnlyTheTwoOtherItemsSelectThemselves)
{
    EXPECT_EQ(zemto::mail::verifyChoiceIndex("自定义"), 1);
    EXPECT_EQ(zemto::mail::verifyChoiceIndex("不需要验证"), 2);
    // The match is exact: one trailing space is enough to fall back to 0.
    for (const char* other : {"和收件服务器相同", "", "自定义 ", "custom"})
        EXPECT_EQ(zemto::mail::verifyChoiceIndex(other), 0) << other;
}

} // namespace
