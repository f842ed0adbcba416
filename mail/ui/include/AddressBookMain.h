#pragma once

#include <wx/event.h>
#include <wx/window.h>

class wxBoxSizer;

// Sent up to the address-book frame's parent when the user switches panes:
// the frame's own id, no payload. A type of its own, so that a parent's
// ordinary button-click handlers never see it.
class ButtonEvent : public wxCommandEvent {
public:
    explicit ButtonEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(ButtonEvent);
};

wxDECLARE_EVENT(wxEVT_COMMAND_BUTTON, ButtonEvent);

// An 800 x 600 window with a mail pane and an address pane side by side, one
// shown at a time. The buttons 4604 (mail) and 4605 (address) switch panes
// and tell the parent through a ButtonEvent. The panes start empty; whoever
// hosts the frame fills them.
class AddressBookFrame : public wxWindow {
public:
    enum {
        kQuitId = 4600,
        kAboutId = 4601,
        kMailPaneId = 4602,
        kAddressPaneId = 4603,
        kMailButtonId = 4604,
        kAddressButtonId = 4605,
    };

    AddressBookFrame(wxWindow* parent, wxWindowID id);

    wxWindow* mailPane() const { return m_mailPane; }
    wxWindow* addressPane() const { return m_addressPane; }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnMail(wxCommandEvent& event);
    void OnAddress(wxCommandEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnClick(wxMouseEvent&) {}
    void showPane(bool mail);

    wxWindow* m_mailPane = nullptr;
    wxWindow* m_addressPane = nullptr;
    wxBoxSizer* m_row = nullptr;
    wxBoxSizer* m_main = nullptr;

    wxDECLARE_EVENT_TABLE();
};
