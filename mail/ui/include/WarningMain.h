#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class wxStaticText;

enum WarningDialogId : int {
    kWarningQuitId = 1000,
    kWarningCloseId = kBorderlessCloseId,
};

// A small borderless notice with one line of text and a close button. It
// says " 邮件发送成功 " unless its opener gives another text (the import
// wizard tells the user what is missing). The close button ends it with its
// id; a close request gets the toolkit's Cancel.
class WarningDialog : public wxDialog {
public:
    WarningDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxBORDER_SIMPLE,
                  const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~WarningDialog() override;

    void SetMessage(const wxString& text);
    wxString GetMessage() const;

    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnQuit(wxCommandEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_message = nullptr;

    wxDECLARE_EVENT_TABLE();
};
