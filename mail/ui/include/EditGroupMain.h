#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class myButton;
class wxStaticText;
class wxTextCtrl;

enum EditGroupDialogId : int {
    kEditGroupQuitId = 1000,
    kEditGroupCloseId = kBorderlessCloseId,
};

// Asks for the new name of a contact group. "确定" (wxID_OK) keeps the typed
// text, as typed, in m_groupName and ends the dialog with wxID_OK; "取消" and
// Escape end it with wxID_CANCEL, the close button with 1002. The opener
// renames the group.
class EditGroupDialog : public wxDialog {
public:
    EditGroupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                    const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~EditGroupDialog() override;

    // The name typed when the dialog was confirmed; empty until then.
    wxString m_groupName;
    // Set by the opener: selects the wide drag area.
    bool m_wideDragArea = false;

    wxTextCtrl* textBox() const { return m_text; }
    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxColour m_textColour{62, 62, 62};
    wxStaticText* m_title = nullptr;
    wxStaticText* m_label = nullptr;
    wxTextCtrl* m_text = nullptr;
    myButton* m_okButton = nullptr;
    myButton* m_cancelButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
