#include "AboutDialog.h"

#include "DialogRules.h"
#include "MainWindowApp.h"

#include "common/BundlePaths.h"
#include "common/Globals.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(AboutDialog, wxDialog)
    EVT_CLOSE(AboutDialog::OnClose)
    EVT_BUTTON(kAboutQuitId, AboutDialog::OnQuit)
    EVT_BUTTON(kAboutAboutId, AboutDialog::OnAbout)
    EVT_BUTTON(kAboutCloseId, AboutDialog::OnQuit)
    EVT_BUTTON(kAboutCheckUpdateId, AboutDialog::CheckUpdate)
wxEND_EVENT_TABLE()

namespace {

wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// A plain window of the two-tone frame: 480 x 250 in its parent's box sizer,
// one pixel inside it.
wxWindow* frameWindow(wxWindow* parent, const wxColour& background)
{
    auto* window = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(480, 250), 0);
    window->SetBackgroundColour(background);
    return window;
}

void nest(wxWindow* parent, wxWindow* child)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(child, 0, wxALL, 1);
    parent->SetSizer(sizer);
}

} // namespace

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The border style takes effect only at creation on GTK; callers pass it.
    SetWindowStyle(wxBORDER_NONE);
    SetBackgroundColour(wxColour(225, 225, 225));
    SetSize(480, 250);
    m_basePos = GetScreenPosition();
    Move(m_basePos + wxPoint(210, 200));

    m_outer = frameWindow(this, wxColour(212, 212, 212));
    m_middle = frameWindow(m_outer, wxColour(202, 202, 202));
    m_content = frameWindow(m_middle, wxColour(250, 251, 252));
    m_content->Bind(wxEVT_LEFT_DOWN, &AboutDialog::OnMouseLeftDown, this);
    m_content->Bind(wxEVT_LEFT_UP, &AboutDialog::OnMouseLeftUp, this);
    m_content->Bind(wxEVT_MOTION, &AboutDialog::OnMouseMove, this);
    m_content->Bind(wxEVT_MOUSE_CAPTURE_LOST, &AboutDialog::OnCaptureLost, this);
    Bind(wxEVT_SHOW, &AboutDialog::OnShow, this);

    InitAll();

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(m_title, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    titleRow->AddSpacer(400);
    titleRow->Add(m_closeButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* versionRow = new wxBoxSizer(wxHORIZONTAL);
    versionRow->Add(m_versionLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    versionRow->AddSpacer(32);
    versionRow->Add(m_checkButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* rightsRow = new wxBoxSizer(wxHORIZONTAL);
    rightsRow->Add(m_rightsLabel, 0, wxALL, 5);
    auto* hotlineRow = new wxBoxSizer(wxHORIZONTAL);
    hotlineRow->Add(m_hotlineLabel, 0, wxALL, 5);

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->AddSpacer(5);
    panelSizer->Add(versionRow, 0, wxALL, 5);
    panelSizer->Add(rightsRow, 0, wxALL, 5);
    panelSizer->Add(hotlineRow, 0, wxALL, 5);
    panelSizer->AddSpacer(5);
    m_panel->SetSizer(panelSizer);
    m_panel->Layout();

    auto* middleRow = new wxBoxSizer(wxHORIZONTAL);
    middleRow->AddSpacer(40);
    middleRow->Add(m_panel, 1, wxEXPAND | wxALL, 5);
    middleRow->AddSpacer(40);

    auto* contentSizer = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(titleRow, 0, wxALL, 5);
    contentSizer->AddSpacer(10);
    contentSizer->Add(middleRow, 0, wxEXPAND | wxALL, 5);
    contentSizer->AddSpacer(30);
    m_content->SetSizer(contentSizer);

    nest(m_middle, m_content);
    nest(m_outer, m_middle);
    nest(this, m_outer);
    Layout();
}

AboutDialog::~AboutDialog()
{
    if (m_content->HasCapture())
        m_content->ReleaseMouse();
}

void AboutDialog::InitAll()
{
    m_panel = new wxPanel(m_content, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_title = new wxStaticText(m_content, wxID_ANY, utf8("关于"));
    m_versionLabel = new wxStaticText(m_panel, wxID_ANY, wxEmptyString);
    m_versionLabel->SetLabel(utf8(zemto::app::aboutVersionText(GetAppVersion())));
    const std::string maker = zemto::business::deploymentSetting(zemto::app::kMakerNameKey);
    const std::string hotline = zemto::business::deploymentSetting(zemto::app::kHotlineKey);
    m_rightsLabel = new wxStaticText(m_panel, wxID_ANY, utf8(zemto::app::rightsText(maker)));
    m_hotlineLabel = new wxStaticText(m_panel, wxID_ANY, utf8(zemto::app::hotlineText(hotline)));

    m_closeButton = new wxButton(m_content, kAboutCloseId, wxEmptyString, wxDefaultPosition, wxSize(20, 20),
                                 wxBORDER_NONE);
    m_closeButton->SetBackgroundColour(wxColour(250, 251, 252));
    setCloseImage("image/mainInterFace/1.png");
    m_closeButton->Bind(wxEVT_ENTER_WINDOW, &AboutDialog::OnMouseEnterButtons, this);
    m_closeButton->Bind(wxEVT_LEAVE_WINDOW, &AboutDialog::OnMouseLeaveButtons, this);

    m_checkButton = new wxButton(m_panel, kAboutCheckUpdateId, utf8("检查新版本"), wxDefaultPosition, wxSize(95, 20),
                                 wxBORDER_NONE);
    m_checkButton->SetBackgroundColour(wxColour(213, 83, 82));
    m_checkButton->SetForegroundColour(wxColour(255, 255, 255));

    m_title->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                            utf8("微软雅黑")));
}

wxString AboutDialog::GetDisplayVersionFromRegistry() const
{
    return utf8(GetAppVersion());
}

void AboutDialog::CheckAutoUpdate(int)
{
}

void AboutDialog::OnClose(wxCloseEvent&)
{
    closeDialog();
}

void AboutDialog::OnQuit(wxCommandEvent&)
{
    closeDialog();
}

void AboutDialog::OnAbout(wxCommandEvent&)
{
}

void AboutDialog::closeDialog()
{
    // A modal dialog belongs to the one who opened it, who deletes it as soon
    // as the modal loop returns; destroying it here as well could free it
    // while that loop is still unwinding.
    if (IsModal())
        EndModal(0);
    else
        Destroy();
}

void AboutDialog::CheckUpdate(wxCommandEvent&)
{
    const std::string notice = zemto::app::updateNotice(GetAppVersion(), GetAppOnStoreVersion());
    // The box belongs to this dialog: without one, the main window would be
    // its parent and come up over this modal dialog when the box closes.
    wxMessageBox(utf8(notice), utf8(zemto::app::kClientCaption), wxOK | wxCENTRE, this);
    Raise();
}

void AboutDialog::OnShow(wxShowEvent& event)
{
    // The bounds are anchored where the dialog actually opens, so that it can
    // be dragged from there whatever position its opener chose.
    if (event.IsShown())
        m_basePos = GetScreenPosition();
    event.Skip();
}

wxPoint AboutDialog::pointerOnScreen(const wxMouseEvent& event) const
{
    return m_content->ClientToScreen(event.GetPosition());
}

void AboutDialog::OnMouseLeftDown(wxMouseEvent& event)
{
    if (!m_content->HasCapture())
        m_content->CaptureMouse();
    m_dragOffset = pointerOnScreen(event) - GetPosition();
}

void AboutDialog::OnMouseMove(wxMouseEvent& event)
{
    if (!event.Dragging() || !event.LeftIsDown())
        return;
    const wxPoint candidate = pointerOnScreen(event) - m_dragOffset;
    if (zemto::app::dragAllowed(m_basePos, candidate, m_wideBounds))
        Move(candidate);
}

void AboutDialog::OnMouseLeftUp(wxMouseEvent&)
{
    if (m_content->HasCapture())
        m_content->ReleaseMouse();
}

void AboutDialog::OnCaptureLost(wxMouseCaptureLostEvent&)
{
}

void AboutDialog::setCloseImage(const char* file)
{
    wxLogNull quiet;
    const wxImage image(g_currentappPath + file, wxBITMAP_TYPE_ANY);
    m_closeButton->SetBitmap(image.IsOk() ? wxBitmap(image) : wxBitmap(), wxLEFT);
}

void AboutDialog::OnMouseEnterButtons(wxMouseEvent& event)
{
    if (event.GetId() == kAboutCloseId)
        setCloseImage("image/mainInterFace/2.png");
    event.Skip();
}

void AboutDialog::OnMouseLeaveButtons(wxMouseEvent& event)
{
    if (event.GetId() == kAboutCloseId)
        setCloseImage("image/mainInterFace/1.png");
    event.Skip();
}
