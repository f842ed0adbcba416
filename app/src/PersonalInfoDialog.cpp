#include "PersonalInfoDialog.h"

#include "AppLog.h"
#include "LoginForm.h"
#include "TextLook.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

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
    // Dark text on the white panel whatever the desktop theme.
    zemto::app::TextLook::paintTexts(this);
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
    fitLines();
}

void PersonalInfoDialog::fitLines()
{
    // The name and the account number are set just before the popup shows.
    // Its size is fixed, so under a larger desktop font the three texts
    // share a smaller one, at which both lines fit: the account line's
    // caption and number side by side, the lines one above the other.
    wxFont font = m_nameLine->GetFont();
    const int start = font.GetPointSize();
    const wxSize popup = GetClientSize();
    const int size = zemto::app::fittingPointSize(start, popup.x + 1,
                                                  popup.y + zemto::app::TextLook::kLineSpacing + 1, [&](int points) {
        font.SetPointSize(points);
        wxCoord nameWidth = 0, nameHeight = 0, captionWidth = 0, idWidth = 0, idHeight = 0;
        GetTextExtent(m_nameLine->GetLabel(), &nameWidth, &nameHeight, nullptr, nullptr, &font);
        GetTextExtent(m_captionLine->GetLabel(), &captionWidth, &idHeight, nullptr, nullptr, &font);
        GetTextExtent(m_idLine->GetLabel(), &idWidth, nullptr, nullptr, nullptr, &font);
        // The frame's pixel on each side, the 8-pixel indent, the 5 pixels
        // above the name and the 3 between the lines.
        return std::make_pair(2 + 8 + std::max(nameWidth, captionWidth + idWidth), 2 + 5 + nameHeight + 3 + idHeight);
    });
    if (size != start) {
        font.SetPointSize(size);
        for (wxStaticText* line : {m_nameLine, m_captionLine, m_idLine})
            line->SetFont(font);
    }
    Layout();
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
