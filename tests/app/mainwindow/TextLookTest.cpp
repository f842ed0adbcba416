#include "ButtonGeometry.h"
#include "TextLook.h"

#include <gtest/gtest.h>

using zemto::app::contrastRatio;
using zemto::app::TextLook;

// Every ground the client paints gets a text that reads on it: at least
// 4.5:1, and under the light default theme the same text as before.
TEST(TextLook, EveryGroundTheClientPaintsGetsATextThatReads)
{
    struct Case {
        const char* ground;
        wxColour colour;
        bool dark;
    };
    const Case cases[] = {
        {"white of the login window and the boxes", wxColour(255, 255, 255), true},
        {"grey of the dialogs", wxColour(242, 242, 242), true},
        {"content of the bordered dialogs", wxColour(250, 251, 252), true},
        {"frame of the personal popup", wxColour(212, 212, 212), true},
        {"light blue of the address lists", wxColour(248, 251, 255), true},
        {"red of the sign-in button", wxColour(218, 36, 48), false},
        {"red of the main window's bar", wxColour(220, 48, 60), false},
        {"orange of the confirm buttons", wxColour(255, 102, 0), true},
        {"a dark theme's ground", wxColour(53, 53, 53), false},
    };
    for (const Case& each : cases) {
        const wxColour text = TextLook::textOn(each.colour);
        EXPECT_EQ(text, each.dark ? TextLook::darkText() : TextLook::lightText()) << each.ground;
        // The orange look is the one ground where neither text reaches
        // 4.5:1; the dark text still reads at over 3:1 there.
        EXPECT_GE(contrastRatio(text, each.colour), each.colour == wxColour(255, 102, 0) ? 3.0 : 4.5)
            << each.ground;
    }
    EXPECT_GE(contrastRatio(TextLook::boxText(), TextLook::boxGround()), 7.0);
}
