#pragma once

// Helpers of the GUI suites: running the toolkit's queue, finding windows,
// sending mouse events, comparing pictures and taking screenshots.

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zemto::test {

// Runs the toolkit's queued and pending work until `done` holds, for at most
// `limit`; returns whether it came to hold. Generous: a login builds a main
// window with a web view, whose engine starts processes of its own.
template <class Predicate>
bool pumpUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        if (done())
            return true;
        wxMilliSleep(10);
    }
    return false;
}

inline void pump()
{
    for (int round = 0; round < 20; ++round) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

template <class T>
T* topLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window))
            return found;
    return nullptr;
}

inline bool isTopLevel(const wxWindow* window)
{
    for (const wxWindow* each : wxTopLevelWindows)
        if (each == window)
            return true;
    return false;
}

template <class T>
T* byId(wxWindow* parent, int id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowById(id, parent));
}

// Delivers a mouse event of `type` at `position` (window coordinates) to
// `window`, with the left button held when `leftDown`.
inline bool sendMouse(wxWindow* window, wxEventType type, const wxPoint& position = wxPoint(),
                      bool leftDown = false)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(position);
    event.SetLeftDown(leftDown);
    return window->GetEventHandler()->ProcessEvent(event);
}

inline bool samePicture(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

// Saves what the screen shows of `area` (screen coordinates) as
// <build>/screenshots/<name> and returns it. The X server's own picture of
// the screen is taken (ImageMagick's import), because a toolkit screen DC on
// GTK 3 may hand back stale pixels.
inline wxImage saveScreenshot(const wxRect& area, const std::string& name)
{
    pump();
    const std::string folder = std::string(ZEMTO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    const std::string root = folder + "/root-" + name;
    const int status = std::system(("import -window root '" + root + "'").c_str());
    wxImage screen;
    if (status != 0 || !screen.LoadFile(wxString::FromUTF8(root), wxBITMAP_TYPE_PNG))
        return wxImage();
    std::filesystem::remove(root);
    const wxImage shot = screen.GetSubImage(area.Intersect(wxRect(screen.GetSize())));
    shot.SaveFile(wxString::FromUTF8(folder + "/" + name), wxBITMAP_TYPE_PNG);
    return shot;
}

inline wxImage saveScreenshot(wxWindow* window, const std::string& name)
{
    window->Raise();
    window->Refresh();
    window->Update();
    return saveScreenshot(window->GetScreenRect(), name);
}

inline bool near(const wxColour& a, unsigned char r, unsigned char g, unsigned char b, int tolerance = 8)
{
    return std::abs(a.Red() - r) <= tolerance && std::abs(a.Green() - g) <= tolerance &&
           std::abs(a.Blue() - b) <= tolerance;
}

inline wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace zemto::test
