#pragma once

#include "DialogRules.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class myButton;
class wxSizer;
class wxWindow;

// The look shared by the mail client's borderless dialogs, and where they
// may be dragged. Drag limits are offsets from the position the opener
// created the dialog at.
namespace zemto::mail {

// The confirmation and group-deletion dialogs.
inline constexpr zemto::app::DragLimits kDeleteDialogLimits{{-73, 535, -50, 462}, {-80, 1140, -50, 620}};
// The group editing and new-group dialogs.
inline constexpr zemto::app::DragLimits kGroupDialogLimits{{-73, 535, -50, 412}, {-80, 1140, -50, 570}};

// The first move of the group dialogs, from where they were created.
inline constexpr int kGroupFirstMoveX = 230;
inline constexpr int kGroupFirstMoveY = 180;

// The titles' font: the default font with the face "微软雅黑", 8 points.
wxFont titleFont();

// The caption colour of the orange confirm buttons of the hint and
// confirmation dialogs: black on the orange fill reads at about 7:1, where
// white reads at under 3:1.
inline const wxColour kConfirmCaption(0, 0, 0);
// The caption colour of the grey buttons.
inline const wxColour kCancelCaption(82, 82, 82);
// The caption colour of the orange buttons of the other dialogs.
inline const wxColour kOrangeCaption(255, 255, 255);

// A borderless painted button of the dialogs (look 1 orange, 0 grey) with
// its caption in `text`, on the (242,242,242) background.
myButton* paintedButton(wxWindow* parent, int id, const char* caption, int look, const wxColour& text,
                        const wxSize& size = wxSize(70, 25), const wxPoint& pos = wxDefaultPosition);

// paintedButton with the caption colour of its look: white on the orange
// button, grey on the grey one.
myButton* lookButton(wxWindow* parent, int id, const char* caption, int look, const wxSize& size);

// The title row of a borderless dialog: `title` at the left, `closeButton`
// at the right end, each with its own border and both aligned by `align`.
// A stretching gap between them keeps the close button at the row's end
// whatever width the title takes in the font at hand.
wxSizer* titleRow(wxWindow* title, int titleBorder, wxWindow* closeButton, int closeBorder,
                  int align = wxALIGN_CENTER_VERTICAL);

// The confirm and cancel buttons of a dialog, side by side 8 pixels apart
// and 5 pixels short of the row's right end; `flags` are added to each.
wxSizer* confirmRow(wxWindow* confirm, wxWindow* cancel, int flags = 0);

// `text` broken into lines no wider than `width`, as `measure` gives widths;
// nothing is left out. Lines break after blanks where there are any and
// between any two characters elsewhere (so that Chinese text, and a word or
// an address wider than the line, break too); existing line breaks stay. A
// character wider than the width gets a line of its own.
wxString wrapLines(const wxString& text, int width, const std::function<int(const wxString&)>& measure);

// Where a window at `window` goes so that it lies inside `area` as far as it
// fits: moved left or up to the area's right or bottom edge, then right or
// down to its left or top edge.
wxPoint keepInside(const wxRect& window, const wxRect& area);

// Makes the texts of the mail window `top` readable under any desktop
// setting, once its controls exist: each text on a ground the client paints
// takes its colour from that ground (TextLook), and each text that does not
// fit its control under the desktop font (a larger one than the design's)
// is set in a smaller point size until it does. Texts that fit, as at the
// default font, keep their size.
void settleTexts(wxWindow* top);

// Where the `column` of a window of fixed size needs more height than its
// `content` window has (the text boxes are taller under a larger desktop
// font), the text boxes' font is lowered until the column fits, so that
// nothing below them (the buttons) is pushed out of the window. A column
// that fits, as at the default font, is left as it is.
void fitColumn(wxWindow* content, wxSizer* column);

// The colour a list or tree row of the mail windows draws its text in:
// `wanted` where it reads on the ground of `view` (the theme's, dark under a
// dark theme), else the text colour that does. Without a view, `wanted`.
wxColour readableOnView(const wxColour& wanted, const wxWindow* view);

// A UTF-8 text as a toolkit string.
inline wxString utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

} // namespace zemto::mail
