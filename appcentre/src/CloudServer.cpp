#include "CloudServer.h"

#include "AppCentreLog.h"
#include "ApplicationPage.h"
#include "PageGuard.h"
#include "PageText.h"
#include "UserGlobals.h"
#include "WebViewNewWindows.h"
#include "WebViewPrint.h"
#include "WebViewSurface.h"
#include "myWebViewHandler.h"

#include "applications/AppInstall.h"
#include "applications/AppUrl.h"

#include <wx/any.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <cstdint>
#include <iostream>
#include <limits>

using namespace zemto::appcentre;

namespace {

const char* const kMessageHandler = "zemto";
// Every signed address of the centre is asked for with this ukey.
const char* const kUkey = "1";

// The payload of a thread event, read without the assertion that
// wxThreadEvent::GetPayload raises for another type.
struct PayloadOf : wxThreadEvent {
    static const wxAny& of(const wxThreadEvent& event) { return event.*(&PayloadOf::m_payload); }
};

} // namespace

CloudServer::CloudServer(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxWindow(parent, id, position, size, style, wxASCII_STR(wxPanelNameStr))
{
    // A blank start: a start address that fails to load makes the engine show
    // an error page, and that late page cancels the first build's load.
    m_webView = wxWebView::New(this, wxID_ANY, "about:blank", wxDefaultPosition, wxSize(1155, 700),
                               wxASCII_STR(wxWebViewBackendDefault), wxBORDER_NONE);
    // The page's grey, not the main window's red, wherever the page has not
    // painted yet.
    SetBackgroundColour(kPageBackground);
    setViewBackground(m_webView, kPageBackground);
    // The engine's own menu (Back, Forward, Reload, in English) would leave
    // the page the client built: the page is driven by its own links only.
    m_webView->EnableContextMenu(false);
    m_userId = g_zemtoId;
    m_userName = g_userName;

    m_webView->AddScriptMessageHandler(kMessageHandler);
    m_webView->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CloudServer::OnScriptMessage, this);
    m_webView->Bind(wxEVT_THREAD, &CloudServer::OnJavascriptCall, this);
    m_webView->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CloudServer::OnWebviewNewWindow, this);
    routeNewWindowsToEvents(m_webView);
    // The engine's view may outlive this window by a moment: a request that
    // comes then is refused too.
    wxWeakRef<CloudServer> self(this);
    guardPrintRequests(m_webView, [self] { return self && !self->refusedAsRetired(); });

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_webView, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
}

CloudServer::~CloudServer()
{
    m_webView->Destroy();
    std::cout << "CloudServer::~CloudServer()\n" << std::flush;
}

void CloudServer::ApplicationLists()
{
    m_userId = g_zemtoId;
    // A fresh token for every build: messages of an earlier page no longer count.
    const std::string token = makePageToken();
    const std::string document = applicationPageDocument(m_userId, token);
    // A page that could not be written whole is not loaded and the view is
    // left as it is: the file still holds the previous build's whole page (or
    // none), and reloading it would show nothing new. The token stays the one
    // of that previous page, so the page keeps its commands; adopting the new
    // token without the page that carries it would silence them all.
    if (!writeApplicationPage(document)) {
        logWarning("file write error! " + applicationPagePath());
        return;
    }
    m_pageToken = token;
    m_webView->LoadURL(wxString::FromUTF8(applicationPageUrl()));
}

std::string CloudServer::AddInstalledApps(const std::string& userId)
{
    return installedApplicationsSection(userId);
}

std::string CloudServer::AddUninstalledApps(const std::string& userId)
{
    return allApplicationsSection(userId);
}

std::string CloudServer::OnGetApplicationUrl(const std::string& argument, const std::string& userId,
                                             const std::string& ukey) const
{
    const std::optional<ApplicationIds> ids = applicationIdsOf(argument);
    if (!ids)
        return std::string();
    if (ids->applicationId == "4") {
        // WebKit takes a scheme once per process; later registrations would
        // only be refused with a critical warning.
        static bool registered = false;
        if (!registered) {
            m_webView->RegisterHandler(wxSharedPtr<wxWebViewHandler>(new myWebViewHandler(wxWebViewBackendIE)));
            registered = true;
        }
    }
    if (userId.empty() || ids->instanceId.empty() || ids->ownerId.empty())
        return std::string();
    std::string url;
    if (zemto::business::getApplicationURL(url, ids->applicationId, ids->instanceId, userId, ids->ownerId, ukey) != 0)
        return std::string();
    logInfo("33333333333 -> " + urlForLog(url));
    return url;
}

std::string CloudServer::OnGetApplicationDetailUrl(const std::string& argument, const std::string& userId,
                                                   const std::string& ukey) const
{
    if (argument.empty())
        return std::string();
    std::string url;
    if (zemto::business::getApplicationDetailUrl(url, argument, userId, ukey) != 0)
        return std::string();
    return url;
}

void CloudServer::OnInstallApplication(const std::string& argument)
{
    // The install request carries the id as a 32-bit number: a larger one
    // would name another application.
    const std::optional<uint64_t> applicationId = applicationIdOf(argument);
    if (!applicationId || *applicationId > std::numeric_limits<uint32_t>::max()) {
        logWarning("install refused, not an application id -> " + argument);
        runPageFunction("errorMessage", "");
        return;
    }
    std::string message;
    const int16_t result = zemto::business::installationApp_01(*applicationId, message, nullptr);
    if (result == 0)
        ApplicationLists();
    else
        runPageFunction("errorMessage", message);
}

void CloudServer::OnOpenWindowUrl(const std::string& url)
{
    // The address comes from the page; its path and query may carry the
    // page's secrets, so the log names the site alone.
    logInfo("open Browser -> " + siteForLog(url));
    if (!isBrowserUrl(url)) {
        logWarning("open Browser refused, not an http or https address");
        return;
    }
    if (!wxLaunchDefaultBrowser(wxString::FromUTF8(url), 0))
        logError("open Browser fail");
}

bool CloudServer::refusedAsRetired()
{
    if (!m_retired)
        return false;
    if (!m_retiredRefusalLogged) {
        m_retiredRefusalLogged = true;
        // The page's address may carry its secrets: the site alone is named.
        logWarning("page requests refused, the window's session has ended -> "
                   + siteForLog(m_webView->GetCurrentURL().utf8_string()));
    }
    return true;
}

void CloudServer::OnScriptMessage(wxWebViewEvent& event)
{
    if (refusedAsRetired())
        return;
    // Any page the view shows can post to the handler; only the generated
    // page of the last build speaks for the user.
    if (!isGeneratedPageUrl(m_webView->GetCurrentURL().utf8_string(), applicationPagePath())) {
        logWarning("page command refused, not from the application page");
        return;
    }
    const std::optional<PageCommand> command = parsePageMessage(event.GetString().utf8_string(), m_pageToken);
    if (!command) {
        logWarning("page command refused, bad message or token");
        return;
    }
    auto* call = new wxThreadEvent(wxEVT_THREAD, command->id);
    call->SetPayload(command->texts);
    wxQueueEvent(m_webView, call);
}

void CloudServer::OnJavascriptCall(wxThreadEvent& event)
{
    // A command queued before the window was retired arrives after it.
    if (refusedAsRetired())
        return;
    const wxAny& payload = PayloadOf::of(event);
    if (!payload.CheckType<PageTexts>())
        return;
    const PageTexts texts = payload.As<PageTexts>();
    const std::string argument = commandArgument(texts);
    // An argument may be a page's address with its secrets: the site alone
    // is logged, and nothing of an argument that is no address.
    logInfo("content -> " + siteForLog(argument));

    switch (event.GetId()) {
    case kOpenApplication:
        runPageFunction("jumpUrl", OnGetApplicationUrl(argument, g_zemtoId, kUkey));
        break;
    case kShowApplicationDetail:
        runPageFunction("jumpUrl", OnGetApplicationDetailUrl(argument, g_zemtoId, kUkey));
        break;
    case kInstallApplication:
        OnInstallApplication(argument);
        break;
    case kOpenLink:
        OnOpenWindowUrl(argument);
        break;
    case kSaveFile:
        OnSaveFile(texts);
        break;
    default:
        break;
    }
}

void CloudServer::OnWebviewNewWindow(wxWebViewEvent& event)
{
    if (refusedAsRetired())
        return;
    // Any page the view shows may ask for a window, with any address: only
    // a web address is opened, in this view. Its path and query may carry a
    // page's secrets, so the log names the site alone.
    const std::string url = event.GetURL().utf8_string();
    if (!isBrowserUrl(url)) {
        logWarning("new window refused, not an http or https address");
        return;
    }
    logInfo("OnWebviewNewWindow -> " + siteForLog(url));
    m_webView->LoadURL(event.GetURL());
}

void CloudServer::OnSaveFile(const PageTexts& texts)
{
    if (texts.empty())
        return;
    const std::string& source = texts[0];
    // The page may hand over only what the program put into its tmp folder.
    const std::optional<std::string> resolved = handedOverFile(source, pageFolder());
    if (!resolved) {
        logWarning("save refused, not a file of the tmp folder -> " + source);
        return;
    }
    const auto [folder, name] = folderAndNameOf(source);
    wxFileDialog dialog(nullptr, wxString::FromUTF8("保存文件"), wxString::FromUTF8(folder), wxString::FromUTF8(name),
                        "*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string destination = dialog.GetDirectory().utf8_string() + "/" + dialog.GetFilename().utf8_string();
    int error = 0;
    switch (moveHandedOverFile(*resolved, destination, error)) {
    case MoveResult::RemoveFailed:
        logWarning("errno:" + std::to_string(error));
        break;
    case MoveResult::CopyFailed:
        logWarning("file copy error! " + destination);
        break;
    case MoveResult::Moved:
    case MoveResult::SameFile:
        break;
    }
}

void CloudServer::runPageFunction(const std::string& function, const std::string& argument)
{
    // Asynchronous: a synchronous run would spin a nested event loop inside
    // the command handler.
    m_webView->RunScriptAsync(wxString::FromUTF8(scriptCall(function, argument)));
}
