/*
 * Tray icon that turns its menu commands and left clicks into calls on an owner window. While it
 * is not active, clicks and commands do nothing, and each call to the owner also needs one to be
 * set.
 */
#include "myTaskBarIcon.h"

#include <wx/menu.h>

#include <cstdlib>

wxBEGIN_EVENT_TABLE(myTaskBarIcon, wxTaskBarIcon)
    EVT_MENU(kTrayExitId, myTaskBarIcon::OnMenuExit)
    EVT_MENU(kTrayRestoreId, myTaskBarIcon::OnMenuRestore)
    EVT_TASKBAR_LEFT_DOWN(myTaskBarIcon::OnLeftDown)
wxEND_EVENT_TABLE()

myTaskBarIcon::myTaskBarIcon(wxTaskBarIconType type)
    : wxTaskBarIcon(type)
{
}

myTaskBarIcon::~myTaskBarIcon() = default;

wxMenu* myTaskBarIcon::CreatePopupMenu()
{
    auto* menu = new wxMenu(0);
    // An inactive icon still returns a menu, but one without entries.
    if (m_active) {
        menu->Append(kTrayRestoreId, wxString::FromUTF8("恢复窗口"), wxEmptyString);
        menu->Append(kTrayExitId, wxString::FromUTF8("退出"), wxEmptyString);
    }
    return menu;
}

bool myTaskBarIcon::PopupMenu(wxMenu* menu)
{
    m_openMenu = menu;
    const bool shown = wxTaskBarIcon::PopupMenu(menu);
    // Cleared before the owner is told, so m_openMenu is set only while the base call runs.
    m_openMenu = nullptr;
    if (m_owner)
        m_owner->trayMenuReturned();
    return shown;
}

void myTaskBarIcon::OnMenuRestore(wxCommandEvent&)
{
    if (m_active && m_owner)
        m_owner->restoreFromTray();
}

void myTaskBarIcon::OnLeftDown(wxTaskBarIconEvent&)
{
    if (m_active && m_owner)
        m_owner->raiseFromTray();
}

void myTaskBarIcon::OnMenuExit(wxCommandEvent&)
{
    if (!m_active)
        return;
    if (m_owner)
        m_owner->closeFromTray();
    RemoveIcon();
    Destroy();
    // The process ends here without returning to the event loop, so closeFromTray must have
    // finished its work by then.
    std::exit(0);
}
