#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class myButton;
class wxChoice;
class wxStaticText;

enum ChangeMapDialogId : int {
    kChangeMapQuitId = 1000,
    kChangeMapAboutId = 1001,
    kChangeMapCloseId = kBorderlessCloseId,
    kChangeMapDoneId = 1003,
    kChangeMapChoiceId = 1004,
};

// Lets the user pick the address-book field one CSV column of the import
// goes to. "完成" keeps the picked field (GetChoiceValue) and ends the dialog
// with 1003; the close button ends it with 1002, a close request with the
// dialog's own id, "取消" and Escape with wxID_CANCEL, all leaving the field
// empty.
class ChangeMapDialog : public wxDialog {
public:
    ChangeMapDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                    const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~ChangeMapDialog() override;

    // The field picked with "完成"; empty until then.
    wxString GetChoiceValue() const;

    // The prompt, relabelled by the opener with the CSV field's name.
    wxStaticText* m_label = nullptr;

    wxChoice* choice() const { return m_choice; }
    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxString m_choiceValue;
    wxStaticText* m_title = nullptr;
    wxChoice* m_choice = nullptr;
    myButton* m_doneButton = nullptr;
    myButton* m_cancelButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
