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
    EXPECT_LE(farthest, 30.0);
    EXPECT_GE(nearest, 28.0);
    EXPECT_LE(largestStep, 1); // no gaps in the outline
}

} // namespace
