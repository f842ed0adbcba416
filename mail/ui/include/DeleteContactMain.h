#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class myButton;
class wxStaticText;

namespace zemto::mail {
class QuestionArea;
}

enum DeleteContactDialogId : int {
    kConfirmCloseId = kBorderlessCloseId,
    kConfirmYesId = 1003,
    kConfirmNoId = 1004,
};

// A yes/no question of the mail client: by default whether an account is to
// be deleted, with the flag set whether a changed mail is to be saved, or any
// question its opener puts. Each button ends it with its own id and leaves
// its answer in m_answer. Enter answers "是", Escape is the close button; a
// long question is shown whole (the dialog grows, and beyond the screen's
// height the question scrolls).
class DeleteContactDialog : public wxDialog {
public:
    DeleteContactDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxBORDER_NONE, const wxString& name = wxASCII_STR(wxDialogNameStr),
                        bool askToSaveMail = false);
    ~DeleteContactDialog() override;

    // Replaces the question, wrapped to the dialog's width; the dialog keeps
    // its width, and its height while the question fits.
    void SetContent(const wxString& text);
    wxString GetContent() const;

    // The answer: 0 while none was given, 3 "是", 1 "否", 2 the close button.
    // A close request leaves it as it was.
    int m_answer = 0;
    // Set by the opener: selects the wide drag area.
    bool m_wideDragArea = false;

    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_question = nullptr;
    myButton* m_yesButton = nullptr;
    myButton* m_noButton = nullptr;
    std::unique_ptr<zemto::mail::QuestionArea> m_questionArea;

    wxDECLARE_EVENT_TABLE();
};
