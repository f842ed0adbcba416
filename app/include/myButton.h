#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/control.h>

#include <functional>

class wxDC;

namespace zemto::app {

// Whether the user is working the keyboard: from a key press to the next
// press of a mouse button. The self-painted controls show their focus mark
// only then, as GTK shows its own focus rings only after keyboard use: a
// click leaves no mark behind, and a window opened with a click shows none
// on the button that holds the keyboard until a key is pressed.
bool keyboardInUse();

// Starts watching the keyboard and the mouse for keyboardInUse (once per
// process; later calls do nothing). When it changes, the control that holds
// the keyboard is repainted with what its parent paints around it.
void watchKeyboardUse();

// Runs `changed` whenever keyboardInUse changes, for as long as `owner`
// lives: for a window that draws marks of its own beyond the control that
// holds the keyboard.
void whenKeyboardUseChanges(wxWindow* owner, std::function<void()> changed);

// Ends what whenKeyboardUseChanges started for `owner`, before it is gone:
// for a window whose destructor runs while the toolkit still sends events.
void dropKeyboardUseWatcher(wxWindow* owner);

// Repaints `window` and its parent's pixels right around it, where a parent
// may draw the window's focus mark.
void refreshWithSurroundings(wxWindow* window);

// Whether a key pressed on a button that holds the keyboard presses it, as
// a click would: Enter or Space without a modifier.
bool pressesButton(const wxKeyEvent& event);

// Draws the focus mark ring `ring` (focusMarkRect) on `dc`, in the colour
// that stands out from `fill` and `surroundings`. An empty ring draws nothing.
void drawFocusMark(wxDC& dc, const wxRect& ring, const wxColour& fill, const wxColour& surroundings);

} // namespace zemto::app

// The looks of a myButton.
enum class ButtonLook : int {
    Grey = 0,      // cancel and secondary buttons
    Orange = 1,    // OK and primary buttons
    ImageText = 2, // an image and a caption centred side by side
};

// The flat rounded button of the client's dialogs. It paints itself: a GTK
// button is a native widget that gets no paint events, so this is a plain
// control that draws its look and sends the ordinary button event
// (wxEVT_BUTTON with its id) when it is clicked. Its native label stays empty;
// the caption it paints is m_label, which callers assign after construction.
// The look never changes after construction; any look other than the three
// above paints nothing, and Tab passes such a button by.
//
// While it holds the keyboard (and the keyboard is in use), the button draws
// a focus mark inside its look in a colour that stands out from both its
// fill and its surroundings; Enter and Space then press it like a click.
class myButton : public wxControl {
public:
    myButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
             int look = 0, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = wxASCII_STR(wxButtonNameStr));
    ~myButton() override;

    wxString m_label;       // the painted caption
    wxBitmap m_image;       // the image of the image-and-text look
    int m_textOffset = 0;   // added to the caption's left edge in the rounded looks

    int look() const { return m_look; }

    bool AcceptsFocusFromKeyboard() const override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void paintFocusMark(wxDC& dc);
    // Sends the button event with the button's id, as a click does.
    void click();
    // A press marks the button pressed; a release over the button after a
    // press on it is a click. Both pass the event on.
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // The mark comes and goes with the keyboard focus.
    void OnFocus(wxFocusEvent& event);
    // Enter and Space press the button; other keys go on. Character events
    // come after the input method had the key.
    void OnChar(wxKeyEvent& event);

    int m_gap = 5;
    bool m_pressed = false;
    int m_look = 0;

    wxDECLARE_EVENT_TABLE();
};

// A plain button with a paint routine that outlines a small circle on its
// top-left corner; the routine is not bound, so the button looks native.
class myTextCtrl : public wxButton {
public:
    myTextCtrl(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
               const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxASCII_STR(wxButtonNameStr));
    ~myTextCtrl() override;

    void OnPaint(wxPaintEvent& event);
};
