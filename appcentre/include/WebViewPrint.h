#pragma once

#include <functional>

class wxWebView;

namespace zemto::appcentre {

// Puts a page's print requests (window.print()) before `allowed`, asked on
// the GUI thread as each one arrives: one it refuses ends at once, with no
// print dialog, and the page's call returns as if the user had cancelled.
// An allowed one goes on to the engine's own print dialog. Without WebKitGTK
// in the process nothing is changed.
//
// `allowed` lives as long as the engine's view and is called from C: it
// must not throw.
void guardPrintRequests(wxWebView* view, std::function<bool()> allowed);

} // namespace zemto::appcentre
