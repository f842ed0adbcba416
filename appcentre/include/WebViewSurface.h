#pragma once

#include <wx/colour.h>

class wxWebView;

namespace zemto::appcentre {

// The application page's own background (the body colour of the generated
// page), which the view and the windows around it show before the page has
// painted.
inline const wxColour kPageBackground(0xf0, 0xf0, 0xf0);

// Makes the web views of this process draw their pages themselves. WebKitGTK's
// accelerated compositing draws through a surface of its own that is not
// drawn again when a menu, dialog or message box that covered the view goes
// away, nor before the page's first frame: those parts show whatever lies
// below the view, the main window's red. Without it, the view repaints
// what was uncovered like any other window. WebKit reads the setting when
// its first view is made, so this runs at start-up, before any thread
// exists; a value the user set already is left as it is.
void drawWebViewsWithoutCompositing();

// The colour `view` shows where its page has not painted (yet).
void setViewBackground(wxWebView* view, const wxColour& background);

} // namespace zemto::appcentre
