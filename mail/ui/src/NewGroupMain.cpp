/*
 * Asks for the name of a new group and adds it to the group file. The constructor builds the
 * borderless frame, places the controls in its content window and nests their sizer in it. OnOK
 * hands the typed text to addGroup: success stores the name and ends the dialog with wxID_OK,
 * while any other result shows a message and leaves the dialog open. The handlers that end the
 * dialog do so through the frame.
 */
#include "NewGroupMain.h"

#include "GroupList.h"
#include "MailDialogLook.h"
#include "myButton.h"

#include "database/CreateDB.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using zemto::mail::utf8;

// Enter in the text box takes the same path as the OK button; the box sends that event only
// because it is created with wxTE_PROCESS_ENTER.
wxBEGIN_EVENT_TABLE(NewGroupDialog, wxDialog)
    EVT_CLOSE(NewGroupDialog::OnClose)
    EVT_BUTTON(kNewGroupCloseId, NewGroupDialog::OnQuit)
    EVT_BUTTON(kNewGroupAddId, NewGroupDialog::OnOK)
    EVT_TEXT_ENTER(kNewGroupTextId, NewGroupDialog::OnOK)
wxEND_EVENT_TABLE()

namespace {

BorderlessFrame::Options newGroupFrame()
{
    BorderlessFrame::Options options;
    options.dragByOuterLine = true;
    options.dialogSize = wxSize(400, 250);
    options.windowSize = wxSize(400, 250);
    options.closeId = kNewGroupCloseId;
    options.limits = &zemto::mail::kGroupDialogLimits;
    options.firstMove = wxPoint(zemto::mail::kGroupFirstMoveX, zemto::mail::kGroupFirstMoveY);
    // Reads the firstMove set just above, so the two lines must stay in this order.
    options.anchorShift = options.firstMove;
    return options;
}

} // namespace

// The style argument is unnamed and ignored: the dialog is created with wxBORDER_NONE, since the
// frame object supplies its outline.
NewGroupDialog::NewGroupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long, const wxString& name)
    : wxDialog(parent, id, title, pos, size, wxBORDER_NONE, name),
      m_groupFile(zemto::mail::groupFilePath(g_basePath))
{
    // Comes before the controls, because its content window is their parent and its close button
    // goes into the title row.
    m_frame = std::make_unique<BorderlessFrame>(this, newGroupFrame(), m_wideDragArea);
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, kNewGroupTitleId, utf8("新建分组"));
    m_title->SetFont(zemto::mail::titleFont());
    m_label = new wxStaticText(content, wxID_ANY, utf8("分组    "));
    m_text = new wxTextCtrl(content, kNewGroupTextId, wxEmptyString, wxDefaultPosition, wxSize(220, 30),
                            wxTE_PROCESS_ENTER);
    // Starts with the text for an existing group; OnOK replaces it with the message for the actual
    // result before the line is shown.
    m_error = new wxStaticText(content, wxID_ANY, utf8(zemto::mail::groupAddMessage(zemto::mail::GroupAddResult::Exists).c_str()));
    m_error->SetForegroundColour(wxColour(255, 0, 0));

    // The buttons keep fixed places below the sizer's rows.
    m_okButton = zemto::mail::paintedButton(content, kNewGroupAddId, "确定", 1, zemto::mail::kOrangeCaption,
                                            wxSize(70, 25), wxPoint(223, 205));
    m_cancelButton = zemto::mail::paintedButton(content, wxID_CANCEL, "取消", 0, zemto::mail::kCancelCaption,
                                                wxSize(70, 25), wxPoint(310, 205));

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 5, m_frame->closeButton(), 5, 0);

    auto* inputRow = new wxBoxSizer(wxHORIZONTAL);
    inputRow->AddSpacer(40);
    inputRow->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    inputRow->Add(m_text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_column = new wxBoxSizer(wxVERTICAL);
    m_column->Add(titleRow, 0, wxEXPAND | wxALL, 5);
    m_column->AddSpacer(50);
    m_column->Add(inputRow, 0, wxALL, 5);
    m_column->Add(m_error, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_column->AddSpacer(55);
    m_frame->nest(m_column);
    m_frame->setDefaultButton(m_okButton);
    // Hidden through the sizer, so the line must already have been added to it. Done before
    // Layout, so the hidden line takes no space.
    m_column->Show(m_error, false);
    content->Layout();
    m_text->SetFocus();
    zemto::mail::settleTexts(this);
}

NewGroupDialog::~NewGroupDialog() = default;

// Ends with the dialog's own id, which a modal opener can tell from wxID_OK as long as the two
// differ.
void NewGroupDialog::OnClose(wxCloseEvent&)
{
    m_frame->end(GetId());
}

void NewGroupDialog::OnQuit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void NewGroupDialog::OnOK(wxCommandEvent&)
{
    std::string added;
    const zemto::mail::GroupAddResult result =
        zemto::mail::addGroup(m_groupFile, m_text->GetValue().utf8_string(), added);
    // Copied whatever the result, so after a failed attempt m_groupName holds what addGroup left
    // in added.
    m_groupName = wxString::FromUTF8(added);
    if (result == zemto::mail::GroupAddResult::Added) {
        // Ended with the OK id, so that a modal opener can tell an added
        // group from a cancellation.
        m_frame->end(wxID_OK);
        return;
    }
    // The notice stays for the rest of the dialog's life; the typed text
    // stays in the box for the user to correct.
    m_error->SetLabel(wxString::FromUTF8(zemto::mail::groupAddMessage(result)));
    m_column->Show(m_error, true);
    // Showing the line does not move anything by itself; the new layout makes room for it and
    // centres it for its current text.
    m_frame->content()->Layout();
}
