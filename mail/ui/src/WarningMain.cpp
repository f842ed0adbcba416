#include "WarningMain.h"

#include "MailDialogLook.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using zemto::mail::utf8;

wxBEGIN_EVENT_TABLE(WarningDialog, wxDialog)
    EVT_BUTTON(kWarningQuitId, WarningDialog::OnQuit)
    EVT_BUTTON(kWarningCloseId, WarningDialog::OnQuit)
wxEND_EVENT_TABLE()

namespace {

BorderlessFrame::Options warningFrame()
{
    BorderlessFrame::Options options;
    options.dialogSize = wxSize(300, 150);
    options.windowSize = wxSize(480, 250);
    return options;
}

const bool kNoWideArea = false;

} // namespace

// The dialog has no decorations but a thin simple border, whatever style
// its opener passes: GTK takes the style at creation only, and the two border
// styles cannot be combined in one. The opener stays the parent, so that the
// notice opens in front of it.
WarningDialog::WarningDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long, const wxString& name)
    : wxDialog(parent, id, title, pos, size, wxBORDER_SIMPLE, name)
{
    m_frame = std::make_unique<BorderlessFrame>(this, warningFrame(), kNoWideArea);
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, wxID_ANY, "  ");
    m_title->SetFont(zemto::mail::titleFont());
    m_message = new wxStaticText(content, wxID_ANY, utf8(" 邮件发送成功 "));

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 2, m_frame->closeButton(), 4, 0);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    messageRow->AddSpacer(100);
    messageRow->Add(m_message, 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(titleRow, 0, wxEXPAND | wxALL, 5);
    column->AddSpacer(10);
    column->Add(messageRow, 0, wxALL, 5);
    column->AddSpacer(10);
    m_frame->nest(column);
    // Opened without a place, it comes up over its opener rather than at
    // the screen's corner.
    if (pos == wxDefaultPosition && parent)
        CentreOnParent();
    zemto::mail::settleTexts(this);
}

WarningDialog::~WarningDialog() = default;

void WarningDialog::SetMessage(const wxString& text)
{
    m_message->SetLabel(text);
    m_frame->content()->Layout();
}

wxString WarningDialog::GetMessage() const
{
    return m_message->GetLabel();
}

void WarningDialog::OnQuit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}
