#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

class wxDC;
class wxKeyEvent;
class wxPaintEvent;

// A text or a picture that acts on a click: the login window's page tabs,
// account-page links and scan-code picture. It looks like a static text (or
// static bitmap): it paints its label in its font and colour at the place
// where a GTK label shows it (left, top), or its picture in the middle, on
// its parent's background. Unlike a static control it can hold the keyboard:
// Tab reaches it, and Enter or Space sends it the left-button press that a
// click sends, so that its owner's click handler runs either way. The owner
// marks the control that holds the keyboard; as it paints its background
// over whatever lies below, a label draws the part of that mark that falls
// on itself.
class myClickLabel : public wxControl {
public:
    myClickLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, const wxString& name = "myClickLabel");
    myClickLabel(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, const wxString& name = "myClickLabel");

    void SetLabel(const wxString& label) override;
    void SetBitmap(const wxBitmap& bitmap);
    const wxBitmap& GetBitmap() const { return m_bitmap; }
    // Where the text or the picture shows, in the control's coordinates: an
    // outline around the control's content goes around this.
    wxRect contentRect() const;
    // The keyboard mark goes around `around`, in the parent's coordinates;
    // an empty rectangle: no mark.
    void showKeyboardMark(const wxRect& around);

protected:
    wxSize DoGetBestSize() const override;

private:
    void create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& name);
    void OnPaint(wxPaintEvent& event);
    void OnChar(wxKeyEvent& event);

    wxBitmap m_bitmap;
    wxRect m_markAround;
};

// The mark around a control that holds the keyboard: two pixels of black, one
// pixel of background away from `around`. Black has a contrast of 4.3:1 with
// the red of the login button and 21:1 with the white form.
void drawKeyboardMark(wxDC& dc, const wxRect& around);
