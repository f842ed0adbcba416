#include "DeleteContactMain.h"

#include "MailDialogLook.h"
#include "QuestionArea.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using zemto::mail::utf8;

wxBEGIN_EVENT_TABLE(DeleteContactDialog, wxDialog)
    EVT_CLOSE(DeleteContactDialog::OnClose)
    EVT_BUTTON(kConfirmCloseId, DeleteContactDialog::OnQuit)
    EVT_BUTTON(kConfirmNoId, DeleteContactDialog::OnCancel)
    EVT_BUTTON(kConfirmYesId, DeleteContactDialog::OnOK)
wxEND_EVENT_TABLE()

namespace {

BorderlessFrame::Options confirmFrame()
{
    BorderlessFrame::Options options;
    options.dragByOuterLine = true;
    options.dialogSize = wxSize(400, 200);
    options.windowSize = wxSize(400, 200);
    options.limits = &zemto::mail::kDeleteDialogLimits;
    return options;
}

} // namespace

// The toolkit takes the borderless style at creation only (GTK), so it is
// passed there in place of the caller's style.
DeleteContactDialog::DeleteContactDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long, const wxString& name,
                                         bool askToSaveMail)
    : wxDialog(parent, id, title, pos, size, wxBORDER_NONE, name)
{
    m_frame = std::make_unique<BorderlessFrame>(this, confirmFrame(), m_wideDragArea);
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, wxID_ANY, utf8("  确认 "));
    m_title->SetFont(zemto::mail::titleFont());
    m_question = new wxStaticText(content, wxID_ANY,
                                  utf8(askToSaveMail ? "邮件内容已经修改，是否需要保存？" : "您确定要删除该账号吗？ "),
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    // The painted buttons of the other dialogs: a native button ignores the
    // fill and would show white on light grey.
    m_yesButton = zemto::mail::paintedButton(content, kConfirmYesId, "是", 1, zemto::mail::kConfirmCaption);
    m_noButton = zemto::mail::paintedButton(content, kConfirmNoId, "否", 0, zemto::mail::kCancelCaption);

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 2, m_frame->closeButton(), 2);

    wxSizer* buttonRow = zemto::mail::confirmRow(m_yesButton, m_noButton, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(titleRow, 0, wxEXPAND | wxALL, 5);
    column->AddSpacer(30);
    column->Add(m_question, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->AddStretchSpacer(1);
    column->Add(buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    column->AddSpacer(5);
    m_frame->nest(column);
    m_frame->setDefaultButton(m_yesButton);
    zemto::mail::settleTexts(this);
    m_questionArea = std::make_unique<zemto::mail::QuestionArea>(this, *m_frame, m_question, column);
}

DeleteContactDialog::~DeleteContactDialog() = default;

void DeleteContactDialog::SetContent(const wxString& text)
{
    m_questionArea->show(text);
}

wxString DeleteContactDialog::GetContent() const
{
    return m_question->GetLabel();
}

void DeleteContactDialog::OnClose(wxCloseEvent&)
{
    m_frame->end(GetId());
}

void DeleteContactDialog::OnQuit(wxCommandEvent& event)
{
    m_answer = 2;
    m_frame->end(event.GetId());
}

void DeleteContactDialog::OnCancel(wxCommandEvent& event)
{
    m_answer = 1;
    m_frame->end(event.GetId());
}

void DeleteContactDialog::OnOK(wxCommandEvent& event)
{
    m_answer = 3;
    m_frame->end(event.GetId());
}
