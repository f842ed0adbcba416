#include "ModalCalls.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <utility>

#ifdef __WXGTK__
// GTK's own dialogs run GTK's dialog loop, which EndModal cannot end, and
// GLib counts the loops that run.
#include <gtk/gtk.h>
#endif

namespace {
// How often a wait looks whether control is back in the main loop: soon
// enough that a retired window goes at once to the eye, rare enough to cost
// nothing inside a dialog's loop.
constexpr int kCheckMs = 50;
} // namespace

class ModalCalls::Check : public wxTimer {
public:
    explicit Check(ModalCalls& calls) : m_calls(calls) {}
    void Notify() override { m_calls.checkBackInMainLoop(); }

private:
    ModalCalls& m_calls;
};

ModalCalls::ModalCalls() = default;

ModalCalls::~ModalCalls() = default;

ModalCalls& ModalCalls::instance()
{
    static ModalCalls* calls = [] {
        auto* made = new ModalCalls;
        made->Register();
        return made;
    }();
    return *calls;
}

bool ModalCalls::inside(wxDialog* dialog) const
{
    return std::find(m_dialogs.begin(), m_dialogs.end(), dialog) != m_dialogs.end();
}

void ModalCalls::endAll()
{
    // The toolkit's own dialogs are the innermost: they open above a dialog
    // of the client (the replace question above the file dialog) or above
    // the web view, never below one.
    answerOtherDialogs();
    // A copy: ending a dialog may run code that opens or ends others.
    const std::vector<wxDialog*> open(m_dialogs.rbegin(), m_dialogs.rend());
    for (wxDialog* dialog : open) {
        if (!inside(dialog))
            continue;
        if (dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            continue;
        }
#ifdef __WXGTK__
        if (dynamic_cast<wxMessageDialog*>(dialog) && dialog->GetHandle())
            gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_DELETE_EVENT);
#endif
    }
}

void ModalCalls::answerOtherDialogs()
{
#ifdef __WXGTK__
    // Collected first: an answer may destroy its dialog, and with it the
    // toolkit's list.
    std::vector<GtkDialog*> others;
    GList* const toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node; node = node->next) {
        GtkWidget* const window = GTK_WIDGET(node->data);
        if (!GTK_IS_DIALOG(window) || !gtk_widget_get_visible(window))
            continue;
        const bool ours = std::any_of(m_dialogs.begin(), m_dialogs.end(),
                                      [window](wxDialog* dialog) { return dialog->GetHandle() == window; });
        if (!ours)
            others.push_back(GTK_DIALOG(window));
    }
    g_list_free(toplevels);
    for (GtkDialog* dialog : others)
        gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
#endif
}

bool ModalCalls::loopAboveMain()
{
#ifdef __WXGTK__
    // Every loop, wx's, GTK's or the web view's, dispatches its callbacks
    // through GLib; the main loop's own callbacks run at depth 1.
    return g_main_depth() > 1;
#else
    return instance().any();
#endif
}

void ModalCalls::whenBackInMainLoop(std::function<void()> done)
{
    m_waiting.push_back(std::move(done));
    if (!m_check)
        m_check = std::make_unique<Check>(*this);
    if (!m_check->IsRunning())
        m_check->Start(kCheckMs);
}

void ModalCalls::checkBackInMainLoop()
{
    if (loopAboveMain() || any())
        return;
    m_check->Stop();
    // Taken out first: what runs may ask to wait again.
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_waiting);
    for (const std::function<void()>& done : waiting)
        done();
}

int ModalCalls::Enter(wxDialog* dialog)
{
    m_dialogs.push_back(dialog);
    return wxID_NONE;
}

void ModalCalls::Exit(wxDialog* dialog)
{
    const auto found = std::find(m_dialogs.begin(), m_dialogs.end(), dialog);
    if (found != m_dialogs.end())
        m_dialogs.erase(found);
}
