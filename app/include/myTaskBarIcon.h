#pragma once

#include <wx/taskbar.h>

class MainWindowFrame;

// Menu ids of the tray icon.
enum TrayMenuId : int {
    kTrayExitId = 5200,
    kTrayRestoreId = 5201,
};

// The client's tray icon: it brings back a main window that a close request
// put away, and quits the client. While it is not active its menu is empty
// and clicks do nothing.
class myTaskBarIcon : public wxTaskBarIcon {
public:
    explicit myTaskBarIcon(wxTaskBarIconType type = wxTBI_DEFAULT_TYPE);
    ~myTaskBarIcon() override;

    // A new menu for each opening; the toolkit shows and deletes it.
    wxMenu* CreatePopupMenu() override;

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    MainWindowFrame* frame() const { return m_frame; }
    void setFrame(MainWindowFrame* frame) { m_frame = frame; }

private:
    void OnMenuRestore(wxCommandEvent& event);
    void OnLeftDown(wxTaskBarIconEvent& event);
    void OnMenuExit(wxCommandEvent& event);

    bool m_active = false;
    MainWindowFrame* m_frame = nullptr;

    wxDECLARE_EVENT_TABLE();
};
