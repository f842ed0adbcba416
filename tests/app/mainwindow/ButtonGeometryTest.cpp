/*
 * Checks the button geometry and colour functions on plain numbers, without opening a window. The
 * tables run each row through EXPECT checks, so the rows after a wrong one still run. The focus
 * mark is covered in stages: lookFill gives the colour under it, focusMarkColour chooses from that
 * fill and the surroundings, focusMarkRect places the ring's outer edge, and ringBars splits the
 * ring into bars.
 */
#include "ButtonGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

TEST(AppButtonGeometry, RoundedCaptionOrigin)
{
    struct Case {
        int look;
        size_t characters;
        int height;
        int offset;
        wxPoint origin;
    };
    // The y is trunc(height / 5.5): 25 and 26 both give 4, and 11 gives exactly 2. In look 1 the x
    // falls with the length, and an empty caption lands where four characters do. The offset moves
    // x only: 23 + 6 = 29.
    const Case cases[] = {
        {1, 1, 25, 0, {31, 4}},
        {1, 2, 25, 0, {23, 4}},
        {1, 4, 25, 0, {12, 4}},
        {1, 0, 25, 0, {12, 4}},
        {0, 1, 25, 0, {23, 4}}, // the grey look ignores the length
        {0, 4, 25, 0, {23, 4}},
        {1, 2, 26, 0, {23, 4}},
        {0, 2, 40, 0, {23, 7}}, // trunc(40 / 5.5)
        {1, 2, 25, 6, {29, 4}},
        {1, 2, 11, 0, {23, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::app::roundedCaptionOrigin(c.look, c.characters, c.height, c.offset), c.origin)
            << "look " << c.look << ", " << c.characters << " characters, height " << c.height;
}

TEST(AppButtonGeometry, ImageAndCaptionCentredSideBySide)
{
    using zemto::app::imageTextLayout;
    // Both: the pair is centred, the caption starts gap - 1 after the image.
    auto both = imageTextLayout({100, 40}, true, {20, 20}, true, {30, 14}, 5);
    EXPECT_TRUE(both.drawImage);
    EXPECT_TRUE(both.drawText);
    // The pair is 20 + 5 + 30 = 55 wide, so the image starts at trunc((100 - 55) / 2) = 22 and the
    // caption at 22 + 20 + 5 - 1 = 46. Each part is centred vertically by itself.
    EXPECT_EQ(both.image, wxPoint(22, 10));
    EXPECT_EQ(both.text, wxPoint(46, 13));

    auto textOnly = imageTextLayout({100, 40}, false, {}, true, {31, 15}, 5);
    EXPECT_FALSE(textOnly.drawImage);
    EXPECT_EQ(textOnly.text, wxPoint(34, 12)); // halves truncate

    auto imageOnly = imageTextLayout({20, 20}, true, {20, 20}, false, {}, 5);
    EXPECT_TRUE(imageOnly.drawImage);
    EXPECT_FALSE(imageOnly.drawText);
    EXPECT_EQ(imageOnly.image, wxPoint(0, 0));

    auto nothing = imageTextLayout({20, 20}, false, {}, false, {}, 5);
    EXPECT_FALSE(nothing.drawImage);
    EXPECT_FALSE(nothing.drawText);

    // Too small a button: the parts move left and up, toward zero.
    auto cramped = imageTextLayout({10, 10}, true, {20, 20}, true, {30, 14}, 5);
    // (10 - 55) / 2 = -22.5 becomes -22; rounding down would give -23.
    EXPECT_EQ(cramped.image, wxPoint(-22, -5));
}

TEST(AppButtonGeometry, RoundButtonCaption)
{
    EXPECT_EQ(zemto::app::roundButtonCaptionOrigin(true, 24, 60, 20, 0, 5, 7), wxPoint(28, 20));
    EXPECT_EQ(zemto::app::roundButtonCaptionOrigin(false, 0, 60, 20, 3, 5, 7), wxPoint(10, 10));
}

TEST(AppButtonGeometry, PlottedCircleIsClosedAndOnTheRadius)
{
    const wxPoint centre(30, 30);
    const std::vector<wxPoint> points = zemto::app::plottedCircle(centre, 30);
    // An ASSERT, because front() needs a point to return. At 0.01 radians a step, 36000 points
    // span 360 radians, about 57 turns, so the outline is traced many times over.
    ASSERT_GE(points.size(), 36000u);
    // The first step is 0.01 radians: (trunc(30 sin 0.01), trunc(30 cos 0.01)).
    EXPECT_EQ(points.front(), wxPoint(30, 59));
    double nearest = 1e9;
    double farthest = 0;
    int largestStep = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double distance = std::hypot(points[i].x - centre.x, points[i].y - centre.y);
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
        if (i > 0)
            largestStep = std::max({largestStep, std::abs(points[i].x - points[i - 1].x),
                                    std::abs(points[i].y - points[i - 1].y)});
    }
    // Truncating the offsets only pulls a point toward the centre, by less than a pixel on each
    // axis, so it stays within about 1.42 of the radius. A step of 0.01 radians is 0.3 pixels of
    // arc, too short to skip a pixel.
    EXPECT_LE(farthest, 30.0);
    EXPECT_GE(nearest, 28.0);
    EXPECT_LE(largestStep, 1); // no gaps in the outline
}

TEST(AppButtonGeometry, ContrastRatioOfKnownPairs)
{
    using zemto::app::contrastRatio;
    const wxColour black(0, 0, 0), white(255, 255, 255);
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(wxColour(82, 82, 82), wxColour(82, 82, 82)), 1.0, 1e-9);
    // Published figures: mid grey #777 on white is 4.48:1, the orange look's
    // white caption reads at 2.94:1.
    EXPECT_NEAR(contrastRatio(wxColour(0x77, 0x77, 0x77), white), 4.48, 0.01);
    // Under 3:1, so a white focus mark would not do on this fill; the orange rows of the next test
    // expect black.
    EXPECT_NEAR(contrastRatio(zemto::app::kOrangeFill, white), 2.94, 0.01);
}

// The mark on every fill the client paints its buttons with, within every
// background they stand on: at least 3:1 against both.
TEST(AppButtonGeometry, FocusMarkStandsOutOnEveryLook)
{
    using namespace zemto::app;
    const wxColour black(0, 0, 0), white(255, 255, 255);
    const wxColour dialogContent(250, 251, 252), mailButton(242, 242, 242), dialogFrame(225, 225, 225),
        topBar(220, 48, 60), lightBar(249, 187, 18), dark(51, 51, 51), pageGrey(0xf0, 0xf0, 0xf0);
    struct Case {
        int look;
        wxColour background; // the button's own
        wxColour surroundings;
        wxColour mark;
    };
    // On topBar alone both colours pass, white at about 4.6:1 and black at about 4.5:1, and white
    // is expected. With lightBar inside topBar only black reaches 3:1 against both.
    const Case cases[] = {
        {0, dialogContent, dialogContent, black},
        {0, mailButton, dialogContent, black},
        {0, dialogFrame, dialogFrame, black},
        {1, dialogContent, dialogContent, black},
        {1, mailButton, dialogContent, black},
        {1, white, white, black},
        {2, dialogContent, dialogContent, black},
        {2, pageGrey, pageGrey, black},
        {2, lightBar, topBar, black},
        {2, topBar, topBar, white},
        {2, dark, dark, white},
        {2, kOrangeFill, dialogContent, black},
    };
    for (const Case& c : cases) {
        const wxColour fill = lookFill(c.look, c.background);
        const wxColour mark = focusMarkColour(fill, c.surroundings);
        SCOPED_TRACE("look " + std::to_string(c.look) + " on " + std::to_string(c.background.Red()) + "," +
                     std::to_string(c.background.Green()) + "," + std::to_string(c.background.Blue()));
        EXPECT_EQ(mark, c.mark);
        EXPECT_GE(contrastRatio(mark, fill), 3.0);
        EXPECT_GE(contrastRatio(mark, c.surroundings), 3.0);
    }
    // The looks' own fills, whatever the background says.
    EXPECT_EQ(lookFill(0, topBar), kGreyFill);
    EXPECT_EQ(lookFill(1, topBar), kOrangeFill);
    EXPECT_EQ(lookFill(2, topBar), topBar);
}

TEST(AppButtonGeometry, FocusMarkLiesOnePixelInsideTheShape)
{
    using zemto::app::focusMarkRect;
    struct Case {
        int look;
        wxSize button;
        wxRect ring;
    };
    // The shape of looks 0 and 1 is cut to the button, then loses a pixel on each side. The ring
    // is two pixels thick: a button 7 wide leaves 5 and a hole of 1, while 6 leaves 4 and no hole,
    // hence the empty rectangle.
    const Case cases[] = {
        {0, {70, 25}, {1, 1, 68, 23}},
        {1, {70, 26}, {1, 1, 68, 23}},    // the shape stays 25 high
        {1, {100, 40}, {1, 1, 68, 23}},   // and 70 wide
        {0, {50, 20}, {1, 1, 48, 18}},    // clipped to a smaller button
        {2, {100, 40}, {1, 1, 98, 38}},   // no shape: the whole button
        {2, {7, 7}, {1, 1, 5, 5}},        // the smallest ring with a hole
        {2, {6, 20}, {}},                 // too narrow for one
        {3, {70, 25}, {}},                // a look that paints nothing
        {-1, {70, 25}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(focusMarkRect(c.look, c.button), c.ring) << "look " << c.look << ", " << c.button.x << " x "
                                                          << c.button.y;
}

TEST(AppButtonGeometry, RingBarsCoverTheEdgeOnceAndLeaveTheMiddle)
{
    const wxRect outer(1, 1, 68, 23);
    // One counter for each pixel of a 70 by 25 button, which leaves a margin of one pixel around
    // outer. Counts, unlike flags, show bars that overlap at a corner as 2.
    std::vector<int> covered(70 * 25, 0);
    for (const wxRect& bar : zemto::app::ringBars(outer, 2))
        for (int y = bar.y; y <= bar.GetBottom(); ++y)
            for (int x = bar.x; x <= bar.GetRight(); ++x)
                ++covered[y * 70 + x];
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 70; ++x) {
            // The one-argument Deflate changes its rectangle in place, hence the copy of outer.
            const bool inRing = outer.Contains(x, y) && !wxRect(outer).Deflate(2).Contains(x, y);
            EXPECT_EQ(covered[y * 70 + x], inRing ? 1 : 0) << x << "," << y;
        }
}

} // namespace
