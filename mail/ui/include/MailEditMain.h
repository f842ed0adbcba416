#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class myButton;
class wxSizerItem;
class wxStaticText;

namespace zemto::mail {
class QuestionArea;
}

// Control ids of the hint dialog.
enum HintDialogId : int {
    kHintSureId = 1800,
    kHintCancelId = 1801,
    kHintCloseId = 1802,
};

// The mail editor's question before a mail with an empty subject goes out:
// borderless, with a confirm, a cancel and a close button. The owner may
// change the question and the button captions, or hide either button, before
// showing it. Each button ends the dialog with its own id (1800 confirms).
// Enter confirms, Escape is the close button; a long question is shown whole
// (the dialog grows and stays centred, and beyond the screen's height the
// question scrolls).
class HintDialog : public wxDialog {
public:
    HintDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    ~HintDialog() override;

    void setNoticeContent(const wxString& text);
    void removeCancleButton();
    void removeSureButton();
    // 1800: the confirm button's caption; 1801: the cancel button's; other
    // ids change nothing.
    void setButtonLable(int id, const wxString& text);

    wxString noticeContent() const;

    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void initWidgets();
    void initLayout();
    void bindMoveEvent();
    void OnSure(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_notice = nullptr;
    myButton* m_sureButton = nullptr;
    myButton* m_cancelButton = nullptr;
    wxSizerItem* m_buttonGap = nullptr;
    std::unique_ptr<zemto::mail::QuestionArea> m_questionArea;
};
