/*
 * Places windows by plain arithmetic on sizes: centred on the screen, centred on another window,
 * or switched between the work area and a remembered place. The calculations take their sizes as
 * arguments, and the functions below them read the live metrics and move the window.
 */
#include "WindowPlacement.h"

#include "AppLog.h"
#include "MainWindowApp.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace zemto::app {

wxPoint screenCentredPosition(const wxSize& screen, int minWindowHeight, const wxSize& size)
{
    // The reserved height comes off the bottom: on 1920x1080 with 40 reserved, an 800x600 window
    // lands at (560, 220).
    return wxPoint((screen.x - size.x) / 2, (screen.y - minWindowHeight - size.y) / 2);
}

wxPoint centredOnBasePosition(const wxPoint& basePosition, const wxSize& baseSize, const wxSize& size)
{
    // A window larger than its base gets a negative offset and sticks out equally on both sides.
    return wxPoint(basePosition.x + (baseSize.x - size.x) / 2, basePosition.y + (baseSize.y - size.y) / 2);
}

} // namespace zemto::app

namespace {

wxSize screenSize()
{
    return wxSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
}

int minWindowHeight()
{
    return wxSystemSettings::GetMetric(wxSYS_WINDOWMIN_Y);
}

void setToggleImage(wxButton* toggle, const char* file)
{
    if (!toggle)
        return;
    const wxImage image(g_currentappPath + file, wxBITMAP_TYPE_PNG);
    // An image that fails to load clears the button's picture.
    toggle->SetBitmap(image.IsOk() ? wxBitmap(image) : wxBitmap(), wxLEFT);
}

} // namespace

void SetPositon(wxWindow* window)
{
    window->Move(zemto::app::screenCentredPosition(screenSize(), minWindowHeight(), window->GetSize()));
}

void CenterOnBaseWindow(wxWindow* base, wxWindow* window)
{
    zemto::app::logInfo("CenterOnBaseWindow before...");
    if (!base)
        return;
    window->Move(zemto::app::centredOnBasePosition(base->GetScreenPosition(), base->GetSize(), window->GetSize()));
    zemto::app::logInfo("CenterOnBaseWindow end...");
}

void SetMaxOrMin(wxWindow* window, wxButton* toggle, wxSize& savedSize, wxPoint& savedPosition, bool& maximised)
{
    zemto::app::logInfo("SetMaxOrMin before...");
    const wxSize workArea(screenSize().x, screenSize().y - minWindowHeight());
    // The current size decides the direction, not the flag, which is only written here.
    if (window->GetSize() == workArea) {
        window->Move(savedPosition);
        window->SetSize(savedSize);
        setToggleImage(toggle, "image/mainInterFace/ButtonImage/max.png");
        maximised = false;
    } else {
        // Size and position must be saved before the window changes, since the other branch
        // restores them.
        savedSize = window->GetSize();
        savedPosition = window->GetPosition();
        window->SetSize(workArea);
        window->Move(0, 0);
        setToggleImage(toggle, "image/mainInterFace/ButtonImage/shrink.png");
        maximised = true;
    }
    zemto::app::logInfo("SetMaxOrMin end...");
    window->Layout();
}
