#pragma once

class wxWebView;

namespace zemto::appcentre {

// Makes a page's window.open() reach `view` as a wxEVT_WEBVIEW_NEWWINDOW
// event, as a link with a target of its own already does, instead of
// letting the engine make a window for it.
//
// The toolkit's web view answers WebKitGTK's request for a new view
// ("create") with the view itself, and WebKitGTK 2.50 ends the whole process
// on an assertion when it gets an existing view there. The request is
// answered with no view instead (window.open gives the page null), and the
// address it asked for is queued to `view` as the event, handled once the
// engine's call has returned. Without WebKitGTK in the process nothing is
// changed.
void routeNewWindowsToEvents(wxWebView* view);

} // namespace zemto::appcentre
