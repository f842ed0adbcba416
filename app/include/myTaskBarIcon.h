#pragma once

#include "TrayOwner.h"

#include <wx/taskbar.h>

// Menu ids of the tray icon.
enum TrayMenuId : int {
    kTrayExitId = 5200,
    kTrayRestoreId = 5201,
};

// The client's tray icon: it brings back a main window that a close request
// put away, and quits the client. While it is not active, or has no owner,
// its menu is empty or its entries do nothing, and clicks do nothing.
class myTaskBarIcon : public wxTaskBarIcon {
public:
    explicit myTaskBarIcon(wxTaskBarIconType type = wxTBI_DEFAULT_TYPE);
    ~myTaskBarIcon() override;

    // A new menu for each opening; the toolkit shows and deletes it.
    wxMenu* CreatePopupMenu() override;
    // Shows the menu; the call returns once it has closed, and the owner
    // hears of it.
    bool PopupMenu(wxMenu* menu) override;
    // The menu whose PopupMenu call runs, or null.
    wxMenu* openMenu() const { return m_openMenu; }

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    TrayOwner* owner() const { return m_owner; }
    void setOwner(TrayOwner* owner) { m_owner = owner; }

private:
    void OnMenuRestore(wxCommandEvent& event);
    void OnLeftDown(wxTaskBarIconEvent& event);
    void OnMenuExit(wxCommandEvent& event);

    bool m_active = false;
    TrayOwner* m_owner = nullptr;
    wxMenu* m_openMenu = nullptr;

    wxDECLARE_EVENT_TABLE();
};
