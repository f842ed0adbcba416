#include "EditGroupMain.h"

#include "MailDialogLook.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using zemto::mail::utf8;

wxBEGIN_EVENT_TABLE(EditGroupDialog, wxDialog)
    EVT_CLOSE(EditGroupDialog::OnClose)
    EVT_BUTTON(kEditGroupQuitId, EditGroupDialog::OnQuit)
    EVT_BUTTON(kEditGroupCloseId, EditGroupDialog::OnQuit)
    EVT_BUTTON(wxID_OK, EditGroupDialog::OnOK)
wxEND_EVENT_TABLE()

namespace {

BorderlessFrame::Options editGroupFrame()
{
    BorderlessFrame::Options options;
    options.dragByOuterLine = true;
    options.dialogSize = wxSize(400, 250);
    options.windowSize = wxSize(400, 250);
    options.limits = &zemto::mail::kGroupDialogLimits;
    options.firstMove = wxPoint(zemto::mail::kGroupFirstMoveX, zemto::mail::kGroupFirstMoveY);
    options.anchorShift = options.firstMove;
    return options;
}

} // namespace

EditGroupDialog::EditGroupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long, const wxString& name)
    : wxDialog(parent, id, title, pos, size, wxBORDER_NONE, name)
{
    m_frame = std::make_unique<BorderlessFrame>(this, editGroupFrame(), m_wideDragArea);
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, wxID_ANY, utf8("编辑分组"));
    m_title->SetFont(zemto::mail::titleFont());
    m_title->SetForegroundColour(m_textColour);
    m_label = new wxStaticText(content, wxID_ANY, utf8("新的分组 "));
    m_label->SetForegroundColour(m_textColour);
    m_text = new wxTextCtrl(content, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, 30), 0);

    m_okButton = zemto::mail::paintedButton(content, wxID_OK, "确定", 1, zemto::mail::kOrangeCaption);
    m_cancelButton = zemto::mail::paintedButton(content, wxID_CANCEL, "取消", 0, zemto::mail::kCancelCaption);

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 5, m_frame->closeButton(), 5);

    auto* inputRow = new wxBoxSizer(wxHORIZONTAL);
    inputRow->AddSpacer(40);
    inputRow->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    inputRow->Add(m_text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    wxSizer* buttonRow = zemto::mail::confirmRow(m_okButton, m_cancelButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(titleRow, 0, wxEXPAND | wxALL, 5);
    column->AddSpacer(45);
    column->Add(inputRow, 0, wxALL, 5);
    column->AddSpacer(60);
    column->Add(buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    column->AddSpacer(5);
    m_frame->nest(column);
    m_frame->setDefaultButton(m_okButton);
    m_text->SetFocus();
    zemto::mail::settleTexts(this);
}

EditGroupDialog::~EditGroupDialog() = default;

void EditGroupDialog::OnClose(wxCloseEvent&)
{
    m_frame->end(GetId());
}

void EditGroupDialog::OnQuit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void EditGroupDialog::OnOK(wxCommandEvent& event)
{
    m_groupName = m_text->GetValue();
    // Ended with the OK id, so that a modal opener can tell a confirmation
    // from a cancellation.
    m_frame->end(event.GetId());
}
