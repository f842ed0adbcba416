#pragma once

#include <wx/gdicmn.h>

class wxButton;
class wxWindow;

namespace zemto::app {

// Top-left corner that centres a window of `size` on a screen of `screen`,
// leaving out `minWindowHeight` at the bottom. Half-differences truncate
// toward zero, so a window larger than the screen gets negative coordinates.
wxPoint screenCentredPosition(const wxSize& screen, int minWindowHeight, const wxSize& size);

// Top-left corner that puts the centre of a window of `size` on the centre of
// the base window at `basePosition` with `baseSize`.
wxPoint centredOnBasePosition(const wxPoint& basePosition, const wxSize& baseSize, const wxSize& size);

} // namespace zemto::app

// Centres the window on the screen without changing its size.
void SetPositon(wxWindow* window);

// Centres `window` on `base` (screen coordinates); nothing when `base` is null.
void CenterOnBaseWindow(wxWindow* base, wxWindow* window);

// Maximise-or-restore toggle for a borderless window: a window that fills the
// work area exactly goes back to the saved size and position; any other is
// saved and made to fill the work area from (0, 0). The toggle button shows
// the image of the action it offers next.
void SetMaxOrMin(wxWindow* window, wxButton* toggle, wxSize& savedSize, wxPoint& savedPosition, bool& maximised);
