#pragma once

#include <wx/dialog.h>

// A small captioned dialog for entering a new password twice: "设置密码:" and
// "确认密码:" rows with a password box each, a separator, OK and Cancel. It
// hands nothing out and checks nothing; the typed texts stay in its boxes.
class dialogDialog : public wxDialog {
public:
    dialogDialog(wxDialog* parent, const wxString& title);
    ~dialogDialog() override;

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Ends the modal loop, or destroys a dialog shown without one.
    void closeDialog();

    wxDECLARE_EVENT_TABLE();
};
