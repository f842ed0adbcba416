#pragma once

#include <wx/gdicmn.h>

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

} // namespace zemto::app
