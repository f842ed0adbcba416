#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/control.h>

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
// above paints nothing.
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

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    // A press marks the button pressed; a release over the button after a
    // press on it is a click. Both pass the event on.
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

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
