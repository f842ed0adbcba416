// The login window on a virtual display: its frame, texts, colours and page
// switch, the login button's rule, the keyboard's way round the controls and
// its mark, the data start-up it performs, and the thread events that workers
// send to windows. Screenshots of both pages and of the keyboard marks are
// saved under <build>/screenshots for review.
#include "Login.h"
#include "LoginFlow.h"
#include "MainWindowApp.h"
#include "ThreadEvents.h"
#include "WindowPlacement.h"
#include "myClickLabel.h"
#include "myThread.h"

#include "../support/AppTestSupport.h"
#include "../support/GuiSupport.h"
#include "../../support/FailingWrites.h"
#include "../../support/ReplaceCallsOverride.h"

#include "common/Globals.h"
#include "database/CreateDB.h"
#include "heartbeat/ScanCodePoll.h"
#include "io/FileReplacement.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>

namespace {

namespace t = zemto::test;
using t::pump;
using t::pumpUntil;
using t::saveScreenshot;

const wxColour kIdleGrey(204, 204, 204);
const wxColour kActiveRed(218, 36, 48);

std::string exeFolder()
{
    return mivat::io::dirName(mivat::io::thisExePath());
}

std::string demoConfig()
{
    return t::readText(std::string(ZEMTO_SOURCE_DIR) + "/resources/zemto.client.conf");
}

// The configuration beside this test program is the one the window loads.
void useConfig(const std::string& text)
{
    t::writeText(exeFolder() + "/zemto.client.conf", text);
}

// The demo configuration with the line that starts with `key` + "=" replaced
// by `line` (dropped when `line` is empty).
std::string demoConfigWith(const std::string& key, const std::string& line)
{
    std::string text = demoConfig();
    const size_t start = text.find("\n" + key + "=") + 1;
    const size_t end = text.find('\n', start) + 1;
    return text.replace(start, end - start, line.empty() ? "" : line + "\n");
}

std::string withPlatform(const std::string& platform)
{
    return demoConfigWith("client.platformId", "client.platformId=" + platform);
}

bool allDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The contrast ratio of two colours as the accessibility guidelines count it:
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances, the lighter first.
double contrast(const wxColour& a, const wxColour& b)
{
    const auto luminance = [](const wxColour& c) {
        const auto linear = [](unsigned char v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.Red()) + 0.7152 * linear(c.Green()) + 0.0722 * linear(c.Blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A full disk: no temporary file can be made beside the target.
int noRoomForATemporaryFile(char*)
{
    errno = ENOSPC;
    return -1;
}

int makeTempClosedOnExec(char* nameTemplate)
{
    return ::mkostemp(nameTemplate, O_CLOEXEC);
}

// The new file is whole but cannot take the old one's place.
int renameFailing(const char*, const char*)
{
    errno = EIO;
    return -1;
}

// g_currentappPath, where the window keeps the head picture, names `folder`
// for the life of the object.
class AppPathOverride {
public:
    explicit AppPathOverride(const std::string& folder)
        : previous_(g_currentappPath)
    {
        g_currentappPath = wxString::FromUTF8(folder + "/");
    }
    ~AppPathOverride() { g_currentappPath = previous_; }
    AppPathOverride(const AppPathOverride&) = delete;
    AppPathOverride& operator=(const AppPathOverride&) = delete;

private:
    wxString previous_;
};

std::string zbarText(const std::string& path)
{
    int status = 0;
    std::string text = t::runCommand("zbarimg -q --raw '" + path + "' 2>/dev/null", status);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

class LoginWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new t::TempFolder;
        ::setenv("XDG_DATA_HOME", home_->path().c_str(), 1);
        g_currentappPath = wxString::FromUTF8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/");
    }
    static void TearDownTestSuite()
    {
        // The scan-code page starts polls; an open session ends them (they
        // look once a second) before the data folder goes away.
        zemto::business::g_isLogin = true;
        for (int i = 0; i < 500 && zemto::business::detail::runningScanCodePolls() > 0; ++i)
            wxMilliSleep(10);
        zemto::business::g_isLogin = false;
        useConfig(demoConfig());
        delete home_;
        home_ = nullptr;
    }

    void SetUp() override { open(demoConfig()); }
    void TearDown() override { close(); }

    // The window as the application shows it at start-up. The pointer is
    // moved off it first: the keyboard comes only from the window's own doing.
    void open(const std::string& config)
    {
        useConfig(config);
        // By the X server itself: the toolkit's simulator asks GTK for the
        // scale of a window it does not have here, which GTK reports as a
        // critical.
        ASSERT_EQ(std::system("xdotool mousemove 5 5"), 0);
        login_ = new Login(nullptr, wxID_ANY, wxString::FromUTF8("用户登录"), wxDefaultPosition, wxSize(364, 400),
                           loginFrameStyle());
        login_->showAtStart();
        pump();
    }

    void close()
    {
        if (!login_)
            return;
        login_->Destroy();
        login_ = nullptr;
        pumpUntil([] { return wxTopLevelWindows.empty(); });
    }

    template <class T>
    T* byId(int id) const
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(id, login_));
    }

    template <class T>
    T* byName(const char* name) const
    {
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, login_));
    }

    wxTextCtrl* account() const { return byId<wxTextCtrl>(kAccountBoxId); }
    wxTextCtrl* password() const { return byId<wxTextCtrl>(kPasswordBoxId); }
    wxButton* button() const { return byId<wxButton>(kLoginButtonId); }
    myClickLabel* label(int id) const { return byId<myClickLabel>(id); }
    myClickLabel* scanCodeImage() const { return byName<myClickLabel>("scanCodeImage"); }
    wxCheckBox* rememberBox() const { return byId<wxCheckBox>(kRememberBoxId); }
    static wxWindow* focus() { return wxWindow::FindFocus(); }

    // The real keyboard (X test events), into whatever holds the keyboard.
    void press(int key, int modifiers = wxMOD_NONE)
    {
        user_.Char(key, modifiers);
        pump();
    }

    void type(const char* text)
    {
        user_.Text(text);
        pump();
    }

    // A click of the real mouse in the middle of `window`.
    void mouseClick(wxWindow* window)
    {
        user_.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
        pump();
        user_.MouseClick();
        pump();
    }

    // What the keyboard mark goes around when `window` holds the keyboard,
    // on the screen: the text or picture of a label, the check box with its
    // label, any other control itself.
    wxRect markedArea(wxWindow* window) const
    {
        if (auto* clickLabel = dynamic_cast<myClickLabel*>(window))
            return wxRect(clickLabel->ClientToScreen(clickLabel->contentRect().GetPosition()),
                          clickLabel->contentRect().GetSize());
        wxRect area = window->GetScreenRect();
        if (window == rememberBox())
            area.Union(byName<wxWindow>("rememberLabel")->GetScreenRect());
        return area;
    }

    // The colours two and three pixels out from the middle of each side of
    // `area` (screen coordinates), as the screen shows them.
    std::vector<wxColour> markPixels(const wxRect& area, const std::string& shotName) const
    {
        const int margin = 6;
        const wxImage shot = saveScreenshot(wxRect(area).Inflate(margin), shotName);
        std::vector<wxColour> pixels;
        if (!shot.IsOk())
            return pixels;
        const wxRect in(wxPoint(margin, margin), area.GetSize());
        const int midX = in.x + in.width / 2;
        const int midY = in.y + in.height / 2;
        for (int out : {2, 3}) {
            pixels.push_back(t::pixel(shot, midX, in.y - out));
            pixels.push_back(t::pixel(shot, midX, in.GetBottom() + out));
            pixels.push_back(t::pixel(shot, in.x - out, midY));
            pixels.push_back(t::pixel(shot, in.GetRight() + out, midY));
        }
        return pixels;
    }

    void expectMarked(wxWindow* window, const std::string& shotName) const
    {
        const std::vector<wxColour> pixels = markPixels(markedArea(window), shotName);
        ASSERT_EQ(pixels.size(), 8u) << shotName;
        for (const wxColour& pixel : pixels)
            EXPECT_TRUE(t::near(pixel, 0, 0, 0, 40)) << shotName << ": " << pixel.GetAsString().utf8_string();
    }

    void expectUnmarked(wxWindow* window, const std::string& shotName) const
    {
        const std::vector<wxColour> pixels = markPixels(markedArea(window), shotName);
        ASSERT_EQ(pixels.size(), 8u) << shotName;
        for (const wxColour& pixel : pixels)
            EXPECT_TRUE(t::near(pixel, 255, 255, 255, 8)) << shotName << ": " << pixel.GetAsString().utf8_string();
    }

    // Presses Tab (or Shift+Tab) once for each window of `round` and expects
    // the keyboard on each in turn; `shots` also checks the mark around each
    // control that is not a text box, from the screen.
    void expectRound(const std::vector<wxWindow*>& round, bool forward, const std::string& shots = "")
    {
        for (size_t i = 0; i < round.size(); ++i) {
            press(WXK_TAB, forward ? wxMOD_NONE : wxMOD_SHIFT);
            ASSERT_EQ(focus(), round[i]) << (forward ? "Tab " : "Shift+Tab ") << i + 1 << ": "
                                         << (focus() ? focus()->GetName().utf8_string() : "nothing");
            if (shots.empty())
                continue;
            const std::string shot = shots + "-" + std::to_string(i + 1) + ".png";
            if (round[i] != account() && round[i] != password())
                expectMarked(round[i], shot);
            // The control the keyboard left keeps no mark, also when the
            // keyboard went on to a text box, which shows its own focus.
            if (i > 0 && round[i - 1] != account() && round[i - 1] != password())
                expectUnmarked(round[i - 1], "left-" + shot);
        }
    }
    wxString errorText() const { return byName<wxStaticText>("errorLine")->GetLabel(); }
    // The top-left corner of the client area on the screen.
    wxPoint clientOrigin() const { return login_->ClientToScreen(wxPoint(0, 0)); }

    void click(wxWindow* window) const
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(window);
        event.SetId(window->GetId());
        window->GetEventHandler()->ProcessEvent(event);
    }

    void pressLogin() const
    {
        wxCommandEvent event(wxEVT_BUTTON, kLoginButtonId);
        event.SetEventObject(button());
        button()->GetEventHandler()->ProcessEvent(event);
    }

    void pressEnter(wxTextCtrl* box) const
    {
        wxCommandEvent event(wxEVT_TEXT_ENTER, box->GetId());
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    static std::string dataFolder() { return home_->path() + "/zemto/database"; }

    Login* login_ = nullptr;
    wxUIActionSimulator user_;
    static t::TempFolder* home_;
};

t::TempFolder* LoginWindow::home_ = nullptr;

TEST_F(LoginWindow, FixedFrameWithThePasswordPageShown)
{
    // The fixed size is the client area's; a window manager's frame comes on top.
    EXPECT_EQ(login_->GetClientSize(), wxSize(364, 395));
    EXPECT_EQ(login_->GetTitle(), wxString::FromUTF8("用户登录"));
    EXPECT_EQ(login_->GetBackgroundColour(), *wxWHITE);
    EXPECT_FALSE(login_->GetMenuBar());

    auto* banner = byName<wxStaticBitmap>("banner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->GetBitmap().IsOk());
    EXPECT_EQ(banner->GetSize(), wxSize(364, 140));
    EXPECT_EQ(banner->GetScreenPosition(), clientOrigin());

    struct Text {
        int id;
        const char* label;
        wxColour colour;
    };
    const Text texts[] = {
        {kScanCodeTabId, "扫码登录", wxColour(51, 51, 51)},
        {kPasswordTabId, "密码登录", wxColour(222, 36, 49)},
        {kRegisterLinkId, "用户注册", wxColour(0, 0, 255)},
        {kResetLinkId, "忘记密码", wxColour(0, 0, 255)},
    };
    for (const Text& text : texts) {
        auto* control = label(text.id);
        ASSERT_TRUE(control) << text.id;
        EXPECT_EQ(control->GetLabel(), wxString::FromUTF8(text.label)) << text.id;
        EXPECT_EQ(control->GetForegroundColour(), text.colour) << text.id;
        EXPECT_TRUE(control->IsShown()) << text.id;
    }
    EXPECT_EQ(label(kScanCodeTabId)->GetSize(), wxSize(70, 30));
    EXPECT_EQ(label(kRegisterLinkId)->GetFont().GetPointSize(), 11);
    EXPECT_EQ(byName<wxStaticText>("rememberLabel")->GetLabel(), wxString::FromUTF8("记住账号"));
    EXPECT_EQ(byName<wxStaticText>("rememberLabel")->GetFont().GetPointSize(), 11);

    EXPECT_EQ(account()->GetHint(), wxString::FromUTF8("Zemto账号/手机号"));
    EXPECT_EQ(password()->GetHint(), wxString::FromUTF8("登录密码"));
    EXPECT_TRUE(account()->GetValue().empty());
    EXPECT_TRUE(password()->GetValue().empty());
    EXPECT_EQ(account()->GetSize(), wxSize(250, 30));

    EXPECT_EQ(button()->GetLabel(), wxString::FromUTF8("登  录"));
    EXPECT_EQ(button()->GetForegroundColour(), *wxWHITE);
    EXPECT_EQ(button()->GetSize(), wxSize(250, 30));
    // The form is centred: (364 - 250) / 2 on either side.
    EXPECT_EQ(button()->GetScreenPosition().x - clientOrigin().x, 57);

    EXPECT_TRUE(byId<wxCheckBox>(kRememberBoxId)->IsChecked());
    EXPECT_TRUE(errorText().empty());
    EXPECT_EQ(byName<wxStaticText>("errorLine")->GetForegroundColour(), wxColour(255, 0, 0));

    auto* scanCode = scanCodeImage();
    ASSERT_TRUE(scanCode);
    EXPECT_FALSE(scanCode->IsShown());
    EXPECT_EQ(scanCode->GetPosition(), wxPoint(50, 25));
    EXPECT_EQ(scanCode->GetSize(), wxSize(150, 150));
    auto* spinner = byName<wxAnimationCtrl>("busySpinner");
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->IsShown());
    EXPECT_TRUE(spinner->GetAnimation().IsOk());

    const wxImage shot = saveScreenshot(wxRect(clientOrigin(), login_->GetClientSize()), "login.png");
    ASSERT_TRUE(shot.IsOk());
    // The banner is red, the form white: the capture shows the window.
    EXPECT_GT(shot.GetRed(182, 10), 150);
    EXPECT_LT(shot.GetGreen(182, 10), 80);
    EXPECT_EQ(shot.GetRed(20, 300), 255);
    EXPECT_EQ(shot.GetGreen(20, 300), 255);
}

TEST_F(LoginWindow, LoginButtonIsRedAndEnabledOnlyWithBothBoxesFilled)
{
    struct Case {
        const char* account;
        const char* password;
        bool ready;
    };
    const Case cases[] = {
        {"", "", false}, {"10001", "", false}, {"", "secret", false},
        {"10001", "secret", true}, {"1", "x", true}, {"", "x", false},
    };
    for (const Case& c : cases) {
        login_->SeterrorLabel("previous error");
        account()->SetValue(c.account);
        password()->SetValue(c.password);
        EXPECT_EQ(button()->IsEnabled(), c.ready) << c.account << "/" << c.password;
        EXPECT_EQ(button()->GetBackgroundColour(), c.ready ? kActiveRed : kIdleGrey) << c.account << "/"
                                                                                     << c.password;
        EXPECT_TRUE(errorText().empty()) << "each change empties the error line";
    }
}

TEST_F(LoginWindow, InputErrorsShowOnTheErrorLineAndLeaveTheFormUsable)
{
    struct Case {
        const char* account;
        const char* password;
        const char* error;
    };
    const Case cases[] = {
        {"12a4", "secret", "账号格式错误!"},
        {"", "secret", "账号为空!"},
        {"10001", "", "密码为空!"},
    };
    for (const Case& c : cases) {
        account()->SetValue(c.account);
        password()->SetValue(c.password);
        pressLogin();
        EXPECT_EQ(errorText(), wxString::FromUTF8(c.error)) << c.account << "/" << c.password;
        EXPECT_EQ(button()->GetLabel(), wxString::FromUTF8("登  录"));
        EXPECT_FALSE(byName<wxAnimationCtrl>("busySpinner")->IsShown());
        EXPECT_TRUE(login_->IsEnabled());
        EXPECT_TRUE(account()->IsEnabled());
    }
}

TEST_F(LoginWindow, EnterRunsTheLoginOnlyFromABoxWithText)
{
    account()->SetValue("");
    password()->SetValue("");
    pressEnter(account());
    pressEnter(password());
    EXPECT_TRUE(errorText().empty());

    account()->SetValue("12a4");
    pressEnter(account());
    EXPECT_EQ(errorText(), wxString::FromUTF8("密码为空!"));

    account()->SetValue("");
    password()->SetValue("secret");
    pressEnter(password());
    EXPECT_EQ(errorText(), wxString::FromUTF8("账号为空!"));
}

// Tab and Shift+Tab go round every control a user can act on, on either
// page, and the keyboard never lands where it cannot be seen or used.
TEST_F(LoginWindow, TabGoesRoundEveryControlOfThePage)
{
    ASSERT_TRUE(pumpUntil([&] { return focus() == account(); })) << "the account box has the keyboard at start";
    myClickLabel* const scanCodeTab = label(kScanCodeTabId);
    myClickLabel* const passwordTab = label(kPasswordTabId);
    myClickLabel* const registerLink = label(kRegisterLinkId);
    myClickLabel* const resetLink = label(kResetLinkId);

    // Empty boxes: the disabled login button is passed over.
    expectRound({password(), registerLink, resetLink, rememberBox(), scanCodeTab, passwordTab, account()}, true);

    type("10001");
    press(WXK_TAB);
    type("secret");
    ASSERT_TRUE(button()->IsEnabled());
    expectRound({button(), registerLink, resetLink, rememberBox(), scanCodeTab, passwordTab, account(), password()},
                true, "login-key-password");
    expectRound({account(), passwordTab, scanCodeTab, rememberBox(), resetLink, registerLink, button(), password()},
                false);

    // The scan-code page, opened from the keyboard: the keyboard stays on its
    // tab, and goes round the tabs, the picture and the register link.
    expectRound({account(), passwordTab, scanCodeTab}, false);
    press(WXK_SPACE);
    ASSERT_FALSE(account()->IsShown());
    ASSERT_TRUE(scanCodeImage()->IsShown());
    EXPECT_EQ(focus(), scanCodeTab);
    expectRound({passwordTab, scanCodeImage(), registerLink, scanCodeTab}, true, "login-key-scancode");
    expectRound({registerLink, scanCodeImage(), passwordTab, scanCodeTab}, false);
}

// A keyboard user acts on the tabs, the picture and the links with Enter or
// Space as a mouse user does with a click.
TEST_F(LoginWindow, EnterOrSpaceDoesWhatAClickDoes)
{
    ASSERT_TRUE(pumpUntil([&] { return focus() == account(); }));
    press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_EQ(focus(), label(kPasswordTabId));
    press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_EQ(focus(), label(kScanCodeTabId));
    press(WXK_RETURN);
    EXPECT_FALSE(account()->IsShown());
    EXPECT_TRUE(scanCodeImage()->IsShown());

    // Space on the picture makes a new code, as a click on it does.
    const std::string file = dataFolder() + "/tmp/scancode.jpg";
    const std::string first = zbarText(file);
    ASSERT_FALSE(first.empty());
    press(WXK_TAB);
    press(WXK_TAB);
    ASSERT_EQ(focus(), scanCodeImage());
    const uint64_t shown = GetTimeTickFrom1970();
    while (GetTimeTickFrom1970() == shown)
        wxMilliSleep(1);
    press(WXK_SPACE);
    const std::string second = zbarText(file);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.substr(0, second.rfind('-')), first.substr(0, first.rfind('-')));

    press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_EQ(focus(), label(kPasswordTabId));
    press(WXK_SPACE);
    EXPECT_TRUE(account()->IsShown());
    EXPECT_FALSE(scanCodeImage()->IsShown());
    EXPECT_EQ(focus(), label(kPasswordTabId));

    // Space on the check box ticks and unticks it.
    press(WXK_TAB, wxMOD_SHIFT);
    press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_EQ(focus(), rememberBox());
    press(WXK_SPACE);
    EXPECT_FALSE(rememberBox()->IsChecked());
    press(WXK_SPACE);
    EXPECT_TRUE(rememberBox()->IsChecked());

    // The links of an unknown platform open nothing: the error line says so,
    // whether the link was clicked or reached from the keyboard.
    close();
    open(withPlatform("0"));
    ASSERT_TRUE(pumpUntil([&] { return focus() == account(); }));
    press(WXK_TAB);
    press(WXK_TAB);
    ASSERT_EQ(focus(), label(kRegisterLinkId));
    press(WXK_RETURN);
    EXPECT_EQ(errorText(), wxString::FromUTF8("启动默认浏览器失败"));
    login_->SeterrorLabel("");
    press(WXK_TAB);
    ASSERT_EQ(focus(), label(kResetLinkId));
    press(WXK_SPACE);
    EXPECT_EQ(errorText(), wxString::FromUTF8("启动默认浏览器失败"));
}

// The mark of the red login button: black, two pixels wide and one pixel off
// the button, with a contrast of at least 3:1 with the button and with the
// white form around it; without the keyboard on the button there is none.
TEST_F(LoginWindow, TheLoginButtonsMarkStandsOutFromButtonAndForm)
{
    ASSERT_TRUE(pumpUntil([&] { return focus() == account(); }));
    type("10001");
    press(WXK_TAB);
    type("secret");
    expectUnmarked(button(), "login-button-unmarked.png");

    press(WXK_TAB);
    ASSERT_EQ(focus(), button());
    const wxRect area = button()->GetScreenRect();
    const int margin = 8;
    const wxImage shot = saveScreenshot(wxRect(area).Inflate(margin), "login-button-marked.png");
    ASSERT_TRUE(shot.IsOk());
    const wxRect in(wxPoint(margin, margin), area.GetSize());
    // Inside the button, clear of the label in its middle; outside the mark.
    const wxColour buttonRed = t::pixel(shot, in.x + in.width / 5, in.y + in.height / 2);
    EXPECT_TRUE(t::near(buttonRed, 218, 36, 48, 12)) << buttonRed.GetAsString().utf8_string();
    const wxColour form = t::pixel(shot, in.x - 6, in.y + in.height / 2);
    EXPECT_TRUE(t::near(form, 255, 255, 255, 4)) << form.GetAsString().utf8_string();
    for (const wxColour& mark : markPixels(area, "login-button-mark.png")) {
        EXPECT_GE(contrast(mark, buttonRed), 3.0) << mark.GetAsString().utf8_string();
        EXPECT_GE(contrast(mark, form), 3.0) << mark.GetAsString().utf8_string();
    }
    // One pixel of the form lies between the button and its mark.
    EXPECT_TRUE(t::near(t::pixel(shot, in.x - 1, in.y + in.height / 2), 255, 255, 255, 8));
}

// A mouse user sees no mark, and a click on a tab or link leaves the keyboard
// where it was; when the page switch hides the box that held the keyboard,
// the keyboard stays in the window, on the tab of the page shown.
TEST_F(LoginWindow, TheMouseLeavesTheKeyboardUsableAndUnmarked)
{
    ASSERT_TRUE(pumpUntil([&] { return focus() == account(); }));
    mouseClick(label(kPasswordTabId));
    EXPECT_EQ(focus(), account());
    expectUnmarked(label(kPasswordTabId), "login-mouse-tab.png");

    mouseClick(label(kScanCodeTabId));
    ASSERT_FALSE(account()->IsShown());
    EXPECT_EQ(focus(), label(kScanCodeTabId));
    expectUnmarked(label(kScanCodeTabId), "login-mouse-scancode.png");
    press(WXK_TAB);
    EXPECT_EQ(focus(), label(kPasswordTabId));

    // Back on the password page the keyboard goes round from where it is.
    mouseClick(label(kPasswordTabId));
    ASSERT_TRUE(account()->IsShown());
    press(WXK_TAB);
    EXPECT_EQ(focus(), account());
}

// A mouse press hides the mark, as on the painted buttons, on whichever page
// the click shows, and the next key press brings it back.
TEST_F(LoginWindow, AMousePressHidesTheMarkUntilTheNextKey)
{
    ASSERT_TRUE(pumpUntil([&] { return focus() == account(); }));
    press(WXK_TAB);
    press(WXK_TAB);
    myClickLabel* const registerLink = label(kRegisterLinkId);
    ASSERT_EQ(focus(), registerLink);
    expectMarked(registerLink, "login-press-marked.png");

    for (const int tab : {kScanCodeTabId, kPasswordTabId}) {
        const std::string shot = "login-press-" + std::to_string(tab);
        mouseClick(label(tab));
        EXPECT_EQ(focus(), registerLink) << "a click leaves the keyboard where it was";
        expectUnmarked(registerLink, shot + "-link.png");
        expectUnmarked(label(tab), shot + "-tab.png");
    }
    press(WXK_TAB);
    ASSERT_EQ(focus(), label(kResetLinkId));
    expectMarked(label(kResetLinkId), "login-press-key.png");
}

// After a refused input the keyboard is where the user types again, the text
// there selected so that typing replaces it.
TEST_F(LoginWindow, AnInputErrorGivesTheKeyboardToTheBoxToRetype)
{
    ASSERT_TRUE(pumpUntil([&] { return focus() == account(); }));
    struct Case {
        const char* account;
        const char* password;
        int enterIn; // the box where Enter is pressed
        const char* error;
        int retypeIn;
    };
    const Case cases[] = {
        {"", "secret", kPasswordBoxId, "账号为空!", kAccountBoxId},
        {"1.5", "secret", kPasswordBoxId, "账号格式错误!", kAccountBoxId},
        {"10001", "", kAccountBoxId, "密码为空!", kPasswordBoxId},
    };
    for (const Case& c : cases) {
        account()->SetValue("");
        password()->SetValue("");
        account()->SetFocus();
        pump();
        type(c.account);
        press(WXK_TAB);
        type(c.password);
        if (c.enterIn == kAccountBoxId)
            press(WXK_TAB, wxMOD_SHIFT);
        press(WXK_RETURN);
        EXPECT_EQ(errorText(), wxString::FromUTF8(c.error)) << c.error;
        auto* const box = byId<wxTextCtrl>(c.retypeIn);
        ASSERT_EQ(focus(), box) << c.error;
        long from = -1;
        long to = -1;
        box->GetSelection(&from, &to);
        EXPECT_EQ(from, 0) << c.error;
        EXPECT_EQ(to, box->GetLastPosition()) << c.error;
        type("7");
        EXPECT_EQ(box->GetValue(), "7") << c.error;
    }
}

TEST_F(LoginWindow, ResizingSnapsBackToTheFixedSize)
{
    login_->SetSize(wxSize(500, 520));
    EXPECT_TRUE(pumpUntil([&] { return login_->GetClientSize() == wxSize(364, 395); }))
        << login_->GetClientSize().x << "x" << login_->GetClientSize().y;
}

TEST_F(LoginWindow, ScanCodePageShowsAQrCodeOfTheLoginAddress)
{
    click(label(kScanCodeTabId));

    EXPECT_FALSE(account()->IsShown());
    EXPECT_FALSE(password()->IsShown());
    EXPECT_FALSE(button()->IsShown());
    EXPECT_FALSE(label(kResetLinkId)->IsShown());
    EXPECT_FALSE(byId<wxCheckBox>(kRememberBoxId)->IsShown());
    EXPECT_TRUE(label(kRegisterLinkId)->IsShown());
    EXPECT_EQ(label(kScanCodeTabId)->GetForegroundColour(), wxColour(222, 36, 49));
    EXPECT_EQ(label(kPasswordTabId)->GetForegroundColour(), wxColour(51, 51, 51));

    auto* image = scanCodeImage();
    EXPECT_TRUE(image->IsShown());
    EXPECT_EQ(image->GetSize(), wxSize(150, 150));
    EXPECT_TRUE(image->GetBitmap().IsOk());

    const std::string file = dataFolder() + "/tmp/scancode.jpg";
    char mac[13];
    GetMacAddress(mac);
    const std::string first = zbarText(file);
    const std::string prefix = "http://127.0.0.1:18080/login?code=" + std::string(mac) + "-";
    ASSERT_EQ(first.substr(0, prefix.size()), prefix);
    EXPECT_EQ(first.size(), prefix.size() + 13) << first;
    EXPECT_TRUE(allDigits(first.substr(prefix.size()))) << first;

    // What the screen shows is the code itself.
    t::TempFolder shots;
    const wxImage shot = saveScreenshot(wxRect(clientOrigin(), login_->GetClientSize()), "login-scancode.png");
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile(wxString::FromUTF8(shots / "page.png"), wxBITMAP_TYPE_PNG);
    EXPECT_EQ(zbarText(shots / "page.png"), first);

    // Opening the page again within five minutes keeps the code.
    click(label(kPasswordTabId));
    EXPECT_TRUE(account()->IsShown());
    EXPECT_FALSE(image->IsShown());
    click(label(kScanCodeTabId));
    EXPECT_EQ(zbarText(file), first);

    // A click on the picture always makes a new code.
    const uint64_t shown = GetTimeTickFrom1970();
    while (GetTimeTickFrom1970() == shown)
        wxMilliSleep(1);
    click(image);
    const std::string second = zbarText(file);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.substr(0, second.rfind('-')), first.substr(0, first.rfind('-')));

    // A new code whose picture cannot be written (a full disk: no temporary
    // file can be made for it) shows no picture rather than the last one,
    // whose code is no longer asked about, and starts no poll for a code
    // nobody can see.
    const int polls = zemto::business::detail::runningScanCodePolls();
    {
        const t::ReplaceCallsOverride noRoom({&noRoomForATemporaryFile, &::rename});
        click(image);
    }
    EXPECT_FALSE(image->IsShown());
    EXPECT_FALSE(t::exists(file));
    EXPECT_EQ(zemto::business::detail::runningScanCodePolls(), polls);

    // Back on the page with room again, within the old code's five minutes,
    // a new code is made and shown, not the picture of the earlier one.
    click(label(kPasswordTabId));
    click(label(kScanCodeTabId));
    EXPECT_TRUE(image->IsShown());
    const std::string third = zbarText(file);
    EXPECT_EQ(third.substr(0, prefix.size()), prefix);
    EXPECT_NE(third, second);

    // Space on the picture when the new one, written whole, cannot take the
    // old one's place: the picture goes, and the keyboard goes to the page's
    // tab rather than nowhere.
    image->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return focus() == image; }));
    {
        const t::ReplaceCallsOverride renameFails({&makeTempClosedOnExec, &renameFailing});
        press(WXK_SPACE);
    }
    EXPECT_FALSE(image->IsShown());
    EXPECT_EQ(focus(), label(kScanCodeTabId));
}

// A notice on the scan-code page (a session taken over, a failed sign-in)
// lies clear of the code's picture, quiet zone included, so that a phone can
// still read the code from the screen; the password page keeps it under the
// tabs.
TEST_F(LoginWindow, ANoticeOnTheScanCodePageLeavesTheCodeReadable)
{
    auto* line = byName<wxStaticText>("errorLine");
    const wxPoint underTheTabs = line->GetScreenPosition();
    click(label(kScanCodeTabId));
    auto* image = scanCodeImage();
    ASSERT_TRUE(image->IsShown());
    const std::string code = zbarText(dataFolder() + "/tmp/scancode.jpg");
    ASSERT_FALSE(code.empty());
    const wxPoint tabWithoutNotice = label(kScanCodeTabId)->GetScreenPosition();

    const struct {
        const char* name;
        std::string text;
    } notices[] = {
        {"taken-over", zemto::app::otherTerminalNotice()},
        {"first-sync", zemto::app::firstSyncFailureText()},
    };
    for (const auto& notice : notices) {
        SCOPED_TRACE(notice.name);
        login_->SeterrorLabel(wxString::FromUTF8(notice.text));
        pump();
        const wxRect picture = image->GetScreenRect();
        const wxRect shown = line->GetScreenRect();
            EXPECT_FALSE(shown.Intersects(picture));
        // Whole within the form and the window, and over no other control.
        EXPECT_TRUE(line->GetParent()->GetScreenRect().Contains(shown));
        EXPECT_TRUE(wxRect(clientOrigin(), login_->GetClientSize()).Contains(shown));
        EXPECT_FALSE(shown.Intersects(label(kRegisterLinkId)->GetScreenRect()));

        // The screen shows the notice in red and none of it on the picture.
        const wxRect client(clientOrigin(), login_->GetClientSize());
        const wxImage shot = saveScreenshot(client, std::string("login-scancode-notice-") + notice.name + ".png");
        ASSERT_TRUE(shot.IsOk());
        // Red pixels within `area` (screen coordinates).
        const auto red = [&](const wxRect& area) {
            const wxRect inShot(area.GetPosition() - client.GetPosition(), area.GetSize());
            int count = 0;
            for (int y = inShot.GetTop(); y <= inShot.GetBottom(); ++y)
                for (int x = inShot.GetLeft(); x <= inShot.GetRight(); ++x)
                    count += t::near(t::pixel(shot, x, y), 255, 0, 0, 90) ? 1 : 0;
            return count;
        };
        EXPECT_GT(red(shown), 0);
        EXPECT_EQ(red(picture), 0);
        t::TempFolder shots;
        shot.SaveFile(wxString::FromUTF8(shots / "page.png"), wxBITMAP_TYPE_PNG);
        EXPECT_EQ(zbarText(shots / "page.png"), code);
    }

    // The notice gone, the page is as it was before it came; the password
    // page shows a notice under the tabs.
    login_->SeterrorLabel("");
    pump();
    EXPECT_EQ(label(kScanCodeTabId)->GetScreenPosition(), tabWithoutNotice);
    click(label(kPasswordTabId));
    login_->SeterrorLabel(wxString::FromUTF8(zemto::app::otherTerminalNotice()));
    pump();
    EXPECT_EQ(line->GetScreenPosition(), underTheTabs);
}

// The head picture takes the place of the one before it whole, binary bytes
// and all; one that cannot be written leaves the old picture byte for byte,
// no temporary file beside it, and a warning in the log.
TEST_F(LoginWindow, HeadPictureIsReplacedWholeOrNotAtAll)
{
    t::TempFolder resources;
    const AppPathOverride appPath(resources.path());
    const std::string folder = resources / "tmp";
    const std::string picture = folder + "/hhh.jpg";
    // A JPEG's first and last bytes around a NUL, both line-break bytes and
    // 0x1A: text handling of any kind would change or cut them.
    const std::string bytes("\xFF\xD8\xFF\xE0\x00\x10\x0A\x0D\x1A\x00\xFF\xD9", 12);
    const std::string base64 = "/9j/4AAQCg0aAP/Z";

    t::writeText(picture, std::string(4096, 'o'));
    login_->GetUserHeadImage(base64, "");
    EXPECT_EQ(t::readText(picture), bytes) << "a shorter picture replaces a longer one";
    EXPECT_EQ(t::visibleNames(folder), std::vector<std::string>{"hhh.jpg"});

    struct Case {
        const char* fault;
        mivat::io::ReplaceCalls calls;
        const char* logLine;
    };
    const Case cases[] = {
        {"full disk", {&noRoomForATemporaryFile, &::rename}, "\nWARNING file open error! "},
        {"rename refused", {&makeTempClosedOnExec, &renameFailing}, "\nWARNING file write error! "},
    };
    for (const Case& c : cases) {
        std::string log;
        {
            const t::ReplaceCallsOverride failing(c.calls);
            ::testing::internal::CaptureStdout();
            login_->GetUserHeadImage("bmV3IHBpY3R1cmU=", "");
            log = ::testing::internal::GetCapturedStdout();
        }
        EXPECT_EQ(t::readText(picture), bytes) << c.fault;
        EXPECT_EQ(t::visibleNames(folder), std::vector<std::string>{"hhh.jpg"}) << c.fault;
        EXPECT_NE(log.find(c.logLine + picture), std::string::npos) << c.fault << ": " << log;
    }
}

TEST_F(LoginWindow, StartUpPreparesTheDataFolder)
{
    EXPECT_EQ(g_basePath, dataFolder());
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder() + "/tmp"));
    EXPECT_TRUE(t::exists(g_publicDatabasePath));
    for (const char* file : {"template/base.css", "template/style.css", "template/common.js",
                             "template/jquery-1.8.3.js", "image/applicationIcons/author.png",
                             "image/subInterFace/mailPreviewImage/envelope.png"})
        EXPECT_TRUE(t::exists(dataFolder() + "/" + file)) << file;
    // The page functions the application centre calls exist in the copied script.
    const std::string script = t::readText(dataFolder() + "/template/common.js");
    EXPECT_NE(script.find("global.jumpUrl = function"), std::string::npos);
    EXPECT_NE(script.find("global.errorMessage = function"), std::string::npos);

    // The temporary folder is emptied by a login attempt.
    t::writeText(dataFolder() + "/tmp/left-over", "x");
    pressLogin();
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder() + "/tmp"));
    EXPECT_FALSE(t::exists(dataFolder() + "/tmp/left-over"));
}

TEST_F(LoginWindow, PlatformDecidesBannerHintAndLinks)
{
    close();
    open(withPlatform("2"));
    EXPECT_EQ(account()->GetHint(), wxString::FromUTF8("Wexla账号/手机号"));
    EXPECT_TRUE(byName<wxStaticBitmap>("banner")->GetBitmap().IsOk());

    close();
    open(withPlatform("0"));
    EXPECT_TRUE(account()->GetHint().empty());
    EXPECT_FALSE(byName<wxStaticBitmap>("banner")->GetBitmap().IsOk());
    // An unknown platform has no account pages: the links open nothing.
    click(label(kRegisterLinkId));
    EXPECT_EQ(errorText(), wxString::FromUTF8("启动默认浏览器失败"));
    login_->SeterrorLabel("");
    click(label(kResetLinkId));
    EXPECT_EQ(errorText(), wxString::FromUTF8("启动默认浏览器失败"));
}

TEST_F(LoginWindow, MissingConfigurationKeyStopsTheConstruction)
{
    close();
    useConfig(demoConfigWith("server.port.cloud", ""));
    const size_t windows = wxTopLevelWindows.size();
    try {
        new Login(nullptr, wxID_ANY, "x", wxDefaultPosition, wxSize(364, 400), loginFrameStyle());
        ADD_FAILURE() << "the window was built without its configuration";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
    pump();
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
}

TEST(AppThreadEvents, WorkerEventsArriveOnTheGuiThreadInOrder)
{
    struct Received {
        int id;
        int number;
        std::string text;
        bool onGuiThread;
    };
    std::vector<Received> received;
    auto* target = new wxFrame(nullptr, wxID_ANY, "target");
    target->Bind(wxEVT_THREAD, [&](wxThreadEvent& event) {
        received.push_back({event.GetId(), event.GetInt(), event.GetString().utf8_string(), wxIsMainThread()});
    });

    std::thread worker([target] {
        SentThreadEvent(nullptr, 3, 1, "dropped");
        SentThreadEvent(target, 0, -1, "服务器消息");
        otherClientLogin(target);
        scanCodeLogin(target, 0, "");
        myThread sender(target, wxTHREAD_DETACHED, kThreadWorkLogin);
        sender.SentThreadEvent(0, -1, wxString::FromUTF8("账号或密码错误"));
    });
    worker.join();

    ASSERT_TRUE(pumpUntil([&] { return received.size() == 4; }));
    pump();
    ASSERT_EQ(received.size(), 4u);
    const Received expected[] = {
        {0, -1, "服务器消息", true},
        {1, 0, "", true},
        {3, 0, "", true},
        {0, -1, "账号或密码错误", true},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(received[i].id, expected[i].id) << i;
        EXPECT_EQ(received[i].number, expected[i].number) << i;
        EXPECT_EQ(received[i].text, expected[i].text) << i;
        EXPECT_TRUE(received[i].onGuiThread) << i;
    }
    target->Destroy();
    pumpUntil([] { return wxTopLevelWindows.empty(); });
}

TEST(AppThreadEvents, SetCodingNeedsBothTexts)
{
    myThread sender(nullptr, wxTHREAD_DETACHED, kThreadWorkLogin);
    EXPECT_FALSE(sender.SetCoding("", "utf-8"));
    EXPECT_FALSE(sender.SetCoding("gbk", ""));
    EXPECT_TRUE(sender.SetCoding("gbk", "utf-8"));
}

} // namespace

namespace {

TEST(AppApplication, EndOfSessionOnlyWritesHelloLogin)
{
    // A second application object must not stay the toolkit's instance.
    wxAppConsole* const running = wxApp::GetInstance();
    {
        MainWindowApp app;
        wxApp::SetInstance(running);
        wxCloseEvent event(wxEVT_END_SESSION);
        ::testing::internal::CaptureStdout();
        const bool handled = app.ProcessEvent(event);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nhello login");
        EXPECT_TRUE(handled);
    }
    wxApp::SetInstance(running);
    EXPECT_EQ(wxApp::GetInstance(), running);
}

} // namespace
