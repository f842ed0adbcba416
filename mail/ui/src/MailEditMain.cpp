/*
 * Shows a small borderless question with a confirm and a cancel button, worded by default for
 * sending a mail without a subject. The constructor's order matters: the frame supplies the
 * content window for the widgets, the layout arranges those widgets, and the bindings need the
 * buttons. Callers may then change the text and captions or remove one of the buttons. Confirm,
 * cancel and close all finish through the frame, each with its own id.
 */
#include "MailEditMain.h"

#include "MailDialogLook.h"
#include "QuestionArea.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

BorderlessFrame::Options hintFrame()
{
    BorderlessFrame::Options options;
    options.dialogSize = wxDefaultSize; // the owner's size
    options.windowSize = wxSize(480, 215);
    options.closeId = kHintCloseId;
    return options;
}

const bool kNoWideArea = false;

} // namespace

HintDialog::HintDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    m_frame = std::make_unique<BorderlessFrame>(this, hintFrame(), kNoWideArea);
    initWidgets();
    initLayout();
    bindMoveEvent();
    Centre(wxBOTH);
}

// Defined here, where QuestionArea is a complete type, as destroying the unique_ptr requires.
HintDialog::~HintDialog() = default;

void HintDialog::initWidgets()
{
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, wxID_ANY, wxString::FromUTF8("提示"));
    m_notice = new wxStaticText(content, wxID_ANY, wxString::FromUTF8("主题为空，您是否继续发送这封邮件？"),
                                wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    // The painted buttons of the other dialogs: a native button ignores the
    // fill and would show white on light grey.
    m_sureButton = zemto::mail::paintedButton(content, kHintSureId, "确认", 1, zemto::mail::kConfirmCaption,
                                              wxSize(70, 26));
    m_cancelButton = zemto::mail::paintedButton(content, kHintCancelId, "取消", 0, zemto::mail::kCancelCaption,
                                                wxSize(70, 26));
}

void HintDialog::initLayout()
{
    auto* topRow = new wxBoxSizer(wxHORIZONTAL);
    topRow->AddSpacer(3);
    topRow->Add(m_title, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    topRow->AddStretchSpacer(1);
    topRow->Add(m_frame->closeButton(), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    auto* questionRow = new wxBoxSizer(wxHORIZONTAL);
    questionRow->AddStretchSpacer(1);
    questionRow->Add(m_notice, 0, wxALIGN_CENTER, 0);
    questionRow->AddStretchSpacer(1);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    // The stretch takes up the free width on the left, so the buttons sit at the right end of the
    // row.
    buttonRow->AddStretchSpacer(1);
    buttonRow->Add(m_sureButton, 0, wxALL, 5);
    // The item is kept so that removing either button can hide the gap as well.
    m_buttonGap = buttonRow->AddSpacer(8);
    buttonRow->Add(m_cancelButton, 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(topRow, 0, wxEXPAND | wxALL, 5);
    column->AddStretchSpacer(1);
    column->Add(questionRow, 0, wxEXPAND | wxALL, 5);
    column->AddStretchSpacer(1);
    column->Add(buttonRow, 0, wxEXPAND | wxALL, 5);
    m_frame->nest(column);
    m_frame->setDefaultButton(m_sureButton);
    zemto::mail::settleTexts(this);
    // Built last because it is handed the finished column and the notice already placed in it.
    m_questionArea = std::make_unique<zemto::mail::QuestionArea>(this, *m_frame, m_notice, column);
}

void HintDialog::bindMoveEvent()
{
    // The drag itself is the frame's; the two answer buttons share the close
    // button's hover handlers, which leave their pictures alone.
    m_frame->watchHover(m_sureButton);
    m_frame->watchHover(m_cancelButton);
    // Button events are command events and travel up from the content window, so binding on the
    // dialog by id is enough.
    Bind(wxEVT_BUTTON, &HintDialog::OnSure, this, kHintSureId);
    Bind(wxEVT_BUTTON, &HintDialog::OnClose, this, kHintCancelId);
    Bind(wxEVT_BUTTON, &HintDialog::OnExit, this, kHintCloseId);
}

void HintDialog::setNoticeContent(const wxString& text)
{
    // Grown, the dialog is centred again, as it was built.
    if (m_questionArea->show(text))
        Centre(wxBOTH);
}

wxString HintDialog::noticeContent() const
{
    return m_notice->GetLabel();
}

void HintDialog::removeCancleButton()
{
    // The gap goes too, so that the confirm button ends the row.
    m_buttonGap->Show(false);
    m_cancelButton->Hide();
    // Hidden items take no room, but the remaining button moves only when the sizer is laid out
    // again.
    m_frame->content()->Layout();
}

// Mirrors removeCancleButton: the cancel button is left alone at the right end of the row.
void HintDialog::removeSureButton()
{
    m_buttonGap->Show(false);
    m_sureButton->Hide();
    m_frame->content()->Layout();
}

void HintDialog::setButtonLable(int id, const wxString& text)
{
    // Only the two answer buttons can be renamed; any other id is ignored, the close button's
    // included.
    myButton* button = id == kHintSureId ? m_sureButton : id == kHintCancelId ? m_cancelButton : nullptr;
    if (!button)
        return;
    // paintedButton leaves the native label empty and keeps the caption in m_label, so that is the
    // text to change, followed by a repaint.
    button->m_label = text;
    button->Refresh();
}

// Passes on the pressed button's id, as do the two handlers below, which keeps the three ways out
// distinct.
void HintDialog::OnSure(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void HintDialog::OnClose(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void HintDialog::OnExit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}
