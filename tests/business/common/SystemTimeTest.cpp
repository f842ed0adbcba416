/*
 * Brackets each call between two readings of the system clock, so the checks need no fixed time.
 */
#include "common/SystemTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace zb = zemto::business;

namespace {

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(SystemTime, IsTheClockInMilliseconds)
{
    const int64_t before = nowMs();
    const int64_t reading = zb::__getSystemTime();
    EXPECT_LE(before, reading);
    EXPECT_LE(reading, nowMs());
}

TEST(CurrentSystemTime, AppendsThreeDigitsCarryingN)
{
    struct Case {
        int32_t n;
        int64_t lastThree;
        int64_t carry; // added to the millisecond part by n
    };
    // The text is the milliseconds times 1000 plus n. With n = -1, a clock at 5000 gives 4999999:
    // the last three digits are 999 and the part before them is 4999, one less than the clock,
    // hence the carry of -1.
    for (const Case c : {Case{0, 0, 0}, Case{5, 5, 0}, Case{-1, 999, -1}, Case{1234, 234, 1}}) {
        SCOPED_TRACE(c.n);
        const int64_t before = nowMs();
        const std::string text = zb::__getCurrentSystemTime(c.n);
        const int64_t after = nowMs();
        ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
        const int64_t value = std::stoll(text);
        EXPECT_EQ(value % 1000, c.lastThree);
        EXPECT_GE(value / 1000, before + c.carry);
        EXPECT_LE(value / 1000, after + c.carry);
    }
}

} // namespace
