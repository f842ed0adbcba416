#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// The one rule for the colour and the size of text in the client's windows.
//
// The windows paint grounds of their own, the design's light colours. A
// desktop theme may be dark, with near-white text, so every text that lies
// on a ground the client paints takes its colour from here, never from the
// theme: labels, check-box labels, text boxes (their text and ground
// together), list and tree rows, titles and messages. A control that keeps
// the theme's ground (the toolkit's message boxes, the file dialog, menus,
// a choice's button) keeps the theme's text too, so a user's high-contrast
// theme still reaches them.
//
// The colours are those the light default theme gives the same texts, so
// under it nothing changes.
namespace zemto::app {

class TextLook {
public:
    // Text on the client's light grounds.
    static wxColour darkText() { return wxColour(46, 52, 54); }
    // Text on the client's dark or saturated grounds (the red buttons).
    static wxColour lightText() { return wxColour(255, 255, 255); }
    // The ground of a text box, and its text.
    static wxColour boxGround() { return wxColour(255, 255, 255); }
    static wxColour boxText() { return wxColour(0, 0, 0); }

    // The text colour for `ground`: the dark text or the light one,
    // whichever reads better on it.
    static wxColour textOn(const wxColour& ground);

    // Gives `window` the ground `ground` and the text colour that goes with
    // it; windows created under it afterwards inherit both.
    static void paint(wxWindow* window, const wxColour& ground);

    // A text box with the given ground and the text that goes with it, set
    // together so that no state of the box (focused, inactive, after an
    // error) shows the theme's text on the client's ground.
    static void paintTextBox(wxWindow* box, const wxColour& ground = boxGround());

    // Walks `top` and every window below it: each text that shows a ground
    // the client painted, and whose colour the client has not set itself,
    // takes textOn(that ground); each text box under such a ground gets the
    // box ground and text. Call it once a window's controls exist (and after
    // its grounds change); controls on the theme's ground are left alone.
    static void paintTexts(wxWindow* top);

    // The ground a window shows: its own where the client set one, else that
    // of the nearest window above it that the client painted; wxNullColour
    // where the theme draws it.
    static wxColour groundOf(const wxWindow* window);

    // Lowers the point size of `control`'s font, from its current size,
    // until `text` fits inside `box` (both directions); never raises it.
    // Returns the point size chosen.
    static int fitText(wxWindow* control, const wxString& text, const wxSize& box);

    // The room a control leaves its text: its box less what it draws around
    // the text (a check box's mark, a text box's frame), cut to the part of
    // the box that lies inside its parent, and a line's spacing taller (a
    // text's line box is a few pixels taller than its glyphs, which may run
    // into the gap around the control without being cut).
    static wxSize textRoom(const wxWindow* control);

    // The text a control shows: a label's, a button's, a text box's content
    // (or its hint while it is empty).
    static wxString shownText(const wxWindow* control);

    // For a window of fixed size under a larger desktop font: every shown
    // control below `top` whose text passes its room gets a smaller font
    // (fitText) until it fits, and `top` is laid out again. Controls whose
    // text fits keep their font, so at the default font nothing changes.
    // Returns whether any font was lowered.
    static bool fitTexts(wxWindow* top);

    // Pixels by which a line box may pass a control's box with its glyphs
    // still whole.
    static constexpr int kLineSpacing = 4;
};

} // namespace zemto::app
