#include "PersonalInfoDialog.h"

#include "AppLog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(PersonalInfoDialog, wxPopupTransientWindow)
    EVT_CLOSE(PersonalInfoDialog::OnClose)
    EVT_MOUSE_EVENTS(PersonalInfoDialog::OnMouseEvent)
wxEND_EVENT_TABLE()

PersonalInfoDialog::PersonalInfoDialog(wxWindow* parent, int style)
    : wxPopupTransientWindow(parent, style)
{
    SetSize(160, 50);
    SetBackgroundColour(wxColour(212, 212, 212));
    initControls();
    MyLayout();
}

PersonalInfoDialog::~PersonalInfoDialog() = default;

void PersonalInfoDialog::initControls()
{
    m_panel = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxASCII_STR(wxPanelNameStr));
    m_panel->SetBackgroundColour(*wxWHITE);
    m_captionLine = new wxStaticText(m_panel, wxID_ANY, wxString::FromUTF8("Zemto账号: "));
    m_nameLine = new wxStaticText(m_panel, wxID_ANY, wxEmptyString);
    m_idLine = new wxStaticText(m_panel, wxID_ANY, wxEmptyString);
    m_idLine->SetBackgroundColour(*wxWHITE);
}

void PersonalInfoDialog::MyLayout()
{
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->AddSpacer(8);
    nameRow->Add(m_nameLine, 0, 0, 0);

    auto* idRow = new wxBoxSizer(wxHORIZONTAL);
    idRow->AddSpacer(8);
    idRow->Add(m_captionLine, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    idRow->Add(m_idLine, 0, 0, 0);

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->AddSpacer(5);
    panelSizer->Add(nameRow, 0, wxLEFT, 0);
    panelSizer->AddSpacer(3);
    panelSizer->Add(idRow, 0, 0, 0);
    m_panel->SetSizer(panelSizer);

    // The grey one-pixel frame is the popup's own background around the panel.
    auto* popupSizer = new wxBoxSizer(wxVERTICAL);
    popupSizer->Add(m_panel, 1, wxEXPAND | wxALL, 1);
    SetSizer(popupSizer);
    Layout();
}

void PersonalInfoDialog::SetName(const wxString& name)
{
    m_nameLine->SetLabel(name);
}

void PersonalInfoDialog::OnDismiss()
{
    if (m_onDismiss)
        m_onDismiss();
}

void PersonalInfoDialog::OnMouseEvent(wxMouseEvent&)
{
}

void PersonalInfoDialog::OnClose(wxCloseEvent&)
{
    zemto::app::logInfo("OnClose");
    Destroy();
}
