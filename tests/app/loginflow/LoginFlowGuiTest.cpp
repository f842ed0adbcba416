// The login road on a virtual display against the platform double: a
// password login that ends in the main window, its busy state and failures,
// the remembered account over two starts, the scan-code login confirmed by
// the "phone", and the return to the login window after a login on another
// terminal. Screenshots of each state go to <build>/screenshots.
#include "Login.h"
#include "LoginForm.h"
#include "MainWindowApp.h"
#include "MainWindowFrame.h"
#include "ThreadEvents.h"
#include "UserGlobals.h"
#include "WindowPlacement.h"
#include "WxThreadEventSink.h"
#include "myTaskBarIcon.h"

#include "../support/AppTestSupport.h"
#include "../support/GuiSupport.h"

#include "ClientConfig.h"
#include "PlatformDouble.h"

#include "CloudServer.h"
#include "account/SignIn.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "database/LoginInfos.h"
#include "heartbeat/HeartbeatThread.h"
#include "heartbeat/ScanCodePoll.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/taskbar.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

// GTK's own close request, the one a window manager's close box makes: wx
// gives no way to send it.
#include <gtk/gtk.h>

namespace {

namespace t = zemto::test;
using t::isTopLevel;
using t::pump;
using t::pumpUntil;
using t::saveScreenshot;
namespace zb = zemto::business;
using platform_double::Script;

const char* const kAccount = "100001";
const char* const kPhone = "18800000001";
const char* const kPassword = "demo-Passw0rd";

wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// `text` with the value of the line "key=..." replaced.
std::string withValue(std::string text, const std::string& key, const std::string& value)
{
    const size_t start = text.find("\n" + key + "=") + 1;
    const size_t end = text.find('\n', start);
    return text.replace(start, end - start, key + "=" + value);
}

class LoginFlow : public ::testing::Test {
protected:
    static std::string configPath() { return mivat::io::dirName(mivat::io::thisExePath()) + "/zemto.client.conf"; }

    static void SetUpTestSuite()
    {
        ::setenv("no_proxy", "*", 1);
        ::setenv("NO_PROXY", "*", 1);
        g_currentappPath = utf8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/");

        // The demo user: the phone number and the account number (user id,
        // which is what the window remembers) both sign in.
        platform_double::PlatformDouble::Options options;
        options.user.password = kPassword;
        platform_ = new platform_double::PlatformDouble(options);
        ASSERT_TRUE(platform_->start());

        // The configuration beside this program is the one the login window
        // loads: the demo one aimed at the double, with a heartbeat every
        // 200 ms (the scan-code poll then asks every second).
        std::string config = t::readText(std::string(ZEMTO_SOURCE_DIR) + "/resources/zemto.client.conf");
        config = withValue(config, "server.port.authentication", std::to_string(platform_->authPort()));
        config = withValue(config, "server.port.cloud", std::to_string(platform_->cloudPort()));
        config = withValue(config, "server.port.im", std::to_string(platform_->imPort()));
        config = withValue(config, "clinet.synchrodata.interval", "200");
        t::writeText(configPath(), config);

        WxThreadEventSink::install();
    }

    static void TearDownTestSuite()
    {
        std::filesystem::remove(configPath());
        zb::setThreadEventSink(nullptr);
        platform_->stop();
        delete platform_;
        platform_ = nullptr;
    }

    void SetUp() override
    {
        home_ = std::make_unique<t::TempFolder>();
        ::setenv("XDG_DATA_HOME", home_->path().c_str(), 1);
        platform_->clearScripts();
        open();
    }

    void TearDown() override
    {
        endSession();
        close();
        home_.reset();
    }

    // A login window as the application object makes it at start-up. The
    // pointer is moved off it first, so that only the focus the window takes
    // by itself can bring it keys: no click, and no pointer-follows-focus.
    void open()
    {
        // By the X server itself: the toolkit's simulator asks GTK for the
        // scale of a window it does not have here, which GTK reports as a
        // critical. A Wayland client cannot move the pointer at all.
        if (!std::getenv("WAYLAND_DISPLAY") || std::getenv("DISPLAY")) {
            EXPECT_EQ(std::system("xdotool mousemove 5 5"), 0);
        }
        login_ = new Login(nullptr, wxID_ANY, utf8("用户登录"), wxDefaultPosition, wxSize(364, 400),
                           loginFrameStyle());
        SetPositon(login_);
        login_->setApplication(static_cast<MainWindowApp*>(wxTheApp));
        login_->showAtStart();
        loginFrame = login_;
        pump();
    }

    // Typing on the real keyboard (X test events), into whatever has the
    // focus of the active window.
    void type(const char* text)
    {
        user_.Text(text);
        pump();
    }

    void press(int key, int modifiers = wxMOD_NONE)
    {
        user_.Char(key, modifiers);
        pump();
    }

    static bool focused(wxWindow* window) { return wxWindow::FindFocus() == window; }

    // Ends every thread of the session: the heartbeat and the scan-code polls.
    static void endSession()
    {
        zb::shutdownHeartbeat();
        zb::g_isLogin = true;
        EXPECT_TRUE(pumpUntil([] { return zb::detail::runningScanCodePolls() == 0; }));
        zb::g_isLogin = false;
    }

    void close()
    {
        loginFrame = nullptr;
        mainFrame = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        login_ = nullptr;
        EXPECT_TRUE(pumpUntil([] { return wxTopLevelWindows.empty(); }));
    }

    template <class T>
    T* byId(int id) const
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(id, login_));
    }

    wxTextCtrl* account() const { return byId<wxTextCtrl>(kAccountBoxId); }
    wxTextCtrl* password() const { return byId<wxTextCtrl>(kPasswordBoxId); }
    wxButton* button() const { return byId<wxButton>(kLoginButtonId); }
    wxString errorText() const
    {
        return dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("errorLine", login_))->GetLabel();
    }
    bool spinnerShown() const { return wxWindow::FindWindowByName("busySpinner", login_)->IsShown(); }
    bool idle() const { return account()->IsEnabled() && button()->GetLabel() == utf8("登  录"); }
    // While a sign-in runs the controls are disabled, the frame is not.
    bool busy() const
    {
        return login_->IsEnabled() && !account()->IsEnabled() && !password()->IsEnabled() && !button()->IsEnabled()
               && button()->GetLabel() == utf8("正在登录中");
    }

    void click(wxWindow* window) const
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(window);
        event.SetId(window->GetId());
        window->GetEventHandler()->ProcessEvent(event);
    }

    void pressLogin(const std::string& accountText, const std::string& passwordText) const
    {
        account()->SetValue(utf8(accountText));
        password()->SetValue(utf8(passwordText));
        pressLogin();
    }

    void pressLogin() const
    {
        wxCommandEvent event(wxEVT_BUTTON, kLoginButtonId);
        event.SetEventObject(button());
        button()->GetEventHandler()->ProcessEvent(event);
    }

    static bool mainWindowShown()
    {
        MainWindowFrame* frame = mainFrame.load();
        return frame && frame->IsShown();
    }

    static size_t requestsOf(const std::string& callName)
    {
        size_t count = 0;
        for (const platform_double::Request& request : platform_->requests())
            count += request.callName == callName;
        return count;
    }

    // The saved-login row that a successful password login stores on a
    // thread of its own.
    static std::string savedLogins()
    {
        std::string rows;
        zb::GetLoginInfos(rows);
        return rows;
    }

    static void waitForSavedLogin()
    {
        EXPECT_TRUE(pumpUntil([] { return !savedLogins().empty(); }));
    }

    // The servers go down and come back up on the same ports, as a platform
    // that restarts; its state starts anew.
    static void restartPlatform()
    {
        platform_double::PlatformDouble::Options options;
        options.user.password = kPassword;
        options.authPort = platform_->authPort();
        options.cloudPort = platform_->cloudPort();
        options.imPort = platform_->imPort();
        platform_->stop();
        delete platform_;
        platform_ = new platform_double::PlatformDouble(options);
        ASSERT_TRUE(platform_->start());
    }

    // Whether `window` is the active window and a control of it holds the
    // keyboard, so that what the user types reaches it.
    static bool activeWithKeyboard(wxTopLevelWindow* window)
    {
        wxWindow* const focus = wxWindow::FindFocus();
        return window->IsShown() && window->IsActive() && focus && wxGetTopLevelParent(focus) == window;
    }

    // The password box holds the keyboard with all its text selected, so that
    // typing replaces it.
    bool passwordBoxReadyToRetype() const
    {
        long from = -1;
        long to = -1;
        password()->GetSelection(&from, &to);
        return focused(password()) && from == 0 && to == password()->GetLastPosition();
    }

    // A successful password login, up to the main window.
    void signIn(const std::string& passwordText = kPassword)
    {
        pressLogin(kAccount, passwordText);
        ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
        waitForSavedLogin();
    }

    // The code of the last scan-code question the double got.
    static std::string lastScanCode()
    {
        const auto request = platform_->lastRequest("scanCodeLogin_01");
        return request ? request->get<std::string>(0).value_or("") : "";
    }

    // The codes of the scan-code questions the double got, in order.
    static std::vector<std::string> askedCodes()
    {
        std::vector<std::string> codes;
        for (const platform_double::Request& request : platform_->requests())
            if (request.callName == "scanCodeLogin_01")
                codes.push_back(request.get<std::string>(0).value_or(""));
        return codes;
    }

    // Pumps for `span` while noting the most poll threads seen running.
    static int mostPollsDuring(std::chrono::milliseconds span)
    {
        int most = 0;
        pumpUntil(
            [&] {
                most = std::max(most, zb::detail::runningScanCodePolls());
                return false;
            },
            span);
        return most;
    }

    // The phone confirms `code`.
    static void confirm(const std::string& code)
    {
        platform_->withState(
            [&](platform_double::PlatformState& s) { return s.confirmedScanCodes.insert(code).second; });
    }

    // Opens the scan-code page and waits until a poll asks the server; the
    // code it asked about ("" when none asked).
    std::string scanCodeAsked() const
    {
        const size_t before = requestsOf("scanCodeLogin_01");
        click(byId<wxWindow>(kScanCodeTabId));
        return platform_->waitForRequests("scanCodeLogin_01", before + 1) ? lastScanCode() : "";
    }

    // A click of the real mouse in the middle of `window`.
    void clickOnScreen(wxWindow* window)
    {
        const wxRect area = window->GetScreenRect();
        user_.MouseMove(area.GetPosition() + wxSize(area.width / 2, area.height / 2));
        pump();
        user_.MouseClick();
        pump();
    }

    std::unique_ptr<t::TempFolder> home_;
    Login* login_ = nullptr;
    wxUIActionSimulator user_;
    static platform_double::PlatformDouble* platform_;
};

platform_double::PlatformDouble* LoginFlow::platform_ = nullptr;

TEST_F(LoginFlow, PasswordLoginOpensTheMainWindowWithTheApplicationCentre)
{
    pressLogin(kAccount, kPassword);
    // Busy until the worker reports back.
    EXPECT_TRUE(busy());

    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    MainWindowFrame* frame = mainFrame.load();
    EXPECT_FALSE(login_->IsShown());
    EXPECT_EQ(g_zemtoId, "100001");
    EXPECT_EQ(g_userName, "张三");
    EXPECT_EQ(g_keyValueFromServer, "demo-key-8b27e4");
    EXPECT_TRUE(zb::g_heartbeatRunning);
    EXPECT_TRUE(t::exists(g_privateDatabasePath));
    ASSERT_TRUE(frame->cloudServer());
    EXPECT_TRUE(frame->cloudServer()->IsShown());
    // The application centre shows the page made for this user.
    wxWebView* view = frame->cloudServer()->webView();
    EXPECT_TRUE(pumpUntil([view] { return view->GetCurrentURL().Contains("application.html") && !view->IsBusy(); }));
    EXPECT_TRUE(t::exists(g_basePath + "/tmp/application.html"));
    waitForSavedLogin();
    pump();
    saveScreenshot(frame, "loginflow-main.png");
}

// The demo's first road as a new user walks it: type the phone number, Tab,
// the password, Enter.
TEST_F(LoginFlow, PasswordLoginFromTheKeyboardAlone)
{
    ASSERT_TRUE(pumpUntil([&] { return focused(account()); })) << "the account box has the keyboard at start";
    type(kPhone);
    EXPECT_EQ(account()->GetValue(), utf8(kPhone));
    press(WXK_TAB);
    EXPECT_TRUE(focused(password()));
    type(kPassword);
    EXPECT_EQ(password()->GetValue(), utf8(kPassword));
    saveScreenshot(login_, "loginflow-typed.png");
    press(WXK_RETURN);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    const auto request = platform_->lastRequest("login_01");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->get<std::string>(0), std::string(kPhone));
    waitForSavedLogin();
}

// Tab walks account, password, login button; Enter on the button signs in.
TEST_F(LoginFlow, TabReachesTheLoginButtonAndEnterPressesIt)
{
    ASSERT_TRUE(pumpUntil([&] { return focused(account()); }));
    type(kAccount);
    press(WXK_TAB);
    type(kPassword);
    press(WXK_TAB);
    EXPECT_TRUE(focused(button()));
    press(WXK_RETURN);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    waitForSavedLogin();
}

TEST_F(LoginFlow, BusyStateThenFailureTexts)
{
    // The server takes its time: the window stays busy until the link drops.
    platform_->script("login_01", Script::with(Script::Action::Silence));
    const size_t before = requestsOf("login_01");
    pressLogin(kAccount, kPassword);
    ASSERT_TRUE(platform_->waitForRequests("login_01", before + 1));
    EXPECT_TRUE(busy());
    EXPECT_TRUE(spinnerShown());
    saveScreenshot(login_, "loginflow-busy.png");

    platform_->dropConnections();
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    EXPECT_EQ(errorText(), utf8("登录失败,请稍后重试!(-1003)"));
    EXPECT_FALSE(spinnerShown());
    saveScreenshot(login_, "loginflow-failed.png");

    struct Case {
        Script script;
        const char* password;
        const char* text;
    };
    const Case cases[] = {
        {Script(), "wrong-password", "账号或密码错误，请重试！"},
        {Script::answer(-2, "账号已冻结"), kPassword, "账号已冻结"},
        {Script::answer(-4, "x"), kPassword, "没有找到用户，请重试！"},
        // The account service opens a session on -9, but the window counts
        // only 0 as success.
        {Script::answer(-9, "请稍后"), kPassword, ""},
    };
    for (const Case& c : cases) {
        platform_->script("login_01", c.script);
        login_->SeterrorLabel("previous");
        pressLogin(kAccount, c.password);
        ASSERT_TRUE(pumpUntil([&] { return idle(); })) << c.text;
        EXPECT_EQ(errorText(), utf8(c.text));
        EXPECT_TRUE(login_->IsShown());
        EXPECT_TRUE(button()->IsEnabled());
        EXPECT_EQ(mainFrame.load(), nullptr);
    }
    EXPECT_FALSE(zb::g_heartbeatRunning);
}

// After every kind of failed login the keyboard is back in the password box
// with its text selected: the user types the password again and presses
// Enter, which tries again.
TEST_F(LoginFlow, AfterEveryFailedLoginTheKeyboardIsBackInThePasswordBox)
{
    ASSERT_TRUE(pumpUntil([&] { return focused(account()); }));
    type(kAccount);
    press(WXK_TAB);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* password;
        const char* text;
    };
    const Case cases[] = {
        {"wrong password", [] {}, "wrong-password", "账号或密码错误，请重试！"},
        {"server text", [] { platform_->script("login_01", Script::answer(-2, "账号已冻结")); }, kPassword,
         "账号已冻结"},
        {"no such user", [] { platform_->script("login_01", Script::answer(-4, "x")); }, kPassword,
         "没有找到用户，请重试！"},
        {"no reply", [] { platform_->script("login_01", Script::with(Script::Action::Close)); }, kPassword,
         "登录失败,请稍后重试!(-1003)"},
        {"a code not counted as success", [] { platform_->script("login_01", Script::answer(-9, "请稍后")); },
         kPassword, ""},
        {"first synchronisation", [] { platform_->script("heart_08", Script::answer(-5, "登录已失效")); },
         kPassword, "登录失败,请稍后重试!(-1099)"},
        {"server down", [] { platform_->stop(); }, kPassword, "登录失败,请稍后重试!(-1001)"},
    };
    for (const Case& c : cases) {
        platform_->clearScripts();
        c.arrange();
        login_->SeterrorLabel("previous");
        type(c.password);
        ASSERT_EQ(password()->GetValue(), utf8(c.password)) << c.name << ": the box's text was not replaced";
        press(WXK_RETURN);
        ASSERT_TRUE(pumpUntil([&] { return idle() && errorText() != utf8("previous"); })) << c.name;
        EXPECT_EQ(errorText(), utf8(c.text)) << c.name;
        EXPECT_EQ(mainFrame.load(), nullptr) << c.name;
        EXPECT_FALSE(zb::g_isLogin) << c.name << ": a session stays open";
        EXPECT_TRUE(pumpUntil([&] { return passwordBoxReadyToRetype(); })) << c.name;
        EXPECT_TRUE(login_->IsActive()) << c.name;
        saveScreenshot(login_, std::string("loginflow-retype-") + std::to_string(&c - cases) + ".png");
    }

    // The platform is back: the password typed over the selection signs in.
    restartPlatform();
    type(kPassword);
    press(WXK_RETURN);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    waitForSavedLogin();
}

// The main window comes up active, with the keyboard, after each sign-in: by
// password, again after a login on another terminal brought the login window
// back (which is active itself, with the keyboard where the password is), and
// by scan code. Run again with a tray host, whose icon a window manager may
// let keep it from activating the main window.
TEST_F(LoginFlow, TheMainWindowIsActiveAfterEverySignIn)
{
    ASSERT_TRUE(pumpUntil([&] { return focused(account()); }));
    type(kAccount);
    press(WXK_TAB);
    type(kPassword);
    press(WXK_RETURN);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    EXPECT_TRUE(pumpUntil([] { return activeWithKeyboard(mainFrame.load()); })) << "after the password login";
    saveScreenshot(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "loginflow-active-password.png");
    waitForSavedLogin();

    const auto loginElsewhere = [&] {
        platform_->withState([](platform_double::PlatformState& s) { return ++s.user.loginCount; });
        return pumpUntil([&] { return login_->IsShown() && idle(); });
    };
    ASSERT_TRUE(loginElsewhere());
    EXPECT_TRUE(pumpUntil([&] { return activeWithKeyboard(login_) && passwordBoxReadyToRetype(); }))
        << "the login window that came back";
    saveScreenshot(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "loginflow-active-back.png");
    press(WXK_RETURN);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    EXPECT_TRUE(pumpUntil([] { return activeWithKeyboard(mainFrame.load()); })) << "after the next login";

    ASSERT_TRUE(loginElsewhere());
    ASSERT_TRUE(pumpUntil([&] { return focused(password()); }));
    const size_t before = requestsOf("scanCodeLogin_01");
    press(WXK_TAB, wxMOD_SHIFT);
    press(WXK_TAB, wxMOD_SHIFT);
    press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(focused(byId<wxWindow>(kScanCodeTabId)));
    press(WXK_SPACE);
    ASSERT_TRUE(platform_->waitForRequests("scanCodeLogin_01", before + 1));
    confirm(lastScanCode());
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    EXPECT_TRUE(pumpUntil([] { return activeWithKeyboard(mainFrame.load()); })) << "after the scan-code login";
    saveScreenshot(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "loginflow-active-scancode.png");
}

TEST_F(LoginFlow, AFailedFirstSynchronisationKeepsTheLoginWindow)
{
    platform_->script("heart_08", Script::answer(-5, "登录已失效"));
    pressLogin(kAccount, kPassword);
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    EXPECT_EQ(errorText(), utf8("登录失败,请稍后重试!(-1099)"));
    EXPECT_TRUE(login_->IsShown());
    EXPECT_EQ(mainFrame.load(), nullptr);
    EXPECT_FALSE(zb::g_heartbeatRunning);
    // No session stays open: a scan code's poll asks the server.
    EXPECT_FALSE(zb::g_isLogin);
    EXPECT_NE(scanCodeAsked(), "");
    click(byId<wxWindow>(kPasswordTabId));

    // Signing in again runs the whole road.
    platform_->clearScripts();
    pressLogin();
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    waitForSavedLogin();
}

// A scan code whose first synchronisation fails leaves no session open: the
// page shows a new code at once, a poll asks about it, and the phone signs in
// with it.
TEST_F(LoginFlow, AfterAFailedFirstSynchronisationANewScanCodeSignsIn)
{
    platform_->script("heart_08", Script::answer(-5, "登录已失效"));
    const std::string used = scanCodeAsked();
    ASSERT_NE(used, "");
    confirm(used);
    ASSERT_TRUE(pumpUntil([&] { return errorText() == utf8("登录失败,请稍后重试!(-1099)"); }));
    EXPECT_EQ(mainFrame.load(), nullptr);
    EXPECT_FALSE(zb::g_isLogin);
    EXPECT_FALSE(account()->IsShown());
    EXPECT_TRUE(wxWindow::FindWindowByName("scanCodeImage", login_)->IsShown());

    platform_->clearScripts();
    ASSERT_TRUE(pumpUntil([&] { return !lastScanCode().empty() && lastScanCode() != used; }))
        << "no poll asks about a new code";
    saveScreenshot(login_, "loginflow-scancode-after-1099.png");
    // The poll of the used code ended with its answer: one poll runs, the
    // new code's, and the used code is not asked about again.
    const std::string fresh = lastScanCode();
    EXPECT_EQ(mostPollsDuring(std::chrono::seconds(4)), 1);
    const std::vector<std::string> codes = askedCodes();
    const auto firstOfFresh = std::find(codes.begin(), codes.end(), fresh);
    EXPECT_EQ(std::count(firstOfFresh, codes.end(), used), 0);
    EXPECT_GE(std::count(firstOfFresh, codes.end(), fresh), 3);
    confirm(lastScanCode());
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    EXPECT_TRUE(zb::g_heartbeatRunning);
}

// The phone confirms a scan code while a password sign-in waits for the
// server. One sign-in at a time: the confirmation changes nothing the user
// sees, whether its first synchronisation would succeed (a main window would
// open under the running sign-in) or fail (the window would come back to
// idle under it), and no second sign-in can start. The password sign-in ends
// as it would alone, and no session stays open after it: the scan-code page
// asks about a new code.
TEST_F(LoginFlow, AScanCodeConfirmedDuringAPasswordSignInChangesNothing)
{
    struct Case {
        const char* name;
        bool firstSyncFails;
    };
    const Case cases[] = {
        {"the confirmed code's first synchronisation would succeed", false},
        {"the confirmed code's first synchronisation would fail", true},
    };
    for (const Case& c : cases) {
        platform_->clearScripts();
        const std::string code = scanCodeAsked();
        ASSERT_NE(code, "") << c.name;
        click(byId<wxWindow>(kPasswordTabId));

        platform_->script("login_01", Script::with(Script::Action::Silence));
        if (c.firstSyncFails)
            platform_->script("heart_08", Script::answer(-5, "登录已失效"));
        const size_t logins = requestsOf("login_01");
        pressLogin(kAccount, kPassword);
        ASSERT_TRUE(platform_->waitForRequests("login_01", logins + 1)) << c.name;

        confirm(code);
        // The password page ended the code's poll; a question about the code
        // that was on its way then is answered during the sign-in.
        zb::listenScanCodeData_01(code);
        // The poll ends once the session of the confirmation is open, after
        // it posted the confirmation to the window.
        ASSERT_TRUE(pumpUntil([] { return zb::detail::runningScanCodePolls() == 0; })) << c.name;
        pump();
        EXPECT_EQ(mainFrame.load(), nullptr) << c.name;
        EXPECT_TRUE(login_->IsShown()) << c.name;
        EXPECT_TRUE(busy()) << c.name;
        EXPECT_EQ(errorText(), wxString()) << c.name;
        saveScreenshot(login_, std::string("loginflow-crossing-") + std::to_string(&c - cases) + ".png");
        clickOnScreen(button());
        EXPECT_EQ(requestsOf("login_01"), logins + 1) << c.name << ": a second sign-in started";
        // Not even the application object's return to idle ends the busy
        // state before the sign-in's own result.
        login_->StarupControls();
        EXPECT_TRUE(busy()) << c.name;

        // The password sign-in gets no answer.
        platform_->dropConnections();
        ASSERT_TRUE(pumpUntil([&] { return idle(); })) << c.name;
        EXPECT_EQ(errorText(), utf8("登录失败,请稍后重试!(-1003)")) << c.name;
        EXPECT_EQ(mainFrame.load(), nullptr) << c.name;
        EXPECT_FALSE(zb::g_isLogin) << c.name;
        EXPECT_TRUE(pumpUntil([&] { return passwordBoxReadyToRetype(); })) << c.name;

        platform_->clearScripts();
        const std::string next = scanCodeAsked();
        EXPECT_NE(next, "") << c.name;
        EXPECT_NE(next, code) << c.name;
        click(byId<wxWindow>(kPasswordTabId));
    }
}

// A confirmation that comes in once a session is shown, from a poll that
// asked just before the session opened, leaves the main window, its tray
// icon and the session alone, even where its first synchronisation would
// fail.
TEST_F(LoginFlow, AScanCodeConfirmedOnceASessionIsShownChangesNothing)
{
    signIn();
    MainWindowFrame* const frame = mainFrame.load();
    platform_->script("heart_08", Script::answer(-5, "登录已失效"));
    const size_t syncs = requestsOf("heart_08");

    const auto sink = WxThreadEventSink::installed();
    ASSERT_TRUE(sink);
    sink->storeScanCodeUser("100001", "张三", "demo-key-8b27e4");
    sink->post(zb::EventWindow::Login, kThreadEventScanCodeLogin, 0, "");
    pump();
    EXPECT_EQ(mainFrame.load(), frame);
    EXPECT_TRUE(mainWindowShown());
    // The icon exists only where a tray host runs.
    ASSERT_EQ(frame->taskBarIcon() != nullptr, wxTaskBarIcon::IsAvailable());
    if (frame->taskBarIcon()) {
        EXPECT_TRUE(frame->taskBarIcon()->isActive());
    }
    EXPECT_FALSE(login_->IsShown());
    EXPECT_TRUE(zb::g_isLogin);
    EXPECT_EQ(requestsOf("heart_08"), syncs);
}

// The phone's confirmation of a code whose question was on its way comes
// back once a password sign-in's session is shown. The core drops it before
// the session changes: the shown session stays, and its heartbeat runs on.
// The server counted the code as a login, which that heartbeat sees: the
// login window comes back with the usual notice.
TEST_F(LoginFlow, AScanCodeAnswerInFlightLeavesTheShownSession)
{
    signIn();
    MainWindowFrame* const frame = mainFrame.load();
    const zb::UserState shown = zb::sessionSnapshot();
    const std::string code = "in-flight-1700000000000";
    confirm(code);

    // The double counts the confirmed code as a login as it answers. The
    // shown session's heartbeat could see that count before the answer is
    // read and end the session first, when the answer rightly opens its own:
    // the heartbeat's passes fail until the answer is read.
    platform_->script("heart_09", Script::answer(-5, "登录已失效"));
    auto answer = std::async(std::launch::async, [&code] {
        std::string json;
        std::string message;
        return zb::scanCodeLogin_01(code, 0, json, message);
    });
    ASSERT_TRUE(pumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), zb::kSessionAlreadyOpen);
    EXPECT_TRUE(zb::detail::sameSession(zb::sessionSnapshot(), shown));
    EXPECT_TRUE(zb::g_heartbeatRunning);
    platform_->clearScripts();

    ASSERT_TRUE(pumpUntil([&] { return login_->IsShown(); })) << "no heartbeat runs for the shown session";
    EXPECT_EQ(errorText(), utf8("检测到该账号在另一终端登录！"));
    EXPECT_TRUE(pumpUntil([&] { return !isTopLevel(frame); }));
    EXPECT_TRUE(pumpUntil([] { return !zb::g_heartbeatRunning; }));
    EXPECT_TRUE(zb::detail::sameSession(zb::sessionSnapshot(), shown));
}

// Leaving the scan-code page ends the poll: no code shows that anyone could
// scan. Back on the page, the code shown is asked about again.
TEST_F(LoginFlow, ThePasswordPageEndsTheScanCodePoll)
{
    const std::string code = scanCodeAsked();
    ASSERT_NE(code, "");
    click(byId<wxWindow>(kPasswordTabId));
    ASSERT_TRUE(pumpUntil([] { return zb::detail::runningScanCodePolls() == 0; }, std::chrono::seconds(5)));
    const size_t asked = requestsOf("scanCodeLogin_01");
    EXPECT_EQ(mostPollsDuring(std::chrono::milliseconds(2500)), 0);
    EXPECT_EQ(requestsOf("scanCodeLogin_01"), asked);

    EXPECT_EQ(scanCodeAsked(), code);
    confirm(code);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
}

// The close box ends the client whatever runs: a sign-in that waits for the
// server must not keep the window from hearing it.
TEST_F(LoginFlow, TheCloseBoxIsHeardDuringASignIn)
{
    bool closeAsked = false;
    // In place of the window's own handler, which would end this program.
    login_->Bind(wxEVT_CLOSE_WINDOW, [&closeAsked](wxCloseEvent&) { closeAsked = true; });

    platform_->script("login_01", Script::with(Script::Action::Silence));
    const size_t before = requestsOf("login_01");
    pressLogin(kAccount, kPassword);
    ASSERT_TRUE(platform_->waitForRequests("login_01", before + 1));
    EXPECT_TRUE(busy());
    gtk_window_close(GTK_WINDOW(login_->GetHandle()));
    EXPECT_TRUE(pumpUntil([&] { return closeAsked; }, std::chrono::seconds(5)));

    platform_->dropConnections();
    EXPECT_TRUE(pumpUntil([&] { return idle(); }));
}

TEST_F(LoginFlow, TheRememberedAccountSignsInAtTheNextStart)
{
    EXPECT_TRUE(account()->GetValue().empty());
    EXPECT_TRUE(password()->GetValue().empty());
    signIn();

    endSession();
    close();
    open();
    EXPECT_EQ(account()->GetValue(), utf8(kAccount));
    EXPECT_EQ(password()->GetValue(), utf8(zemto::app::PasswordPlaceholder));
    EXPECT_TRUE(button()->IsEnabled());
    saveScreenshot(login_, "loginflow-remembered.png");

    // The demo's third road: Enter at once. The password box has the
    // keyboard, and its placeholder sends the remembered password, which the
    // double checks.
    ASSERT_TRUE(pumpUntil([&] { return focused(password()); }));
    press(WXK_RETURN);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    const auto request = platform_->lastRequest("login_01");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->get<std::string>(1), std::string(kPassword));
}

TEST_F(LoginFlow, ScanCodeConfirmedByThePhoneOpensTheMainWindow)
{
    const size_t before = requestsOf("scanCodeLogin_01");
    click(byId<wxWindow>(kScanCodeTabId));
    // The poll asks the server about the code that the page shows.
    ASSERT_TRUE(platform_->waitForRequests("scanCodeLogin_01", before + 1));
    const std::string code = lastScanCode();
    char mac[13];
    GetMacAddress(mac);
    EXPECT_EQ(code.substr(0, code.rfind('-') + 1), std::string(mac) + "-");
    saveScreenshot(login_, "loginflow-scancode.png");

    confirm(code);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    EXPECT_FALSE(login_->IsShown());
    EXPECT_EQ(g_zemtoId, "100001");
    EXPECT_EQ(g_userName, "张三");
    EXPECT_EQ(g_keyValueFromServer, "demo-key-8b27e4");
    EXPECT_TRUE(zb::g_heartbeatRunning);
    EXPECT_EQ(g_privateDatabasePath, g_basePath + "/100001/private.db");
    // A scan-code login remembers no account.
    EXPECT_TRUE(savedLogins().empty());
}

TEST_F(LoginFlow, AfterALoginElsewhereTheScanCodePageShowsAFreshCode)
{
    const size_t before = requestsOf("scanCodeLogin_01");
    click(byId<wxWindow>(kScanCodeTabId));
    ASSERT_TRUE(platform_->waitForRequests("scanCodeLogin_01", before + 1));
    const std::string first = lastScanCode();
    confirm(first);
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();

    // The code of the ended session was used: the page that comes back asks
    // about a new one, and the phone can sign in with it.
    platform_->withState([](platform_double::PlatformState& s) { return ++s.user.loginCount; });
    ASSERT_TRUE(pumpUntil([&] { return login_->IsShown(); }));
    EXPECT_FALSE(account()->IsShown());
    EXPECT_EQ(errorText(), utf8("检测到该账号在另一终端登录！"));
    ASSERT_TRUE(pumpUntil([&] { return lastScanCode() != first; }));
    confirm(lastScanCode());
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    EXPECT_TRUE(zb::g_heartbeatRunning);
}

TEST_F(LoginFlow, ALoginElsewhereBringsTheLoginWindowBack)
{
    signIn();
    MainWindowFrame* first = mainFrame.load();

    // The account signs in on another terminal: the next heartbeat sees a
    // new login count.
    platform_->withState([](platform_double::PlatformState& s) { return ++s.user.loginCount; });
    ASSERT_TRUE(pumpUntil([&] { return login_->IsShown(); }));
    EXPECT_EQ(errorText(), utf8("检测到该账号在另一终端登录！"));
    EXPECT_EQ(mainFrame.load(), nullptr);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(zb::g_isLogin);
    EXPECT_TRUE(pumpUntil([] { return !zb::g_heartbeatRunning; }));
    // The old main window and its web view are gone, not merely hidden.
    EXPECT_TRUE(pumpUntil([&] { return !isTopLevel(first); }));
    saveScreenshot(login_, "loginflow-elsewhere.png");

    // A second login works and builds a new main window.
    pressLogin();
    ASSERT_TRUE(pumpUntil(mainWindowShown)) << errorText().utf8_string();
    EXPECT_TRUE(zb::g_heartbeatRunning);
    EXPECT_TRUE(mainFrame.load()->cloudServer());
    EXPECT_EQ(errorText(), wxString());
}

TEST_F(LoginFlow, ALoginElsewhereDuringTheFirstSynchronisationIsNotLost)
{
    const size_t before = requestsOf("heart_08");
    pressLogin(kAccount, kPassword);
    // The session is open and its first synchronisation under way when the
    // report of the other terminal arrives.
    ASSERT_TRUE(platform_->waitForRequests("heart_08", before + 1));
    zb::forceLogout("{\"login_count\":0}");

    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    EXPECT_TRUE(login_->IsShown());
    EXPECT_EQ(errorText(), utf8("检测到该账号在另一终端登录！"));
    EXPECT_EQ(mainFrame.load(), nullptr);
    EXPECT_FALSE(zb::g_heartbeatRunning);
    EXPECT_TRUE(pumpUntil([&] { return passwordBoxReadyToRetype(); }));
}

} // namespace
