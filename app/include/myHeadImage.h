#pragma once

#include <wx/generic/statbmpg.h>

// The main window's head image: the user's picture, which a click or, while
// it holds the keyboard, Enter or Space opens the personal-information popup
// with (its owner binds both). Unlike a plain picture it can hold the
// keyboard, which its owner gives it on Tab; a click leaves the keyboard
// where it was. It draws no mark of its own: its owner draws one around it
// while it holds the keyboard, so it repaints its surroundings when the
// focus comes and goes.
class myHeadImage : public wxGenericStaticBitmap {
public:
    myHeadImage(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    ~myHeadImage() override;

private:
    void OnFocus(wxFocusEvent& event);
};
