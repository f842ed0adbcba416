#include "myTaskBarIcon.h"

#include "MainWindowFrame.h"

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
    if (m_active) {
        menu->Append(kTrayRestoreId, wxString::FromUTF8("恢复窗口"), wxEmptyString);
        menu->Append(kTrayExitId, wxString::FromUTF8("退出"), wxEmptyString);
    }
    return menu;
}

void myTaskBarIcon::OnMenuRestore(wxCommandEvent&)
{
    if (!m_active || !m_frame || !m_frame->hiddenByClose())
        return;
    if (m_frame->IsShown()) {
        m_frame->Restore();
    } else {
        m_frame->Show();
        m_frame->Layout();
    }
    m_frame->setHiddenByClose(false);
}

void myTaskBarIcon::OnLeftDown(wxTaskBarIconEvent&)
{
    if (!m_active || !m_frame)
        return;
    m_frame->bringBack();
}

void myTaskBarIcon::OnMenuExit(wxCommandEvent&)
{
    if (!m_active)
        return;
    if (m_frame)
        m_frame->Close(true);
    RemoveIcon();
    Destroy();
    std::exit(0);
}
