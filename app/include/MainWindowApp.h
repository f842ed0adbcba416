#pragma once

#include <wx/app.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <atomic>
#include <string>

class Login;
class wxCloseEvent;
class wxTimerEvent;
namespace zemto::app {
class InstanceGuard;
}
class wxThreadEvent;

// The bundle's resource root, always ending in "/Resources/"; every image,
// icon and template path of the interface is this root + a relative path.
// Written once at start-up, before any window exists.
extern wxString g_currentappPath;

// The login window; written once at start-up on the GUI thread and read by
// worker threads as the target of their thread events.
extern std::atomic<Login*> loginFrame;

// The application object: prepares the process-wide state the windows rely
// on and shows the login window. All of it runs on the GUI thread.
class MainWindowApp : public wxApp {
public:
    ~MainWindowApp() override;

    bool OnInit() override;

    // The data folder's guard, held by the process entry for the whole run;
    // a later start on the same folder asks through it for the window.
    static void setInstanceGuard(zemto::app::InstanceGuard* guard);

    // Brings the client's current window to the front: the main window once
    // signed in (also when the tray or a minimise put it away), else the
    // login window.
    // Brings the current window to the front, with the activation token of
    // the start that asked, if it had one.
    void presentCurrentWindow(const std::string& token = {});

private:
    // Thread event 1: the session was taken over on another terminal. The main
    // window does not handle it, so it travels on to the application object.
    void MultipleLogin(wxThreadEvent& event);
    // The desktop session ends: the client only notes it.
    void OnLoginOver(wxCloseEvent& event);
    // Looks for the requests of later starts; never waits.
    void OnInstanceTimer(wxTimerEvent& event);

    Login* m_login = nullptr;
    wxString m_iconFile = "image/App.ico";
    wxTimer m_instanceTimer;

    wxDECLARE_EVENT_TABLE();
};

// The style of the login window: a fixed-size frame that still has a close
// box but no resize border and no maximise box. wxGTK drops every window decoration when wxBORDER_NONE is given at
// creation, so the GTK build leaves that flag out.
long loginFrameStyle();
