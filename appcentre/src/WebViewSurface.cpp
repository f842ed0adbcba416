#include "WebViewSurface.h"

#include <wx/webview.h>

#include <cstdlib>
#include <dlfcn.h>

namespace zemto::appcentre {

namespace {

// WebKitGTK's C interface, as far as it is used here. The function is looked
// up in the running process, where the web-view library has loaded
// WebKitGTK: the client needs no WebKit development files to build.
struct GdkColour {
    double red;
    double green;
    double blue;
    double alpha;
};
using SetBackground = void (*)(void* webView, const GdkColour* colour);

} // namespace

void drawWebViewsWithoutCompositing()
{
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
}

void setViewBackground(wxWebView* view, const wxColour& background)
{
#ifdef __WXGTK__
    void* webView = view ? view->GetNativeBackend() : nullptr;
    const auto setBackground =
        reinterpret_cast<SetBackground>(::dlsym(RTLD_DEFAULT, "webkit_web_view_set_background_color"));
    if (!webView || !setBackground)
        return;
    const GdkColour colour{background.Red() / 255.0, background.Green() / 255.0, background.Blue() / 255.0, 1.0};
    setBackground(webView, &colour);
#else
    (void)view;
    (void)background;
#endif
}

} // namespace zemto::appcentre
