#pragma once

#include <wx/modalhook.h>

#include <functional>
#include <memory>
#include <vector>

class wxDialog;
class wxTimer;

// The loops that run above the toolkit's main loop, and the dialogs whose
// ShowModal call has not returned yet, innermost last: the client's own
// dialogs and the toolkit's message and file dialogs alike. A dialog's
// IsModal turns false as soon as its loop is told to end, while the call
// still runs; a native message box is never IsModal at all.
//
// Not every such loop is a ShowModal call: a menu runs one, and so do
// dialogs that the toolkit or the web view open themselves (the web view's
// print dialog, the file dialog's question whether to replace a file).
//
// A window that goes away while one of these loops runs must wait for it to
// return: the code that runs it may still use the window after it.
class ModalCalls : public wxModalDialogHook {
public:
    // The one instance, registered with the toolkit on first use, which must
    // come before the first ShowModal call it is to see.
    static ModalCalls& instance();

    bool inside(wxDialog* dialog) const;
    bool any() const { return !m_dialogs.empty(); }

    // Ends every open call as a click on its close box would, innermost
    // first, and answers the toolkit's own open dialogs that no ShowModal
    // runs in the same way. Each call returns once the loop that runs it gets
    // control back. A menu's loop is not ended here.
    void endAll();

    // Whether a loop runs above the toolkit's main one, whoever runs it.
    // Meaningful in a callback of the toolkit's loop: a timer's or an event
    // handler's.
    static bool loopAboveMain();

    // Runs `done` once control is back in the toolkit's main loop with no
    // dialog call open, from a timer of that loop: never inside a nested
    // loop, whoever runs it, and never inside the code that started one.
    void whenBackInMainLoop(std::function<void()> done);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    class Check;

    ModalCalls();
    ~ModalCalls() override;
    // Answers the toolkit's visible dialogs that none of m_dialogs runs.
    void answerOtherDialogs();
    // The timer's tick: runs what waits once back in the main loop.
    void checkBackInMainLoop();

    std::vector<wxDialog*> m_dialogs;
    std::vector<std::function<void()>> m_waiting;
    std::unique_ptr<wxTimer> m_check;
};
