#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class myButton;
class wxBoxSizer;
class wxStaticText;
class wxTextCtrl;

enum NewGroupDialogId : int {
    kNewGroupCloseId = 3000,
    kNewGroupTitleId = 3003,
    kNewGroupTextId = 3002,
    kNewGroupAddId = 3004,
};

// Asks for the name of a new contact group and appends it to the group list
// file. "确定" or Enter in the box adds the name; a name that is empty, holds
// a comma, exists already or cannot be stored keeps the dialog open with a
// red notice and the file unchanged. An added name ends the dialog with
// wxID_OK; "取消" and Escape end it with wxID_CANCEL, the close button with
// 3000.
class NewGroupDialog : public wxDialog {
public:
    NewGroupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                   const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~NewGroupDialog() override;

    // The name last offered, trimmed of blanks.
    wxString m_groupName;
    // Set by the opener: selects the wide drag area.
    bool m_wideDragArea = false;
    // The group list file; the data folder's config/group.ini unless the
    // opener names another.
    std::string m_groupFile;

    wxTextCtrl* textBox() const { return m_text; }
    wxStaticText* errorText() const { return m_error; }
    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_label = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxStaticText* m_error = nullptr;
    myButton* m_okButton = nullptr;
    myButton* m_cancelButton = nullptr;
    wxBoxSizer* m_column = nullptr;

    wxDECLARE_EVENT_TABLE();
};
