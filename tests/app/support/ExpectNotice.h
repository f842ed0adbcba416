#pragma once

// Answers the client's message boxes in the GUI suites without showing them,
// and keeps what each one said.

#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace zemto::test {

// What a message box showed: its caption, its text and its button's label.
struct Notice {
    wxString caption;
    wxString message;
    wxString button;
};

// Answers one message box with OK and keeps what it showed in `seen`.
class ExpectNotice : public wxExpectModalBase<wxMessageDialog, ExpectNotice> {
public:
    explicit ExpectNotice(Notice* seen) : m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_seen = {dialog->GetCaption(), dialog->GetMessage(), dialog->GetOKLabel()};
        return wxID_OK;
    }

private:
    Notice* m_seen;
};

} // namespace zemto::test
