#pragma once

#include <wx/button.h>

class wxFocusEvent;
class wxKeyEvent;
class wxMouseEvent;

// A native button whose keyboard focus ring can be seen. GTK rings the
// button that holds the keyboard with a faint dashed line in the caption's
// colour, which next to vanishes on a coloured fill. setFocusRing asks GTK
// for a solid ring in a colour of the caller's choice instead, shown while
// the button holds the keyboard and the keyboard is in use (see
// keyboardInUse), as the painted buttons show theirs: a click on the button
// leaves no ring behind, even after earlier keyboard use in the window.
class myFocusButton : public wxButton {
public:
    myFocusButton();
    myFocusButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                  long style);
    ~myFocusButton() override;

    // A ring of kFocusMarkWidth pixels, `offset` pixels outside the button's
    // edge (inside for a negative offset).
    void setFocusRing(const wxColour& colour, int offset);

private:
    void bindRingUpdates();
    // Gives the button the ring's style sheet while the keyboard is in use,
    // none otherwise.
    void showRing(bool show);
    void OnSetFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    wxString m_ringStyle;
    bool m_ringShown = false;
#ifdef __WXGTK3__
    // The button's own style sheet, made on first use; each change loads its
    // new text into it.
    GtkCssProvider* m_ringSheet = nullptr;
#endif
};
