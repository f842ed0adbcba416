#include "myFocusButton.h"

#include "ButtonGeometry.h"

myFocusButton::~myFocusButton() = default;

void myFocusButton::setFocusRing(const wxColour& colour, int offset)
{
#ifdef __WXGTK3__
    // A style sheet of the button's own, beside the one the toolkit keeps for
    // its colours and font; GTK draws the outline only for the focused button.
    const wxString style = wxString::Format(
        "button:focus { outline: %dpx solid rgb(%d,%d,%d); outline-offset: %dpx; -gtk-outline-radius: 0; }",
        zemto::app::kFocusMarkWidth, colour.Red(), colour.Green(), colour.Blue(), offset);
    GTKApplyCssStyle(style.utf8_str());
#else
    wxUnusedVar(colour);
    wxUnusedVar(offset);
#endif
}
