#include "DeleteGroupMain.h"

#include "MailDialogLook.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using zemto::mail::utf8;

wxBEGIN_EVENT_TABLE(DeleteGroupDialog, wxDialog)
    EVT_CLOSE(DeleteGroupDialog::OnClose)
    EVT_BUTTON(kDeleteGroupQuitId, DeleteGroupDialog::OnQuit)
    EVT_BUTTON(kDeleteGroupAboutId, DeleteGroupDialog::OnAbout)
    EVT_BUTTON(kDeleteGroupCloseId, DeleteGroupDialog::OnQuit)
wxEND_EVENT_TABLE()

namespace {

BorderlessFrame::Options deleteGroupFrame()
{
    BorderlessFrame::Options options;
    options.dragByOuterLine = true;
    options.dialogSize = wxSize(400, 200);
    options.windowSize = wxSize(400, 250);
    options.limits = &zemto::mail::kDeleteDialogLimits;
    options.firstMove = wxPoint(zemto::mail::kGroupFirstMoveX, zemto::mail::kGroupFirstMoveY);
    options.anchorShift = options.firstMove;
    return options;
}

} // namespace

DeleteGroupDialog::DeleteGroupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long, const wxString& name)
    : wxDialog(parent, id, title, pos, size, wxBORDER_NONE, name)
{
    m_frame = std::make_unique<BorderlessFrame>(this, deleteGroupFrame(), m_wideDragArea);
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, wxID_ANY, utf8("删除分组"));
    m_title->SetFont(zemto::mail::titleFont());
    m_title->SetForegroundColour(m_textColour);
    m_message = new wxStaticText(content, wxID_ANY, utf8("删除分组不会删除联系人，确定删除分组吗？"));
    m_message->SetForegroundColour(m_textColour);
    m_okButton = zemto::mail::paintedButton(content, wxID_OK, "确定", 1, zemto::mail::kOrangeCaption);
    m_cancelButton = zemto::mail::paintedButton(content, wxID_CANCEL, "取消", 0, zemto::mail::kCancelCaption);

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 5, m_frame->closeButton(), 5);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    messageRow->Add(m_message, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    wxSizer* buttonRow = zemto::mail::confirmRow(m_okButton, m_cancelButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(titleRow, 0, wxEXPAND | wxALL, 5);
    column->AddSpacer(33);
    column->Add(messageRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->AddSpacer(35);
    column->Add(buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    column->AddSpacer(5);
    m_frame->nest(column);
    m_frame->setDefaultButton(m_okButton);
    zemto::mail::settleTexts(this);
}

DeleteGroupDialog::~DeleteGroupDialog() = default;

void DeleteGroupDialog::OnClose(wxCloseEvent&)
{
    m_frame->end(GetId());
}

void DeleteGroupDialog::OnQuit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void DeleteGroupDialog::OnAbout(wxCommandEvent&)
{
}
