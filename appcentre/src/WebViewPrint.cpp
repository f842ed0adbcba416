#include "WebViewPrint.h"

#include "AppCentreLog.h"

#include <wx/webview.h>

#include <glib-object.h>

#include <utility>

namespace zemto::appcentre {

namespace {

using Allowed = std::function<bool()>;

// WebKitGTK's "print" signal: TRUE ends the request, FALSE leaves it to the
// engine, which shows its print dialog. Called from C: nothing may escape.
gboolean onPrintRequest(GObject*, GObject*, gpointer data) noexcept
{
    try {
        return (*static_cast<Allowed*>(data))() ? FALSE : TRUE;
    } catch (...) {
        return TRUE;
    }
}

void dropAllowed(gpointer data, GClosure*) noexcept
{
    delete static_cast<Allowed*>(data);
}

} // namespace

void guardPrintRequests(wxWebView* view, std::function<bool()> allowed)
{
#ifdef __WXGTK__
    void* const native = view ? view->GetNativeBackend() : nullptr;
    if (!native || !G_IS_OBJECT(native) || g_signal_lookup("print", G_OBJECT_TYPE(native)) == 0) {
        logWarning("print requests of the web view are left to the engine");
        return;
    }
    // Freed with the engine's view, which drops its handlers then.
    auto* const held = new Allowed(std::move(allowed));
    g_signal_connect_data(native, "print", G_CALLBACK(onPrintRequest), held, dropAllowed, GConnectFlags(0));
#else
    (void)view;
    (void)allowed;
#endif
}

} // namespace zemto::appcentre
