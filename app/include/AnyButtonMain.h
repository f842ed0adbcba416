#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/control.h>

class wxPaintDC;

// A self-painted button that strokes a green circle and draws an image and a
// caption; like myButton it is a plain control because a native GTK button
// gets no paint events. Its own label is the control's label; the caption it
// paints is m_label. While it holds the keyboard (and the keyboard is in use)
// it draws a focus mark along its edges, as myButton does.
class AnyButton : public wxControl {
public:
    AnyButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
              const wxValidator& validator = wxDefaultValidator,
              const wxString& name = wxASCII_STR(wxButtonNameStr));
    ~AnyButton() override;

    // Plots a circle point by point with the DC's pen (see plottedCircle).
    void OnPaintpoint(wxPaintDC& dc, wxPoint centre, double radius);

    int m_textMargin = 5;  // left edge of a caption painted without an image
    wxString m_label;      // the painted caption
    wxBitmap m_image;
    int m_textOffset = 0;

private:
    // While the button is pressed it paints nothing. The press handlers are
    // not bound, so in practice it always paints.
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    // The mark comes and goes with the keyboard focus.
    void OnFocus(wxFocusEvent& event);

    int m_gap = 5;
    bool m_pressed = false;

    wxDECLARE_EVENT_TABLE();
};
