#pragma once

#include <wx/modalhook.h>

#include <functional>
#include <vector>

class wxDialog;

// The dialogs whose ShowModal call has not returned yet, innermost last: the
// client's own dialogs and the toolkit's message and file dialogs alike. A
// dialog's IsModal turns false as soon as its loop is told to end, while the
// call still runs; a native message box is never IsModal at all.
//
// A window that goes away while one of these calls runs must wait for the
// call to return: the caller still uses the dialog and the window after it.
class ModalCalls : public wxModalDialogHook {
public:
    // The one instance, registered with the toolkit on first use, which must
    // come before the first ShowModal call it is to see.
    static ModalCalls& instance();

    bool inside(wxDialog* dialog) const;
    bool any() const { return !m_dialogs.empty(); }

    // Ends every open call as a click on its close box would, innermost
    // first. Each call returns once the loop that runs it gets control back.
    void endAll();

    // Runs `done` once no call is open: at once when none is, else as the
    // last open call returns, before its caller goes on.
    void whenNoneOpen(std::function<void()> done);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    ModalCalls() = default;

    std::vector<wxDialog*> m_dialogs;
    std::vector<std::function<void()>> m_whenNoneOpen;
};
