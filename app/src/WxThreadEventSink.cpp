#include "WxThreadEventSink.h"

#include "Login.h"
#include "MainWindowApp.h"
#include "MainWindowFrame.h"
#include "ThreadEvents.h"

#include <memory>

void WxThreadEventSink::post(zemto::business::EventWindow window, int id, int number, const std::string& text)
{
    // Both pointers are atomics written on the GUI thread. A main window is
    // destroyed only on the GUI thread after its session ended, when no
    // thread of that session posts any more.
    wxWindow* target = nullptr;
    if (window == zemto::business::EventWindow::Login)
        target = loginFrame.load();
    else
        target = mainFrame.load();
    SentThreadEvent(target, id, number, text);
}

void WxThreadEventSink::storeScanCodeUser(const std::string& zemtoId, const std::string& userName,
                                          const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_scanCodeUser = ScanCodeUser{zemtoId, userName, key};
}

std::optional<ScanCodeUser> WxThreadEventSink::takeScanCodeUser()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::optional<ScanCodeUser> user = std::move(m_scanCodeUser);
    m_scanCodeUser.reset();
    return user;
}

void WxThreadEventSink::install()
{
    zemto::business::setThreadEventSink(std::make_shared<WxThreadEventSink>());
}

std::shared_ptr<WxThreadEventSink> WxThreadEventSink::installed()
{
    return std::dynamic_pointer_cast<WxThreadEventSink>(zemto::business::threadEventSink());
}
