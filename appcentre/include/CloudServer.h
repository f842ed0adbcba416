#pragma once

#include "PageCommands.h"

#include <wx/window.h>

#include <string>

class wxThreadEvent;
class wxWebView;
class wxWebViewEvent;

// The application centre: a child window filled by one web view that shows
// the application page generated from the local mirror, and the program end
// of the page's commands (open an application, show its detail page, install
// it, open a link in the browser, save a file the page hands over).
//
// The page posts commands through the view's script message handler "zemto";
// a message is accepted only while the view shows the generated page and
// only with the token of the page's last build, and is then queued to the web
// view as a wxEVT_THREAD event (id = command number, payload = the list of
// texts) that OnJavascriptCall carries out on the GUI thread.
class CloudServer : public wxWindow {
public:
    // The main window passes its application-centre panel, wxID_ANY, the
    // default position and size and wxBORDER_NONE.
    CloudServer(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    ~CloudServer() override;

    // Builds the page for g_zemtoId, writes it to g_basePath + "/tmp/application.html"
    // and loads it into the view. A page that could not be written whole is
    // logged and not loaded: the view, and the token its page carries, stay
    // as they were.
    void ApplicationLists();

    // The page's sections for a user ("" when a list query fails).
    std::string AddInstalledApps(const std::string& userId);
    std::string AddUninstalledApps(const std::string& userId);

    // Signed addresses for the page's commands; "" when one cannot be made.
    std::string OnGetApplicationUrl(const std::string& argument, const std::string& userId,
                                    const std::string& ukey) const;
    std::string OnGetApplicationDetailUrl(const std::string& argument, const std::string& userId,
                                          const std::string& ukey) const;

    // Installs the application and rebuilds the page on success; otherwise
    // hands the message to the page's errorMessage.
    void OnInstallApplication(const std::string& argument);

    // Opens an http or https address in the system's browser.
    void OnOpenWindowUrl(const std::string& url);

    wxWebView* webView() const { return m_webView; }

    // The window that holds the centre has gone for good, ahead of its
    // destruction: from now on every request of its page is refused, the
    // commands it posts or had queued already, its new windows and its print
    // requests alike, so that nothing of the ended session opens. The first
    // refusal is logged.
    void retire() { m_retired = true; }

private:
    // True, and logged the first time, when the page's request is to be
    // refused because the centre was retired.
    bool refusedAsRetired();
    void OnScriptMessage(wxWebViewEvent& event);
    void OnJavascriptCall(wxThreadEvent& event);
    void OnWebviewNewWindow(wxWebViewEvent& event);
    void OnSaveFile(const zemto::appcentre::PageTexts& texts);
    // Runs function("argument") in the page, the argument as a script string.
    void runPageFunction(const std::string& function, const std::string& argument);

    wxWebView* m_webView = nullptr;
    std::string m_userId;
    std::string m_userName;
    // The token written into the page at its last build; "" before the first.
    std::string m_pageToken;
    bool m_retired = false;
    bool m_retiredRefusalLogged = false;
};
