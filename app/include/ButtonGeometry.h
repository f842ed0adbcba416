#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <array>
#include <cstddef>
#include <vector>

// Where the owner-drawn buttons put their parts, as plain functions that need
// no display. All halves truncate toward zero.
namespace zemto::app {

// The window style of a self-painted button: the look is all there is, so a
// style that names no border gets none (a plain control would get a frame).
long paintedButtonStyle(long style);

// The rounded shape of the grey and orange looks: fixed, whatever the
// button's size; the rest of the control keeps its background.
inline constexpr int kRoundedWidth = 70;
inline constexpr int kRoundedHeight = 25;
inline constexpr double kRoundedRadius = 3;

// The fills of the grey (0) and orange (1) looks.
inline const wxColour kGreyFill(228, 232, 236);
inline const wxColour kOrangeFill(255, 102, 0);

// Top-left corner of the caption of a grey (0) or orange (1) button of
// `height` pixels whose caption has `characters` characters.
wxPoint roundedCaptionOrigin(int look, size_t characters, int height, int textOffset);

// The parts of an image-and-text button (look 2) of size `button`.
struct ImageTextLayout {
    bool drawImage = false;
    wxPoint image;
    bool drawText = false;
    wxPoint text;
};

// `image` and `text` are the sizes of the image and the caption; a missing
// image or an empty caption is told by the flags.
ImageTextLayout imageTextLayout(const wxSize& button, bool hasImage, const wxSize& image, bool hasText,
                                const wxSize& text, int gap);

// Top-left corner of the caption of the round image button: beside the image
// when there is one, else at the text margin.
wxPoint roundButtonCaptionOrigin(bool hasImage, int imageWidth, int height, int textHeight, int textOffset,
                                 int gap, int textMargin);

// The points of a circle of `radius` around `centre`, plotted in 36000 steps
// of 0.01 radians, with the pixels between two points that lie apart filled
// in so the outline has no gaps.
std::vector<wxPoint> plottedCircle(const wxPoint& centre, double radius);

// The keyboard focus mark of the painted controls: a solid ring, drawn
// inside the control while it holds the keyboard, that must stand out (a
// contrast ratio of at least 3:1) from the fill it lies on and from what
// surrounds the control.

// Relative luminance of an sRGB colour: 0 for black, 1 for white.
double relativeLuminance(const wxColour& colour);

// Contrast ratio of two colours: 1 for equal luminance, 21 for black and white.
double contrastRatio(const wxColour& a, const wxColour& b);

// The colour of a focus mark on `fill` within `surroundings`: black or white,
// whichever contrasts better with the one of the two it contrasts less with.
// On one light or one dark colour that is at least 4.5:1; no single colour
// fits every fill (white on the orange look reads at under 3:1).
wxColour focusMarkColour(const wxColour& fill, const wxColour& surroundings);

// The colour a look paints under its focus mark: the shape of the grey and
// orange looks, the button's own background in the image-and-text look.
wxColour lookFill(int look, const wxColour& background);

// Width of the ring, in pixels.
inline constexpr int kFocusMarkWidth = 2;

// The outer edge of the ring of a look 0, 1 or 2 button of size `button`:
// one pixel inside the rounded shape (which stays the fixed 70 x 25 at the
// top-left corner, clipped to the button) or inside the whole button, so a
// line of the fill parts the mark from the surroundings. Empty for another
// look or a button too small to hold a ring.
wxRect focusMarkRect(int look, const wxSize& button);

// The four bars, `width` pixels wide, that make a ring along the inside of
// `outer`. Drawn as filled rectangles they cover whole pixels, unlike a
// stroked outline, which the toolkit may smear over two.
std::array<wxRect, 4> ringBars(const wxRect& outer, int width);

} // namespace zemto::app
