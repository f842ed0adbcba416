#include "AddressBookMain.h"

#include <wx/sizer.h>

wxDEFINE_EVENT(wxEVT_COMMAND_BUTTON, ButtonEvent);
wxIMPLEMENT_DYNAMIC_CLASS(ButtonEvent, wxCommandEvent);

ButtonEvent::ButtonEvent(wxEventType type, int id) : wxCommandEvent(type, id) {}

wxEvent* ButtonEvent::Clone() const
{
    return new ButtonEvent(*this);
}

wxBEGIN_EVENT_TABLE(AddressBookFrame, wxWindow)
    EVT_CLOSE(AddressBookFrame::OnClose)
    EVT_MENU(AddressBookFrame::kQuitId, AddressBookFrame::OnQuit)
    EVT_MENU(AddressBookFrame::kAboutId, AddressBookFrame::OnAbout)
    EVT_BUTTON(AddressBookFrame::kMailButtonId, AddressBookFrame::OnMail)
    EVT_BUTTON(AddressBookFrame::kAddressButtonId, AddressBookFrame::OnAddress)
    EVT_ENTER_WINDOW(AddressBookFrame::OnEnterWindow)
wxEND_EVENT_TABLE()

AddressBookFrame::AddressBookFrame(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, wxASCII_STR(wxPanelNameStr))
{
    SetSize(800, 600);
    m_mailPane = new wxWindow(this, kMailPaneId, wxDefaultPosition, wxSize(350, 600), 0);
    m_addressPane = new wxWindow(this, kAddressPaneId, wxDefaultPosition, wxSize(350, 600), 0);
    m_row = new wxBoxSizer(wxHORIZONTAL);
    m_row->Add(m_mailPane, 1, wxEXPAND);
    m_row->Add(m_addressPane, 1, wxEXPAND);
    m_main = new wxBoxSizer(wxVERTICAL);
    m_main->Add(m_row, 1, wxEXPAND, 0);
    SetSizer(m_main);
    m_row->Hide(m_addressPane);
    Layout();
    m_main->Fit(this);
    // Fitting shrinks the window to the panes' own size; the frame keeps its
    // 800 x 600.
    SetSize(800, 600);
}

void AddressBookFrame::showPane(bool mail)
{
    m_row->Show(m_mailPane, mail);
    m_row->Show(m_addressPane, !mail);
    m_row->Layout();
    ButtonEvent event(wxEVT_COMMAND_BUTTON, GetId());
    event.SetEventObject(this);
    // Handled before this returns; being a command event it climbs to the
    // parent and further ancestors.
    GetEventHandler()->ProcessEvent(event);
}

void AddressBookFrame::OnClose(wxCloseEvent&)
{
    Destroy();
}

void AddressBookFrame::OnQuit(wxCommandEvent&)
{
    Destroy();
}

void AddressBookFrame::OnAbout(wxCommandEvent&) {}

void AddressBookFrame::OnMail(wxCommandEvent&)
{
    showPane(true);
}

void AddressBookFrame::OnAddress(wxCommandEvent&)
{
    showPane(false);
}

void AddressBookFrame::OnEnterWindow(wxMouseEvent&) {}
