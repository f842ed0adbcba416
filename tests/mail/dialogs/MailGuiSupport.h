#pragma once

// What the mail windows' GUI suites share: running a dialog modally while a
// test acts inside its loop, sending button events as the controls do, and
// expecting the toolkit's message boxes.

#include "../../app/support/AppTestSupport.h"
#include "../../app/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zemto::test {

// A result no dialog gives: the test had to end the loop itself.
inline constexpr int kLoopLeftOpen = -4242;

// How long a dialog may take to appear on the screen. Under a window manager
// a dialog is mapped a little after its loop starts, and a busy machine
// stretches that.
inline constexpr std::chrono::seconds kMapLimit(10);

// Waits until `window` is on the screen, as the user meets it; false, with a
// failure naming it, when it does not come within kMapLimit.
inline bool waitMapped(wxWindow* window, const char* what = "dialog")
{
    if (pumpUntil([window] { return window->IsShownOnScreen(); }, kMapLimit)) {
        pump();
        return true;
    }
    ADD_FAILURE() << "the " << what << " did not appear on the screen within " << kMapLimit.count() << " s";
    return false;
}

// Shows `dialog` modally, runs `act` inside its loop once the dialog is on
// the screen, and returns the modal result. A loop that `act` left running,
// or a dialog that never appeared, is ended with kLoopLeftOpen.
inline int runModal(wxDialog* dialog, const std::function<void(wxDialog*)>& act)
{
    bool acted = false;
    dialog->CallAfter([dialog, &act, &acted] {
        if (waitMapped(dialog)) {
            acted = true;
            act(dialog);
        }
        if (dialog->IsModal())
            dialog->EndModal(kLoopLeftOpen);
    });
    const int result = dialog->ShowModal();
    EXPECT_TRUE(acted);
    return result;
}

// The dialog of type D whose modal loop runs, if any.
template <class D>
D* modalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Runs `act` on the modal dialog of type D that the code run next opens,
// once it is on the screen, and ends its loop if `act` left it running. The
// toolkit's queue is polled until such a dialog runs, within kMapLimit: a
// dialog that never opens is a failure with a message, not a hang. `seen`
// tells whether one opened.
template <class D>
void whenModal(std::function<void(D*)> act, std::shared_ptr<bool> seen = std::make_shared<bool>(false),
               std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + kMapLimit)
{
    wxTheApp->CallAfter([act, seen, deadline] {
        D* dialog = modalDialog<D>();
        if (!dialog) {
            if (std::chrono::steady_clock::now() < deadline) {
                wxMilliSleep(5);
                whenModal<D>(act, seen, deadline);
            } else {
                ADD_FAILURE() << "no modal dialog of the expected kind opened within " << kMapLimit.count() << " s";
            }
            return;
        }
        *seen = true;
        if (waitMapped(dialog))
            act(dialog);
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
}

// The button event a control with `id` sends when clicked; where no control
// carries the id, the dialog itself sends it.
inline void click(wxWindow* dialog, int id)
{
    wxWindow* source = wxWindow::FindWindowById(id, dialog);
    if (!source)
        source = dialog;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(source);
    source->GetEventHandler()->ProcessEvent(event);
}

inline void closeRequest(wxWindow* dialog)
{
    dialog->Close();
}

inline void pressEscape(wxWindow* dialog)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = WXK_ESCAPE;
    event.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
}

// Answers one message box with OK and keeps its text.
class ExpectNotice : public wxExpectModalBase<wxMessageDialog, ExpectNotice> {
public:
    explicit ExpectNotice(std::string* text) : m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string* m_text;
};

inline wxImage pictureFile(const std::string& relative)
{
    wxLogNull quiet;
    return wxImage(wxString::FromUTF8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/" + relative));
}

// A suite whose dialogs share one owner frame, shown before the first test
// and destroyed after the last, with every window the suite left open.
class OwnerFrameSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        owner_ = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(200, 100));
        owner_->Show();
        pumpUntil([] { return owner_->IsShownOnScreen(); });
    }
    static void TearDownTestSuite()
    {
        owner_->Destroy();
        pumpUntil([] { return wxTopLevelWindows.empty(); });
    }

    static inline wxFrame* owner_ = nullptr;
};

} // namespace zemto::test
