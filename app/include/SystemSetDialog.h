#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class myButton;
class wxCheckBox;
class wxKeyEvent;
class wxPanel;
class wxStaticText;

// Control ids of the settings dialog (the Cancel button is wxID_CANCEL, the
// check boxes 1005 to 1007).
enum SystemSetControlId : int {
    kSystemSetQuitId = 1000,
    kSystemSetCloseId = kBorderlessCloseId,
    kSystemSetOkId = 1003,
    kSystemSetTitleId = 1004,
};

// The settings dialog: a borderless 480 x 250 dialog titled "设置" with
// three check boxes, each saved to the settings file the moment it is
// toggled; OK, Cancel and the close button only close the dialog. It shares
// the About box's frame (nested windows, close button, dragging). It opens
// with the keyboard on OK; Escape is Cancel.
class SystemSetDialog : public wxDialog {
public:
    SystemSetDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                    const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~SystemSetDialog() override;

    void InitAll();
    // Sets the three boxes from the settings file.
    void ReadConfig();

    // Set by the opener: selects the larger drag bounds.
    bool m_wideBounds = false;
    // The settings file: <data folder>/config/systemset.ini.
    wxString m_configPath;

    wxWindow* contentWindow() const { return m_frame->content(); }
    wxPoint dragBase() const { return m_frame->anchor(); }

private:
    void OnCheckbox1(wxCommandEvent& event);
    void OnCheckbox2(wxCommandEvent& event);
    void OnCheckbox3(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Keeps keys from toggling the first box; focus keys still pass.
    void OnDataViewChar(wxKeyEvent& event);
    // Saves box `index` (0 to 2); a failed save puts the box back, so that
    // the screen shows what the file holds, and tells the user in a message
    // box.
    void storeBox(int index, const char* handler);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxStaticText* m_title = nullptr;
    wxButton* m_closeButton = nullptr;
    myButton* m_okButton = nullptr;
    myButton* m_cancelButton = nullptr;
    wxPanel* m_panel = nullptr;
    wxCheckBox* m_boxes[3] = {nullptr, nullptr, nullptr};

    wxDECLARE_EVENT_TABLE();
};
