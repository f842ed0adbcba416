#include "ActiveWindow.h"

#include <wx/toplevel.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

namespace zemto::test {

namespace {

// The X window of a top-level window: GDK's, looked up by name in the
// libraries the toolkit loaded, so that no GTK headers are needed.
Window xWindowOf(wxTopLevelWindow* window)
{
    using WindowOf = void* (*)(void*);
    using XidOf = unsigned long (*)(void*);
    static const auto windowOf = reinterpret_cast<WindowOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto xidOf = reinterpret_cast<XidOf>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    void* gdkWindow = windowOf(window->GetHandle());
    return gdkWindow ? xidOf(gdkWindow) : 0;
}

// The window that _NET_ACTIVE_WINDOW names, or 0.
Window activeWindow(Display* display)
{
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        active = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return active;
}

} // namespace

bool windowManagerActivated(wxTopLevelWindow* window)
{
    // A connection of its own, for the life of the program: the toolkit's is
    // not reachable without GDK's headers, and a property read shares no
    // state with it.
    static Display* const display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window active = activeWindow(display);
    return active != 0 && active == xWindowOf(window);
}

} // namespace zemto::test
