// The application centre on a virtual display against the platform double:
// the window shows the generated page, the page's commands reach their
// handlers, commands from any other page are refused, a page that cannot be
// written leaves the one on view working, and an install from the page goes
// to the server and rebuilds the page. Screenshots are saved
// under <build>/screenshots for review.
#include "ApplicationPage.h"
#include "CloudServer.h"
#include "DemoWebServer.h"
#include "UserGlobals.h"

#include "../../app/support/GuiSupport.h"
#include "../../business/heartbeat/HeartbeatFixture.h"

#include "encode/Base64.h"
#include "heartbeat/Heartbeat.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace t = zemto::test;
using t::pump;
using t::pumpUntil;
using platform_double::Script;

// A square PNG icon of one colour as Base64 text, as the catalogue sends icons.
std::string iconOf(unsigned char red, unsigned char green, unsigned char blue)
{
    wxImage image(48, 48);
    image.SetRGB(wxRect(0, 0, 48, 48), red, green, blue);
    wxMemoryOutputStream stream;
    image.SaveFile(stream, wxBITMAP_TYPE_PNG);
    std::string bytes(stream.GetSize(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return mivat::encode::Base64::encode(bytes.data(), bytes.size());
}

class AppCentreWindow : public t::HeartbeatFixture {
protected:
    void SetUp() override
    {
        HeartbeatFixture::SetUp();
        // The deployment's signing key, so that the page's addresses can be made.
        t::writeText(folder / "zemto.client.conf",
                     t::readText(folder / "zemto.client.conf") + "isv.gateway.signKey=test-signing-key\n");
        zemto::business::loadConfig(folder.path());

        const unsigned char colours[][3] = {{218, 36, 48}, {38, 132, 220}, {40, 170, 90}, {240, 160, 30}};
        platform->withState([&](platform_double::PlatformState& state) {
            for (long long id = 1; id <= 4; ++id) {
                const unsigned char* c = colours[id - 1];
                state.company.change("t_applications", id, "icon", iconOf(c[0], c[1], c[2]));
            }
            return 0;
        });
        signIn();
        ASSERT_EQ(zemto::business::heart_02(0, false), 0);
        g_zemtoId = "100001";

        // The templates and icon images that the login window copies into the data folder.
        std::filesystem::copy(std::string(ZEMTO_SOURCE_DIR) + "/resources/template", g_basePath + "/template");
        std::filesystem::create_directories(g_basePath + "/image");
        std::filesystem::copy(std::string(ZEMTO_SOURCE_DIR) + "/resources/image/applicationIcons",
                              g_basePath + "/image/applicationIcons");

        frame = new wxFrame(nullptr, wxID_ANY, "application centre", wxPoint(0, 0), wxSize(1160, 720));
        centre = new CloudServer(frame, wxID_ANY);
        view()->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            ++loads;
            event.Skip();
        });
        view()->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, [this](wxWebViewEvent& event) {
            ++messages;
            event.Skip();
        });
        view()->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [this](wxWebViewEvent& event) {
            ++scriptResults;
            event.Skip();
        });
        // Bound after the window's own handler, so seen before it.
        view()->Bind(wxEVT_WEBVIEW_NEWWINDOW, [this](wxWebViewEvent& event) {
            ++newWindows;
            event.Skip();
        });
        frame->Show();
        rebuild();
    }

    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        pumpUntil([] { return wxTopLevelWindows.empty(); });
        g_zemtoId.clear();
        HeartbeatFixture::TearDown();
    }

    wxWebView* view() const { return centre->webView(); }

    // Builds the page and waits until the view shows that build.
    void rebuild()
    {
        centre->ApplicationLists();
        ASSERT_TRUE(showsCurrentBuild());
    }

    // Whether the view comes to show the page of the last build, fully loaded.
    bool showsCurrentBuild()
    {
        const std::string expected = token();
        return pumpUntil([&] {
            return js("document.readyState") == "complete"
                   && js("(document.querySelector(\"meta[name='zemto-page-token']\") || {}).content") == expected;
        });
    }

    // The script's result as text ("" when it fails). Only while no command
    // is under way: the toolkit may hand a synchronous run the result of a
    // script that a command handler started meanwhile.
    std::string js(const std::string& script) const
    {
        wxString result;
        if (!view()->RunScript(wxString::FromUTF8(script), &result))
            return std::string();
        return result.utf8_string();
    }

    std::string pageFile() const { return t::readText(zemto::appcentre::applicationPagePath()); }

    std::string token() const
    {
        const std::string page = pageFile();
        const std::string key = "name=\"zemto-page-token\" content=\"";
        const size_t at = page.find(key) + key.size();
        return page.substr(at, page.find('"', at) - at);
    }

    // The names of the tiles ("我的应用") or the rows ("全部应用"), joined by "|".
    std::string names(const char* selector) const
    {
        return js(std::string("Array.from(document.querySelectorAll('") + selector
                  + "')).map(function (e) { return e.textContent.trim(); }).join('|')");
    }

    size_t installRequests() const
    {
        size_t count = 0;
        for (const auto& request : platform->requests())
            count += request.callName == "installationApp_01" ? 1 : 0;
        return count;
    }

    // Runs `script` in the page without waiting in a nested loop, and waits
    // until the page has posted a message and `results` scripts (this one and
    // those the command handler ran) have finished.
    void send(const std::string& script, int results)
    {
        const int messagesBefore = messages;
        const int resultsBefore = scriptResults;
        view()->RunScriptAsync(wxString::FromUTF8(script));
        ASSERT_TRUE(pumpUntil([&] { return messages > messagesBefore && scriptResults >= resultsBefore + results; }));
        pump();
    }

    void click(const std::string& selector, int results)
    {
        send("document.querySelector(\"" + selector + "\").click(); 1", results);
    }

    // The page's jumpUrl, replaced by one that keeps its argument.
    void recordJumps() { js("window.jumpUrl = function (u) { document.body.setAttribute('data-jump', u); }; 1"); }
    std::string lastJump()
    {
        const std::string jump = js("String(document.body.getAttribute('data-jump'))");
        js("document.body.removeAttribute('data-jump'); 1");
        return jump;
    }

    // Shows a page of the page folder that is all `element` (a button or a
    // link), and clicks it with the mouse: the engine lets a page open a
    // window only from a user's click. `shown` is the page's address.
    void clickThrough(const std::string& element, std::string& shown)
    {
        const std::string page = zemto::appcentre::pageFolder() + "/opener.html";
        t::writeText(page, "<html><body style='margin:0'>" + element + "</body></html>");
        const int before = loads;
        view()->LoadURL(wxString::FromUTF8("file://" + page));
        ASSERT_TRUE(pumpUntil([&] { return loads > before && js("document.readyState") == "complete"; }));
        shown = view()->GetCurrentURL().utf8_string();
        frame->Raise();
        pump();
        const wxRect area = view()->GetScreenRect();
        wxUIActionSimulator user;
        user.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
        pump();
        user.MouseClick();
    }

    // Saves what the screen shows of the frame as a PNG file below the build.
    // The X server's own picture is taken (ImageMagick's import): a toolkit
    // screen DC does not see the web view's drawing.
    wxImage screenshot(const std::string& name) { return t::saveScreenshot(frame, name); }

    wxFrame* frame = nullptr;
    CloudServer* centre = nullptr;
    int loads = 0;
    int messages = 0;
    int scriptResults = 0;
    int newWindows = 0;
};

TEST_F(AppCentreWindow, ShowsTheGeneratedPage)
{
    EXPECT_EQ(zemto::appcentre::applicationPageUrl(), "file:///" + g_basePath + "/tmp/application.html");
    EXPECT_EQ(view()->GetCurrentURL().utf8_string(), zemto::appcentre::applicationPageUrl());
    EXPECT_EQ(names(".title"), "我的应用|全部应用");
    // 报表 is private and offered to the user.
    // 日程 is installed and 考勤 authorised: one tile each. The authorised
    // application is not offered for install.
    EXPECT_EQ(names(".install_applications_list .name"), "日程|考勤");
    EXPECT_EQ(names(".uninstalledApplications .list_left"), "审批|报表|日程");
    EXPECT_EQ(names(".has_install"), "已安装");
    // The style sheets and scripts of the data folder's templates are in effect.
    EXPECT_EQ(js("typeof window.jumpUrl + typeof window.errorMessage"), "functionfunction");
    EXPECT_EQ(js("getComputedStyle(document.querySelector('.install_applications_list')).cssFloat"), "left");

    const wxImage shot = screenshot("appcentre-page.png");
    ASSERT_TRUE(shot.IsOk());
    // The page's red action texts are drawn.
    bool red = false;
    for (int y = 0; y < shot.GetHeight() && !red; ++y)
        for (int x = 0; x < shot.GetWidth() && !red; ++x)
            red = shot.GetRed(x, y) > 200 && shot.GetGreen(x, y) < 90 && shot.GetBlue(x, y) < 90;
    EXPECT_TRUE(red);
}

TEST_F(AppCentreWindow, CommandsFromThePageReachTheirHandlers)
{
    recordJumps();
    // A tile opens its application: 5313 with the tile's ids.
    click(".install_applications_list", 2);
    const std::string application = lastJump();
    EXPECT_EQ(application.rfind("http://127.0.0.1/isv/app?action=802&application_id=1&instance_id=300001"
                                "&is_client=0&owner_id=0&sign=", 0),
              0u)
        << application;
    EXPECT_NE(application.find("&ukey=1&user_id=100001&ver=1.0"), std::string::npos) << application;

    // A row's detail link: 5314 with the row's application id.
    click(".install_detail", 2);
    const std::string detail = lastJump();
    EXPECT_EQ(detail.rfind("http://127.0.0.1/isv/app?action=100&app_id=2&sign=", 0), 0u) << detail;

    // Without a user id the open command has no address; the page gets "".
    g_zemtoId.clear();
    click(".install_applications_list", 2);
    EXPECT_EQ(lastJump(), "");
    g_zemtoId = "100001";

    // A quote in the address reaches the page function as one text.
    send("window.zemto.postMessage(JSON.stringify({command: 5314, texts: ['', '7\"x'], token: '" + token()
             + "'})); 1",
         2);
    const std::string quoted = lastJump();
    EXPECT_EQ(quoted.rfind("http://127.0.0.1/isv/app?action=100&app_id=7\"x&sign=", 0), 0u) << quoted;

    // Application 4 has the view take a scheme handler first, at every open.
    for (int round = 0; round < 2; ++round) {
        send("window.zemto.postMessage(JSON.stringify({command: 5313, texts: ['', '4, 500001 ,0'], token: '"
                 + token() + "'})); 1",
             2);
        EXPECT_EQ(lastJump().rfind("http://127.0.0.1/isv/app?action=802&application_id=4&instance_id=500001&", 0), 0u);
    }
}

TEST_F(AppCentreWindow, CommandsArriveAsThreadEventsOnTheView)
{
    recordJumps();
    const auto queue = [&](int id, auto payload) {
        auto* event = new wxThreadEvent(wxEVT_THREAD, id);
        event->SetPayload(payload);
        wxQueueEvent(view(), event);
    };
    const int before = scriptResults;
    // A payload that is not a list of texts and a command nobody handles are
    // dropped; a list of one element gives the empty argument.
    queue(zemto::appcentre::kOpenApplication, 42);
    queue(5316, zemto::appcentre::PageTexts{"", "1,300001,0"});
    queue(zemto::appcentre::kOpenApplication, zemto::appcentre::PageTexts{"1,300001,0"});
    ASSERT_TRUE(pumpUntil([&] { return scriptResults > before; }));
    pump();
    EXPECT_EQ(scriptResults, before + 1);
    EXPECT_EQ(lastJump(), "");
}

// A command's argument may be a page's address with the page's secrets in
// it: the command's log lines name the site alone.
TEST_F(AppCentreWindow, CommandsLogOnlyTheSiteOfAnAddress)
{
    struct Case {
        const char* argument;
        const char* site;
    };
    const Case cases[] = {
        {"ftp://user:pa55@127.0.0.1:2121/x/report?token=s3cret#key=s3cret", "ftp://127.0.0.1:2121"},
        {"javascript:alert('s3cret')", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ::testing::internal::CaptureStdout();
        auto* event = new wxThreadEvent(wxEVT_THREAD, zemto::appcentre::kOpenLink);
        event->SetPayload(zemto::appcentre::PageTexts{"", c.argument});
        wxQueueEvent(view(), event);
        pump();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  std::string("\nINFO content -> ") + c.site + "\nINFO open Browser -> " + c.site
                      + "\nWARNING open Browser refused, not an http or https address");
    }
}

TEST_F(AppCentreWindow, CommandsFromAnyOtherSourceAreRefused)
{
    const std::string good = token();
    const std::string install = "window.zemto.postMessage(JSON.stringify({command: 5315, texts: ['', '2']";

    // The generated page with a wrong token, with none, and with the token of
    // an earlier build.
    send(install + ", token: 'ffffffffffffffffffffffffffffffff'})); 1", 1);
    send(install + "})); 1", 1);
    rebuild();
    ASSERT_NE(token(), good);
    send(install + ", token: '" + good + "'})); 1", 1);
    EXPECT_EQ(installRequests(), 0u);

    // Another page of the same folder that knows the current token.
    const std::string other = zemto::appcentre::pageFolder() + "/other.html";
    t::writeText(other, "<html><body><script>" + install + ", token: '" + token() + "'}));</script></body></html>");
    const int before = messages;
    view()->LoadURL(wxString::FromUTF8("file://" + other));
    ASSERT_TRUE(pumpUntil([&] { return messages > before; }));
    pump();
    EXPECT_EQ(installRequests(), 0u);
}

TEST_F(AppCentreWindow, AnInstallFromThePageRebuildsIt)
{
    const std::string before = token();
    click(".uninstall_application_ids[value='2'] ~ .list_right .install_app", 1);
    ASSERT_TRUE(pumpUntil([&] { return token() != before; }));
    ASSERT_TRUE(showsCurrentBuild());
    const auto request = platform->lastRequest("installationApp_01");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->get<int>(2), 2);
    // 审批 joins the installed tiles once, before the authorised 考勤.
    EXPECT_EQ(names(".install_applications_list .name"), "日程|审批|考勤");
    EXPECT_EQ(names(".uninstalledApplications .list_left"), "报表|日程|审批");
    screenshot("appcentre-installed.png");
}

TEST_F(AppCentreWindow, APageThatCannotBeWrittenLeavesTheShownPageWorking)
{
    const std::string shown = token();
    const std::string url = view()->GetCurrentURL().utf8_string();
    // A folder in the page file's place takes no file: the next build
    // cannot be written.
    const std::string path = zemto::appcentre::applicationPagePath();
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/kept");
    const int loadsBefore = loads;
    centre->ApplicationLists();
    pump();
    EXPECT_EQ(loads, loadsBefore);
    EXPECT_EQ(view()->GetCurrentURL().utf8_string(), url);

    // The page on view still speaks for the user with the token it carries.
    recordJumps();
    send("window.zemto.postMessage(JSON.stringify({command: 5314, texts: ['', '2'], token: '" + shown + "'})); 1",
         2);
    EXPECT_EQ(lastJump().rfind("http://127.0.0.1/isv/app?action=100&app_id=2&sign=", 0), 0u);
}

// A page may ask for a new window from a click, by script or by a link with
// a target: a web address opens in the view itself, with only its site in
// the log (a page's address may carry its secrets), and any other address is
// refused. No request ends the client.
TEST_F(AppCentreWindow, APageOpensOnlyWebAddressesAndInTheView)
{
    platform_double::DemoWebServer web{*platform};
    ASSERT_TRUE(web.start());
    const std::string site = "http://127.0.0.1:" + std::to_string(web.port());
    const std::string elsewhere = zemto::appcentre::pageFolder() + "/elsewhere.html";
    t::writeText(elsewhere, "<p>elsewhere</p>");

    const auto button = [](const std::string& script) {
        return "<button style='position:fixed;left:0;top:0;width:100%;height:100%' onclick=\"" + script
               + "\">open</button>";
    };
    const auto link = [](const std::string& address) {
        return "<a target='_blank' href='" + address
               + "' style='position:fixed;left:0;top:0;width:100%;height:100%'>open</a>";
    };
    struct Case {
        const char* how;
        std::string element;
        std::string address; // what the view shows after the request; "" for the opener
    };
    const std::string app2 = site + "/isv/app?action=100&app_id=2&sign=s3cret";
    const std::string app3 = site + "/isv/app?action=100&app_id=3&token=s3cret";
    const Case cases[] = {
        {"window.open of a web address", button("window.open('" + app2 + "')"), app2},
        {"a link with a target to a web address", link(app3), app3},
        {"window.open of a file", button("window.open('file://" + elsewhere + "')"), ""},
        {"a link with a target to a file", link("file://" + elsewhere), ""},
        {"window.open of a data address", button("window.open('data:text/html,<p>elsewhere</p>')"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int before = newWindows;
        ::testing::internal::CaptureStdout();
        std::string opener;
        clickThrough(c.element, opener);
        const bool asked = pumpUntil([&] { return newWindows > before; });
        const bool shown = c.address.empty() || pumpUntil([&] {
            return view()->GetCurrentURL().utf8_string() == c.address && js("document.readyState") == "complete";
        });
        pump();
        const std::string log = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(asked);
        EXPECT_TRUE(shown) << view()->GetCurrentURL();
        if (c.address.empty()) {
            EXPECT_EQ(view()->GetCurrentURL().utf8_string(), opener);
            EXPECT_EQ(log, "\nWARNING new window refused, not an http or https address");
        } else {
            EXPECT_EQ(log, "\nINFO OnWebviewNewWindow -> " + site);
        }
    }
    EXPECT_EQ(wxTopLevelWindows.size(), 1u);
}

// Names that hold what ends or changes an address ("#" a fragment, "?" a
// query, "%" an escape) still show their icons on tiles and rows.
TEST_F(AppCentreWindow, EveryApplicationShowsItsIconWhateverItsName)
{
    platform->withState([](platform_double::PlatformState& state) {
        state.company.change("t_applications", 1, "name", std::string("C#1"));
        state.company.change("t_applications", 2, "name", std::string("a?b 50%"));
        return 0;
    });
    ASSERT_EQ(zemto::business::heart_02(0, false), 0);
    rebuild();
    EXPECT_EQ(names(".install_applications_list .name"), "C#1|考勤");
    EXPECT_EQ(names(".uninstalledApplications .list_left"), "a?b 50%|报表|C#1");

    // The sources of the images that did not load; all of them have finished.
    const std::string images = "Array.from(document.querySelectorAll('img[src]'))";
    ASSERT_TRUE(pumpUntil([&] { return js(images + ".every(function (i) { return i.complete; })") == "true"; }));
    EXPECT_EQ(js(images + ".length"), "6");
    EXPECT_EQ(js(images + ".filter(function (i) { return i.naturalWidth == 0; })"
                          ".map(function (i) { return i.getAttribute('src'); }).join(' ')"),
              "");
    screenshot("appcentre-icon-names.png");
}

TEST_F(AppCentreWindow, AFailedInstallShowsTheServersTextInThePage)
{
    platform->script("installationApp_01", Script::answer(-3, "<b>无权</b>安装 \"x\""));
    const std::string before = pageFile();
    const int loadsBefore = loads;
    click(".uninstall_application_ids[value='4'] ~ .list_right .install_app", 2);
    EXPECT_EQ(js("document.getElementById('zemto_notice').textContent"), "安装失败：<b>无权</b>安装 \"x\"");
    EXPECT_EQ(js("String(document.getElementById('zemto_notice').children.length)"), "0");
    EXPECT_EQ(installRequests(), 1u);
    EXPECT_EQ(pageFile(), before);
    EXPECT_EQ(loads, loadsBefore);
    screenshot("appcentre-install-failed.png");
}

} // namespace

namespace {

// A right click on the page opens no menu of the engine's own (its Back
// would leave the page the client built): what the screen shows below the
// pointer stays as it was.
TEST_F(AppCentreWindow, ARightClickOpensNoMenu)
{
    frame->Raise();
    pump();
    const wxRect viewArea = view()->GetScreenRect();
    const wxPoint at = viewArea.GetPosition() + wxPoint(viewArea.width / 2, viewArea.height / 2);
    const wxRect below(at + wxPoint(4, 4), wxSize(160, 160));
    wxUIActionSimulator user;
    user.MouseMove(at);
    pump();
    const wxImage before = t::saveScreenshot(below, "appcentre-before-right-click.png");
    user.MouseClick(wxMOUSE_BTN_RIGHT);
    wxMilliSleep(300);
    pump();
    const wxImage after = t::saveScreenshot(below, "appcentre-right-click.png");
    // Whatever opened is closed again for the cases that follow.
    user.Char(WXK_ESCAPE);
    pump();
    ASSERT_TRUE(before.IsOk());
    EXPECT_TRUE(t::samePicture(before, after));
    EXPECT_EQ(view()->GetCurrentURL().utf8_string(), zemto::appcentre::applicationPageUrl());
}

} // namespace
