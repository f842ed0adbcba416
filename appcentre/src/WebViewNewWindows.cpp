#include "WebViewNewWindows.h"

#include "AppCentreLog.h"

#include <wx/webview.h>

#include <cstddef>
#include <dlfcn.h>

namespace zemto::appcentre {

namespace {

// The GObject and WebKitGTK calls used here, looked up in the running
// process, where the web-view library has loaded both: the client needs no
// GLib or WebKit development files to build.
using GType = size_t;
using Callback = void (*)();
using CreateHandler = void* (*)(void* webView, void* navigationAction, void* data);

struct NewWindowCalls {
    GType (*webViewType)() = nullptr;
    unsigned (*signalLookup)(const char* name, GType type) = nullptr;
    unsigned (*disconnectMatched)(void* instance, int mask, unsigned signal, unsigned detail, void* closure,
                                  void* function, void* data) = nullptr;
    unsigned long (*connect)(void* instance, const char* signal, Callback handler, void* data, void* destroyData,
                             int flags) = nullptr;
    void* (*requestOf)(void* navigationAction) = nullptr;
    const char* (*uriOf)(void* request) = nullptr;

    bool complete() const
    {
        return webViewType && signalLookup && disconnectMatched && connect && requestOf && uriOf;
    }
};

// GSignalMatchType: handlers of one signal id with one data pointer.
constexpr int kMatchSignalAndData = (1 << 0) | (1 << 4);

template <class Function>
void lookUp(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

const NewWindowCalls& newWindowCalls()
{
    static const NewWindowCalls calls = [] {
        NewWindowCalls found;
        lookUp(found.webViewType, "webkit_web_view_get_type");
        lookUp(found.signalLookup, "g_signal_lookup");
        lookUp(found.disconnectMatched, "g_signal_handlers_disconnect_matched");
        lookUp(found.connect, "g_signal_connect_data");
        lookUp(found.requestOf, "webkit_navigation_action_get_request");
        lookUp(found.uriOf, "webkit_uri_request_get_uri");
        return found;
    }();
    return calls;
}

// WebKitGTK's "create" signal, called from C: nothing may escape it.
void* requestNewWindow(void*, void* navigationAction, void* data) noexcept
{
    try {
        const NewWindowCalls& calls = newWindowCalls();
        auto* view = static_cast<wxWebView*>(data);
        void* request = navigationAction ? calls.requestOf(navigationAction) : nullptr;
        const char* uri = request ? calls.uriOf(request) : nullptr;
        auto* event = new wxWebViewEvent(wxEVT_WEBVIEW_NEWWINDOW, view->GetId(),
                                         wxString::FromUTF8(uri ? uri : ""), wxString());
        event->SetEventObject(view);
        wxQueueEvent(view, event);
    } catch (...) {
        // Out of memory: the request is dropped; the page gets no window either way.
    }
    return nullptr;
}

} // namespace

void routeNewWindowsToEvents(wxWebView* view)
{
#ifdef __WXGTK__
    void* webView = view ? view->GetNativeBackend() : nullptr;
    const NewWindowCalls& calls = newWindowCalls();
    if (!webView || !calls.complete()) {
        logWarning("new windows of the web view are left to the toolkit");
        return;
    }
    // The toolkit connects its own answer with the view as the handler's data.
    const unsigned create = calls.signalLookup("create", calls.webViewType());
    calls.disconnectMatched(webView, kMatchSignalAndData, create, 0, nullptr, nullptr, static_cast<void*>(view));
    const CreateHandler handler = &requestNewWindow;
    calls.connect(webView, "create", reinterpret_cast<Callback>(handler), static_cast<void*>(view), nullptr, 0);
#else
    (void)view;
#endif
}

} // namespace zemto::appcentre
