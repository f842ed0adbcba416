#include "ChangeMapMain.h"

#include "MailDialogLook.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using zemto::mail::utf8;

wxBEGIN_EVENT_TABLE(ChangeMapDialog, wxDialog)
    EVT_CLOSE(ChangeMapDialog::OnClose)
    EVT_BUTTON(kChangeMapQuitId, ChangeMapDialog::OnQuit)
    EVT_BUTTON(kChangeMapAboutId, ChangeMapDialog::OnAbout)
    EVT_BUTTON(kChangeMapCloseId, ChangeMapDialog::OnQuit)
    EVT_BUTTON(kChangeMapDoneId, ChangeMapDialog::OnOK)
wxEND_EVENT_TABLE()

namespace {

BorderlessFrame::Options changeMapFrame()
{
    BorderlessFrame::Options options;
    options.dragByOuterLine = true;
    options.dialogSize = wxSize(340, 200);
    options.windowSize = wxSize(340, 200);
    return options;
}

const bool kNoWideArea = false;

} // namespace

ChangeMapDialog::ChangeMapDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long, const wxString& name)
    : wxDialog(parent, id, title, pos, size, wxBORDER_NONE, name)
{
    m_frame = std::make_unique<BorderlessFrame>(this, changeMapFrame(), kNoWideArea);
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, wxID_ANY, utf8("  更改映射 "));
    m_title->SetFont(zemto::mail::titleFont());
    m_label = new wxStaticText(content, wxID_ANY, utf8("将字段导入到地址簿 "));
    wxArrayString fields;
    for (const char* field : {"姓名", "电子邮件地址", "手机", "公司", "部门", "职位", "电话", "分组"})
        fields.Add(utf8(field));
    m_choice = new wxChoice(content, kChangeMapChoiceId, wxDefaultPosition, wxSize(260, 30), fields);
    m_choice->SetSelection(0);

    m_doneButton = zemto::mail::paintedButton(content, kChangeMapDoneId, "完成", 1, zemto::mail::kOrangeCaption,
                                              wxSize(70, 26));
    m_cancelButton = zemto::mail::paintedButton(content, wxID_CANCEL, "取消", 0, zemto::mail::kCancelCaption);

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 2, m_frame->closeButton(), 5);

    wxSizer* buttonRow = zemto::mail::confirmRow(m_doneButton, m_cancelButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(titleRow, 0, wxEXPAND | wxALL, 5);
    column->Add(m_label, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->Add(m_choice, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->AddStretchSpacer(1);
    column->Add(buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    m_frame->nest(column);
    m_frame->setDefaultButton(m_doneButton);
    // Opened without a place, it comes up over its opener rather than at
    // the screen's corner.
    if (pos == wxDefaultPosition && parent)
        CentreOnParent();
    zemto::mail::settleTexts(this);
}

ChangeMapDialog::~ChangeMapDialog() = default;

wxString ChangeMapDialog::GetChoiceValue() const
{
    return m_choiceValue;
}

void ChangeMapDialog::OnClose(wxCloseEvent&)
{
    m_frame->end(GetId());
}

void ChangeMapDialog::OnQuit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void ChangeMapDialog::OnAbout(wxCommandEvent&)
{
}

void ChangeMapDialog::OnOK(wxCommandEvent& event)
{
    m_choiceValue = m_choice->GetStringSelection();
    m_frame->end(event.GetId());
}
