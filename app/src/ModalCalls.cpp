#include "ModalCalls.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <utility>

#ifdef __WXGTK__
// GTK's message box runs GTK's own dialog loop, which EndModal cannot end;
// the toolkit loads GTK, whose header the client does not need otherwise.
extern "C" void gtk_dialog_response(void* dialog, int response);
namespace {
constexpr int kGtkResponseDeleteEvent = -4; // what the close box answers
}
#endif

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
            gtk_dialog_response(dialog->GetHandle(), kGtkResponseDeleteEvent);
#endif
    }
}

void ModalCalls::whenNoneOpen(std::function<void()> done)
{
    if (m_dialogs.empty())
        done();
    else
        m_whenNoneOpen.push_back(std::move(done));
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
    if (!m_dialogs.empty())
        return;
    // Taken out first: what runs may ask to wait again.
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_whenNoneOpen);
    for (const std::function<void()>& done : waiting)
        done();
}
