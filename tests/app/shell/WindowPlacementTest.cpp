#include "WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(AppWindowPlacement, CentredOnTheScreenAboveTheMinimumWindowHeight)
{
    struct Case {
        wxSize screen;
        int minWindowHeight;
        wxSize window;
        wxPoint expected;
    };
    const Case cases[] = {
        {{1024, 768}, 0, {364, 395}, {330, 186}},
        {{1024, 768}, 27, {364, 395}, {330, 173}},
        {{1025, 769}, 0, {364, 395}, {330, 187}}, // halves truncate
        {{800, 600}, 0, {1000, 700}, {-100, -50}},  // larger than the screen
        {{800, 600}, 0, {1001, 701}, {-100, -50}},  // truncated toward zero, not down
        {{800, 600}, -1, {364, 395}, {218, 103}},   // a toolkit without the metric reports -1
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::app::screenCentredPosition(c.screen, c.minWindowHeight, c.window), c.expected)
            << c.window.x << "x" << c.window.y;
}

TEST(AppWindowPlacement, CentredOnABaseWindow)
{
    EXPECT_EQ(zemto::app::centredOnBasePosition({100, 50}, {1160, 720}, {480, 250}), wxPoint(440, 285));
    EXPECT_EQ(zemto::app::centredOnBasePosition({100, 50}, {200, 100}, {401, 301}), wxPoint(0, -50));
}

} // namespace
