/*
 * Builds the About box inside a BorderlessFrame and answers its buttons. The constructor creates
 * the frame first, since InitAll parents its controls to the frame's content window, then arranges
 * those controls in sizers and hands the finished layout to nest. The version, maker and hotline
 * texts are read once, while the dialog is built. The close event and the quit and close buttons
 * all go through endDialog with code 0, while the update check shows a message box over the
 * dialog.
 */
#include "AboutDialog.h"

#include "ButtonGeometry.h"
#include "DialogRules.h"
#include "MainWindowApp.h"
#include "myFocusButton.h"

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

// FromUTF8 decodes the bytes as UTF-8 whatever the current locale, which the plain wxString
// constructor would depend on for Chinese text.
wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

} // namespace

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The frame replaces the window style with wxBORDER_NONE and moves the dialog by (210, 200),
    // so neither style nor pos stays as the caller passed it.
    m_frame = std::make_unique<BorderlessFrame>(this, wxSize(480, 250), zemto::app::kDialogDragLimits, m_wideBounds);
    m_closeButton = m_frame->closeButton();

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
    // This comes last because nest goes over the finished window tree to colour and fit the texts
    // and to bind the drag handlers. Of the labels here only m_title is a direct child of the
    // content window, so only it becomes a drag handle; those inside m_panel do not.
    m_frame->nest(contentSizer);
}

// The frame is a member, so it is destroyed before the dialog's child windows and can unbind its
// handlers while they still exist.
AboutDialog::~AboutDialog() = default;

void AboutDialog::InitAll()
{
    wxWindow* content = m_frame->content();
    m_panel = new wxPanel(content, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_title = new wxStaticText(content, wxID_ANY, utf8("关于"));
    m_versionLabel = new wxStaticText(m_panel, wxID_ANY, wxEmptyString);
    m_versionLabel->SetLabel(utf8(zemto::app::aboutVersionText(GetAppVersion())));
    const std::string maker = zemto::business::deploymentSetting(zemto::app::kMakerNameKey);
    const std::string hotline = zemto::business::deploymentSetting(zemto::app::kHotlineKey);
    m_rightsLabel = new wxStaticText(m_panel, wxID_ANY, utf8(zemto::app::rightsText(maker)));
    m_hotlineLabel = new wxStaticText(m_panel, wxID_ANY, utf8(zemto::app::hotlineText(hotline)));

    auto* check = new myFocusButton(m_panel, kAboutCheckUpdateId, utf8("检查新版本"), wxDefaultPosition,
                                    wxSize(95, 20), wxBORDER_NONE);
    // The colours are set before the focus ring below, whose colour is computed from this
    // background.
    check->SetBackgroundColour(wxColour(213, 83, 82));
    check->SetForegroundColour(wxColour(255, 255, 255));
    m_checkButton = check;

    // The focus rings of the painted buttons: the check's around it, on the
    // panel, which its row leaves room for; the close button's inside it,
    // as it may stand at the content's very edge.
    using zemto::app::focusMarkColour;
    const wxColour panel = m_panel->GetBackgroundColour();
    check->setFocusRing(focusMarkColour(check->GetBackgroundColour(), panel), 1);
    myFocusButton* close = m_frame->closeButton();
    close->setFocusRing(focusMarkColour(close->GetBackgroundColour(), content->GetBackgroundColour()),
                        -(1 + zemto::app::kFocusMarkWidth));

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

// Not skipping the event keeps the toolkit's own close handling from running as well. endDialog
// ends a modal loop with 0 and may otherwise destroy the dialog, so nothing here may use it
// afterwards.
void AboutDialog::OnClose(wxCloseEvent&)
{
    BorderlessFrame::endDialog(this, 0);
}

void AboutDialog::OnQuit(wxCommandEvent&)
{
    BorderlessFrame::endDialog(this, 0);
}

void AboutDialog::OnAbout(wxCommandEvent&)
{
}

void AboutDialog::CheckUpdate(wxCommandEvent&)
{
    const std::string notice = zemto::app::updateNotice(GetAppVersion(), GetAppOnStoreVersion());
    // The box belongs to this dialog: without one, the main window would be
    // its parent and come up over this modal dialog when the box closes.
    wxMessageDialog box(this, utf8(notice), utf8(zemto::app::kClientCaption), wxOK | wxCENTRE);
    box.SetOKLabel(utf8(zemto::app::kOkLabel));
    box.ShowModal();
    // ShowModal blocks until the box is dismissed, so the dialog is raised only after that.
    Raise();
}
