/*
 * A picture that can hold the keyboard focus; gaining and losing it run the same handler, which
 * calls refreshWithSurroundings on the picture.
 */
#include "myHeadImage.h"

#include "myButton.h"

myHeadImage::myHeadImage(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxGenericStaticBitmap(parent, id, bitmap, pos, size, style)
{
    // A picture does not take the keyboard of its own accord.
    SetCanFocus(true);
    Bind(wxEVT_SET_FOCUS, &myHeadImage::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &myHeadImage::OnFocus, this);
    zemto::app::watchKeyboardUse();
}

myHeadImage::~myHeadImage() = default;

void myHeadImage::OnFocus(wxFocusEvent& event)
{
    zemto::app::refreshWithSurroundings(this);
    // Skip lets the toolkit's own focus handling run after this handler.
    event.Skip();
}
