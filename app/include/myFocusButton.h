#pragma once

#include <wx/button.h>

// A native button whose keyboard focus ring can be seen. GTK rings the
// button that holds the keyboard only once the keyboard was used in its
// window, with a faint dashed line in the caption's colour, which next to
// vanishes on a coloured fill. setFocusRing asks GTK for a solid ring in a
// colour of the caller's choice instead; when it shows stays GTK's decision,
// so a window used with the mouse alone still shows none.
class myFocusButton : public wxButton {
public:
    using wxButton::wxButton;
    ~myFocusButton() override;

    // A ring of kFocusMarkWidth pixels, `offset` pixels outside the button's
    // edge (inside for a negative offset).
    void setFocusRing(const wxColour& colour, int offset);
};
