#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class myButton;
class wxStaticText;

enum DeleteGroupDialogId : int {
    kDeleteGroupQuitId = 1000,
    kDeleteGroupAboutId = 1001,
    kDeleteGroupCloseId = kBorderlessCloseId,
};

// Asks before a contact group is deleted. "确定" (wxID_OK) and "取消"
// (wxID_CANCEL) end it through the toolkit's standard handling; the close
// button ends it with 1002. The opener deletes the group on wxID_OK.
class DeleteGroupDialog : public wxDialog {
public:
    DeleteGroupDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxBORDER_NONE, const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~DeleteGroupDialog() override;

    // Set by the opener: selects the wide drag area.
    bool m_wideDragArea = false;

    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxColour m_textColour{62, 62, 62};
    wxStaticText* m_title = nullptr;
    wxStaticText* m_message = nullptr;
    myButton* m_okButton = nullptr;
    myButton* m_cancelButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
