#include "MainWindowApp.h"

#include "AppLog.h"
#include "InstanceGuard.h"
#include "Login.h"
#include "MainWindowFrame.h"
#include "ResourceRoot.h"
#include "ThreadEvents.h"
#include "WindowPlacement.h"
#include "WxThreadEventSink.h"
#include "WebViewSurface.h"

#include "io/IO.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>

#include <curl/curl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <exception>
#include <iostream>
#include <string>

wxString g_currentappPath;
std::atomic<Login*> loginFrame{nullptr};

namespace {

zemto::app::InstanceGuard* instanceGuard = nullptr;
// How often the client looks for a later start's request: soon enough to
// feel immediate, rare enough to cost nothing.
constexpr int kInstancePollMs = 250;

} // namespace

wxBEGIN_EVENT_TABLE(MainWindowApp, wxApp)
    EVT_THREAD(kThreadEventOtherClientLogin, MainWindowApp::MultipleLogin)
    EVT_END_SESSION(MainWindowApp::OnLoginOver)
wxEND_EVENT_TABLE()

long loginFrameStyle()
{
#ifdef __WXGTK__
    // Without a resize border or a maximise box a window manager offers
    // neither; the window's size hints hold its size as well.
    return wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
#else
    return wxDEFAULT_FRAME_STYLE | wxBORDER_NONE;
#endif
}

MainWindowApp::~MainWindowApp() = default;

void MainWindowApp::setInstanceGuard(zemto::app::InstanceGuard* guard)
{
    instanceGuard = guard;
}

bool MainWindowApp::OnInit()
{
    // The command line is not parsed: the client reads no argument.
    g_currentappPath = wxString::FromUTF8(zemto::app::resourceRootOf(mivat::io::thisExePath()));
    zemto::appcentre::drawWebViewsWithoutCompositing();
    curl_global_init(CURL_GLOBAL_ALL);
    wxInitAllImageHandlers();
    // Worker threads of the core reach the windows through the thread events.
    WxThreadEventSink::install();

    try {
        m_login = new Login(nullptr, wxID_ANY, wxString::FromUTF8("用户登录"), wxDefaultPosition, wxSize(364, 400),
                            loginFrameStyle());
    } catch (const std::exception& e) {
        // The login window starts the business layer; without a usable
        // configuration the client cannot run, and no window is shown.
        zemto::app::logError(e.what());
        std::cout << std::endl;
        return false;
    }
    SetPositon(m_login);
    {
        // A missing icon leaves the window without one; nothing is reported.
        wxLogNull quiet;
        m_login->SetIcon(wxIcon(g_currentappPath + m_iconFile, wxBITMAP_TYPE_ICO));
    }
    m_login->setApplication(this);
    m_login->showAtStart();
    loginFrame = m_login;
    if (instanceGuard) {
        m_instanceTimer.SetOwner(this);
        Bind(wxEVT_TIMER, &MainWindowApp::OnInstanceTimer, this, m_instanceTimer.GetId());
        m_instanceTimer.Start(kInstancePollMs);
    }
    return true;
}

void MainWindowApp::MultipleLogin(wxThreadEvent&)
{
    // The old main window goes for good, with its tray icon and its web view;
    // the next login builds a new one. Its session has ended, so no thread
    // posts to it any more. A dialog or menu of it may be open, its loop
    // running this handler: the window ends them and is destroyed only once
    // their calls have returned.
    if (MainWindowFrame* frame = mainFrame.exchange(nullptr))
        frame->retire();
    Login* login = loginFrame.load();
    if (!login)
        return;
    login->Show();
    login->SeterrorLabel(wxString::FromUTF8("检测到该账号在另一终端登录！"));
    login->StarupControls();
    login->expireScanCode();
    // The main window had the keyboard: the login window takes it, and the
    // window manager is asked to activate it rather than leave no window
    // active.
    login->giveKeyboardBack();
    login->Raise();
}

namespace {

// Hands the later start's activation token to the toolkit for `window`, so
// that the next presentation of it activates it with the launcher's right to
// the focus (Wayland's activation, X11's startup notification and user time)
// rather than with this client's own last input, which a strict compositor
// refuses.
void presentWithToken(wxWindow* window, const std::string& token)
{
#ifdef __WXGTK__
    if (!token.empty() && window->GetHandle() && GTK_IS_WINDOW(window->GetHandle()))
        gtk_window_set_startup_id(GTK_WINDOW(window->GetHandle()), token.c_str());
#else
    (void)window;
    (void)token;
#endif
}

} // namespace

void MainWindowApp::presentCurrentWindow(const std::string& token)
{
    if (MainWindowFrame* frame = mainFrame.load()) {
        presentWithToken(frame, token);
        frame->bringBack();
        return;
    }
    if (Login* login = loginFrame.load()) {
        presentWithToken(login, token);
        login->Show();
        login->Iconize(false);
        login->Raise();
    }
}

void MainWindowApp::OnInstanceTimer(wxTimerEvent&)
{
    std::string token;
    if (instanceGuard && instanceGuard->takeShowRequest(&token)) {
        zemto::app::logInfo(token.empty() ? std::string("another start on this data folder asked for the window")
                                          : "another start on this data folder asked for the window, activation "
                                            "token " + token);
        presentCurrentWindow(token);
    }
}

void MainWindowApp::OnLoginOver(wxCloseEvent&)
{
    std::cout << "\nhello login" << std::flush;
}
