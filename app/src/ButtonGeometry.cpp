/*
 * Computes the geometry and colours of painted buttons: where a caption and picture go, which fill
 * a look has, and where its focus ring lies. Nothing here draws or keeps state; each function
 * derives its result from its arguments and constants. For the ring, focusMarkRect gives the
 * outline, ringBars cuts an outline into four fillable bars, and focusMarkColour picks black or
 * white by contrast.
 */
#include "ButtonGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/defs.h>

namespace zemto::app {

long paintedButtonStyle(long style)
{
    // A style that already names a border keeps it, since adding wxBORDER_NONE would mix two
    // border flags.
    return (style & wxBORDER_MASK) ? style : style | wxBORDER_NONE;
}

wxPoint roundedCaptionOrigin(int look, size_t characters, int height, int textOffset)
{
    int left = 23;
    // Look 1 starts longer captions further left; a count of zero also gets 12.
    if (look == 1)
        left = characters == 1 ? 31 : characters == 2 ? 23 : 12;
    return wxPoint(textOffset + left, static_cast<int>(height / 5.5));
}

ImageTextLayout imageTextLayout(const wxSize& button, bool hasImage, const wxSize& image, bool hasText,
                                const wxSize& text, int gap)
{
    ImageTextLayout layout;
    if (hasText) {
        layout.drawText = true;
        layout.text.y = (button.y - text.y) / 2;
        if (hasImage) {
            // Picture, gap and text are centred as one block: button 100, image 20, text 40 and
            // gap 6 give x = 17 and text at 42. Content wider than the button makes x negative.
            const int x = (button.x - image.x - text.x - gap) / 2;
            layout.drawImage = true;
            layout.image = wxPoint(x, (button.y - image.y) / 2);
            layout.text.x = x + image.x + gap - 1;
        } else {
            layout.text.x = (button.x - text.x) / 2;
        }
    } else if (hasImage) {
        layout.drawImage = true;
        layout.image = wxPoint((button.x - image.x) / 2, (button.y - image.y) / 2);
    }
    return layout;
}

wxPoint roundButtonCaptionOrigin(bool hasImage, int imageWidth, int height, int textHeight, int textOffset,
                                 int gap, int textMargin)
{
    if (hasImage)
        return wxPoint(imageWidth + textOffset + gap - 1, (height - textHeight) / 2);
    // Without a picture the caption takes a quarter of the spare height above it, so it sits
    // higher than centred.
    return wxPoint(textOffset + textMargin, (height - textHeight) / 4);
}

double relativeLuminance(const wxColour& colour)
{
    const auto linear = [](unsigned char value) {
        const double s = value / 255.0;
        // Undoes the sRGB gamma, as the weights below apply to linear light.
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red()) + 0.7152 * linear(colour.Green()) + 0.0722 * linear(colour.Blue());
}

double contrastRatio(const wxColour& a, const wxColour& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Argument order does not matter, and 0.05 keeps the divisor above zero: black against white
    // gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour focusMarkColour(const wxColour& fill, const wxColour& surroundings)
{
    const wxColour black(0, 0, 0);
    const wxColour white(255, 255, 255);
    const auto weaker = [&](const wxColour& mark) {
        return std::min(contrastRatio(mark, fill), contrastRatio(mark, surroundings));
    };
    // Each candidate counts by its worse contrast, so the mark must stand out from both fill and
    // surroundings; a tie goes to black.
    return weaker(black) >= weaker(white) ? black : white;
}

wxColour lookFill(int look, const wxColour& background)
{
    if (look == 0)
        return kGreyFill;
    if (look == 1)
        return kOrangeFill;
    return background;
}

wxRect focusMarkRect(int look, const wxSize& button)
{
    wxRect area;
    if (look == 0 || look == 1)
        area = wxRect(0, 0, kRoundedWidth, kRoundedHeight).Intersect(wxRect(button));
    else if (look == 2)
        area = wxRect(button);
    else
        return wxRect();
    // A ring needs room for its two sides and a hole between them.
    if (area.width < 2 + 2 * kFocusMarkWidth + 1 || area.height < 2 + 2 * kFocusMarkWidth + 1)
        return wxRect();
    // This inset uses the 2 in the size check above.
    return area.Deflate(1);
}

std::array<wxRect, 4> ringBars(const wxRect& outer, int width)
{
    // Top and bottom bars own the corners and the side bars fit between them, so no pixel is
    // covered twice. The outline must be at least twice the width high.
    return {wxRect(outer.x, outer.y, outer.width, width),
            wxRect(outer.x, outer.GetBottom() + 1 - width, outer.width, width),
            wxRect(outer.x, outer.y + width, width, outer.height - 2 * width),
            wxRect(outer.GetRight() + 1 - width, outer.y + width, width, outer.height - 2 * width)};
}

std::vector<wxPoint> plottedCircle(const wxPoint& centre, double radius)
{
    std::vector<wxPoint> points;
    bool first = true;
    wxPoint last;
    double angle = 0;
    for (int step = 1; step <= 36000; ++step) {
        angle += 0.01;
        const wxPoint point(centre.x + static_cast<int>(radius * std::sin(angle)),
                            centre.y + static_cast<int>(radius * std::cos(angle)));
        if (!first) {
            // Fill a gap of two or more pixels along the longer axis.
            const int dx = point.x - last.x;
            const int dy = point.y - last.y;
            const int steps = std::max(std::abs(dx), std::abs(dy));
            // A step from (0,0) to (3,1) adds (1,0) and (2,0); neighbouring or equal points add
            // nothing.
            for (int i = 1; i < steps; ++i)
                points.emplace_back(last.x + dx * i / steps, last.y + dy * i / steps);
        }
        points.push_back(point);
        last = point;
        first = false;
    }
    return points;
}

} // namespace zemto::app
