// How tall the hint and confirmation dialogs are for their question, without
// a display: the usual height while the question fits, grown by what it
// lacks up to the screen, and scrolling beyond.
#include "QuestionHeight.h"

#include <gtest/gtest.h>

namespace {

using zemto::mail::questionHeight;

TEST(QuestionHeight, GrowsByWhatTheQuestionLacksAndScrollsBeyondTheScreen)
{
    // The confirmation dialog: 200 high, 76 for the question; a screen
    // that lets the dialog take 984.
    const struct {
        const char* name;
        int usual, room, text, screen;
        int dialog, shown;
        bool scrolls;
    } cases[] = {
        {"one line", 200, 76, 19, 984, 200, 19, false},
        {"exactly the room", 200, 76, 76, 984, 200, 76, false},
        {"a pixel more", 200, 76, 77, 984, 201, 77, false},
        {"ten lines", 200, 76, 190, 984, 314, 190, false},
        {"exactly the screen", 200, 76, 860, 984, 984, 860, false},
        {"a pixel over the screen", 200, 76, 861, 984, 984, 860, true},
        {"far over the screen", 200, 76, 5000, 984, 984, 860, true},
        {"a screen lower than the dialog", 200, 76, 300, 150, 200, 76, true},
        {"a screen lower than the dialog, question fits", 200, 76, 40, 150, 200, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = questionHeight(c.usual, c.room, c.text, c.screen);
        EXPECT_EQ(fit.dialog, c.dialog);
        EXPECT_EQ(fit.text, c.shown);
        EXPECT_EQ(fit.scrolls, c.scrolls);
    }
}

} // namespace
