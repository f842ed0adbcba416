// The client as a user meets it, on a virtual display with a window manager
// (openbox) and without one (ZEMTO_TEST_WM says which): the login window of
// the start-up, centred with a fixed client area; a password login by the
// Enter key against the platform double; the About box, its message box and
// the personal popup closed by Escape, and the About box dragged by its
// content and by its title; and the application page, which must come back
// clean wherever a menu, a dialog or a message box closed over it.
// Everything is read back from the X server: geometry through the toolkit's
// window positions, pictures through screenshots saved under
// <build>/screenshots.
#include "AboutDialog.h"
#include "Login.h"
#include "MainWindowApp.h"
#include "MainWindowFrame.h"
#include "MainWindowRules.h"
#include "PersonalInfoDialog.h"

#include "../support/AppTestSupport.h"
#include "../support/GuiSupport.h"

#include "PlatformDouble.h"

#include "CloudServer.h"
#include "heartbeat/HeartbeatThread.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

// GTK's own message box and menu, which wx gives no handle to, are closed
// through GTK.
#include <gtk/gtk.h>

namespace {

namespace t = zemto::test;

const wxSize kLoginClientSize(364, 395);

wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

std::string windowManager()
{
    const char* wm = std::getenv("ZEMTO_TEST_WM");
    return wm && *wm ? wm : "none";
}

// The screenshot name for this run: "<stem>-<window manager>.png".
std::string shotName(const std::string& stem)
{
    return stem + "-" + windowManager() + ".png";
}

// `text` with the value of the line "key=..." replaced.
std::string withValue(std::string text, const std::string& key, const std::string& value)
{
    const size_t start = text.find("\n" + key + "=") + 1;
    const size_t end = text.find('\n', start);
    return text.replace(start, end - start, key + "=" + value);
}

// The client area of a top-level window on the screen, as the X server has it.
wxRect clientOnScreen(wxWindow* window)
{
    return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
}

// Pixels of `area` (in `shot`) that sit in a 3 x 3 block of the main window's
// red: what shows through where the web view did not paint. Text and lines
// of the page never make such a block.
int redBlockPixels(const wxImage& shot, const wxRect& area)
{
    const wxRect inside = area.Intersect(wxRect(1, 1, shot.GetWidth() - 2, shot.GetHeight() - 2));
    int count = 0;
    for (int y = inside.y; y < inside.GetBottom(); ++y)
        for (int x = inside.x; x < inside.GetRight(); ++x) {
            bool block = true;
            for (int dy = -1; dy <= 1 && block; ++dy)
                for (int dx = -1; dx <= 1 && block; ++dx)
                    block = t::near(t::pixel(shot, x + dx, y + dy), 220, 48, 60);
            count += block;
        }
    return count;
}

// The GTK window of the open message box, if one is shown.
GtkDialog* messageBox()
{
    GtkDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* each = windows; each; each = each->next)
        if (GTK_IS_MESSAGE_DIALOG(each->data) && gtk_widget_get_visible(GTK_WIDGET(each->data)))
            found = GTK_DIALOG(each->data);
    g_list_free(windows);
    return found;
}

class Desktop : public ::testing::Test {
protected:
    static std::string configPath() { return mivat::io::dirName(mivat::io::thisExePath()) + "/zemto.client.conf"; }

    static void SetUpTestSuite()
    {
        home_ = new t::TempFolder;
        ::setenv("XDG_DATA_HOME", home_->path().c_str(), 1);
        ::setenv("no_proxy", "*", 1);
        ::setenv("NO_PROXY", "*", 1);
        platform_ = new platform_double::PlatformDouble({});
        ASSERT_TRUE(platform_->start());
        // The configuration beside this program is the one the client loads:
        // the demo one, aimed at the double.
        std::string config = t::readText(std::string(ZEMTO_SOURCE_DIR) + "/resources/zemto.client.conf");
        config = withValue(config, "server.port.authentication", std::to_string(platform_->authPort()));
        config = withValue(config, "server.port.cloud", std::to_string(platform_->cloudPort()));
        config = withValue(config, "server.port.im", std::to_string(platform_->imPort()));
        t::writeText(configPath(), config);
    }

    static void TearDownTestSuite()
    {
        zemto::business::shutdownHeartbeat();
        loginFrame = nullptr;
        mainFrame = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        t::pumpUntil([] { return wxTopLevelWindows.empty(); });
        std::filesystem::remove(configPath());
        platform_->stop();
        delete platform_;
        platform_ = nullptr;
        delete home_;
        home_ = nullptr;
    }

    // The login window as the start-up leaves it, once the window manager
    // (if any) has placed and framed it.
    static Login* startedLogin()
    {
        static bool started = false;
        if (!started) {
            started = true;
            EXPECT_TRUE(wxTheApp->OnInit());
        }
        Login* login = loginFrame.load();
        if (!login)
            return nullptr;
        t::pumpUntil([login] { return login->IsShownOnScreen(); });
        settle(login);
        return login;
    }

    // Lets the display and the window manager catch up until the window's
    // place and size stay put.
    static void settle(wxWindow* window)
    {
        wxRect last;
        for (int round = 0; round < 20; ++round) {
            t::pump();
            const wxRect now = clientOnScreen(window);
            if (round > 2 && now == last)
                return;
            last = now;
        }
    }

    static wxTextCtrl* box(int id) { return t::byId<wxTextCtrl>(loginFrame.load(), id); }

    static std::string errorLine()
    {
        auto* line = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("errorLine", loginFrame.load()));
        return line ? line->GetLabel().utf8_string() : std::string("(no error line)");
    }

    // Presses Enter in `target` as a user does: the X server delivers the key
    // to the box that has the keyboard focus.
    static void pressEnterIn(wxTextCtrl* target)
    {
        wxUIActionSimulator user;
        // Without a window manager the focus follows the pointer.
        user.MouseMove(target->GetScreenRect().GetPosition() + wxPoint(10, 10));
        target->SetFocus();
        t::pumpUntil([target] { return wxWindow::FindFocus() == target; }, std::chrono::seconds(15));
        user.Char(WXK_RETURN);
    }

    static MainWindowFrame* shownMainWindow()
    {
        MainWindowFrame* frame = mainFrame.load();
        return frame && frame->IsShownOnScreen() ? frame : nullptr;
    }

    // The page area of the application centre, in screen coordinates.
    static wxRect pageOnScreen(MainWindowFrame* frame)
    {
        return frame->cloudServer()->GetScreenRect();
    }

    // The application page as the screen shows it, once the view has painted.
    static wxImage pageShot(MainWindowFrame* frame, const std::string& stem)
    {
        return t::saveScreenshot(pageOnScreen(frame), shotName(stem));
    }

    // Pixels of the page that differ from `before`, after the display has had
    // a moment to repaint what was uncovered.
    static int changedPixels(MainWindowFrame* frame, const wxImage& before, const std::string& stem)
    {
        int changed = -1;
        for (int attempt = 0; attempt < 10 && changed != 0; ++attempt) {
            if (attempt > 0)
                wxMilliSleep(200);
            const wxImage after = pageShot(frame, stem);
            if (!after.IsOk() || after.GetSize() != before.GetSize())
                continue;
            changed = 0;
            for (int y = 0; y < after.GetHeight(); ++y)
                for (int x = 0; x < after.GetWidth(); ++x)
                    changed += !t::near(t::pixel(after, x, y), before.GetRed(x, y), before.GetGreen(x, y),
                                        before.GetBlue(x, y), 2);
        }
        return changed;
    }

    static t::TempFolder* home_;
    static platform_double::PlatformDouble* platform_;
};

t::TempFolder* Desktop::home_ = nullptr;
platform_double::PlatformDouble* Desktop::platform_ = nullptr;

TEST_F(Desktop, LoginWindowIsCentredWithAFixedClientArea)
{
    Login* login = startedLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->GetClientSize(), kLoginClientSize);
    const wxRect client = clientOnScreen(login);
    const wxSize screen(wxSystemSettings::GetMetric(wxSYS_SCREEN_X), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
    // Side borders are as wide on both sides; a title bar only shifts the
    // client area down by a part of its height.
    EXPECT_LE(std::abs(client.x + client.width / 2 - screen.x / 2), 2) << client.x;
    EXPECT_LE(std::abs(client.y + client.height / 2 - screen.y / 2), 40) << client.y;
    const wxImage shot = t::saveScreenshot(client, shotName("desktop-login"));
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetSize(), kLoginClientSize) << "the whole client area is on the screen";

    // Neither a resize request nor a maximise request changes the size.
    login->SetSize(wxSize(700, 600));
    settle(login);
    EXPECT_EQ(login->GetClientSize(), kLoginClientSize);
    login->Maximize(true);
    settle(login);
    EXPECT_FALSE(login->IsMaximized());
    EXPECT_EQ(login->GetClientSize(), kLoginClientSize);
    EXPECT_EQ(login->GetMinSize(), login->GetMaxSize()) << "the window manager is told the size is fixed";
    EXPECT_LE(std::abs(clientOnScreen(login).x + kLoginClientSize.x / 2 - screen.x / 2), 2);
}

TEST_F(Desktop, EnterInThePasswordBoxSignsIn)
{
    Login* login = startedLogin();
    ASSERT_TRUE(login);
    wxTextCtrl* account = box(kAccountBoxId);
    wxTextCtrl* password = box(kPasswordBoxId);
    ASSERT_TRUE(account && password);

    // With the account empty, Enter in the password box names what is missing.
    account->ChangeValue("");
    password->SetValue("demo-Passw0rd");
    pressEnterIn(password);
    EXPECT_TRUE(t::pumpUntil([] { return errorLine() == "账号为空!"; }, std::chrono::seconds(5))) << errorLine();

    account->SetValue(utf8(platform_->withState([](platform_double::PlatformState& s) { return s.user.account; })));
    password->SetValue("demo-Passw0rd");
    pressEnterIn(password);
    ASSERT_TRUE(t::pumpUntil([] { return shownMainWindow() != nullptr; })) << errorLine();
    EXPECT_FALSE(login->IsShown());
}

TEST_F(Desktop, ApplicationPageStaysCleanAfterMenusAndDialogs)
{
    MainWindowFrame* frame = shownMainWindow();
    ASSERT_TRUE(frame) << "needs the login of the case before";
    wxWebView* view = frame->cloudServer()->webView();
    ASSERT_TRUE(t::pumpUntil([view] { return view->GetCurrentURL().Contains("application.html") && !view->IsBusy(); }));
    frame->Raise();
    settle(frame);
    // Once painted, nothing of the window's red shows through the page.
    wxImage page;
    for (int attempt = 0; attempt < 10; ++attempt) {
        page = pageShot(frame, "desktop-page");
        if (page.IsOk() && redBlockPixels(page, wxRect(page.GetSize())) == 0)
            break;
        wxMilliSleep(200);
    }
    ASSERT_TRUE(page.IsOk());
    EXPECT_EQ(redBlockPixels(page, wxRect(page.GetSize())), 0) << "the page is painted over the window's red";

    // The About box, its version check's message box, and back.
    bool checked = false;
    bool boxSeen = false;
    bool boxOutlivedEscape = false;
    bool aboutOutlivedBox = false;
    std::string caption;
    std::string button;
    wxPoint dragged[2];
    bool framedWhereItSays = false;
    bool escapeClosedAbout = false;
    bool reached = false;
    // The box opens once the menu would be gone; what follows runs in its
    // modal loop.
    wxCommandEvent about(wxEVT_MENU, kMenuAboutId);
    frame->GetEventHandler()->ProcessEvent(about);
    frame->CallAfter([&] {
        reached = true;
        AboutDialog* about = t::topLevel<AboutDialog>();
        if (!about)
            return;
        settle(about);
        wxUIActionSimulator user;
        // Without a window manager the keyboard follows the pointer; the
        // message box opens centred over the About box.
        const wxPoint middle = about->GetScreenRect().GetPosition() + about->GetSize() / 2;
        const wxImage before = t::saveScreenshot(about->GetScreenRect(), shotName("desktop-about"));
        // Should Escape not close the box, this does, so that the check's
        // modal call returns.
        wxTimer rescue;
        rescue.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (GtkDialog* box = messageBox()) {
                boxOutlivedEscape = true;
                gtk_dialog_response(box, GTK_RESPONSE_OK);
            }
        });
        about->CallAfter([&] {
            if (GtkDialog* box = messageBox()) {
                boxSeen = true;
                const char* const title = gtk_window_get_title(GTK_WINDOW(box));
                caption = title ? title : "";
                GtkWidget* ok = gtk_dialog_get_widget_for_response(box, GTK_RESPONSE_OK);
                const char* const label = ok ? gtk_button_get_label(GTK_BUTTON(ok)) : nullptr;
                button = label ? label : "";
                t::saveScreenshot(about->GetScreenRect(), shotName("desktop-about-version-box"));
                user.MouseMove(middle);
                user.Char(WXK_ESCAPE);
                rescue.StartOnce(5000);
            }
        });
        wxCommandEvent check(wxEVT_BUTTON, kAboutCheckUpdateId);
        about->GetEventHandler()->ProcessEvent(check);
        rescue.Stop();
        aboutOutlivedBox = about->IsModal();
        settle(about);
        // The About box is still what the user sees, above the main window.
        // Under a window manager the part the message box covered can be
        // repainted a moment later: the picture is taken again, for up to
        // 2 s, until it matches.
        for (int attempt = 0; attempt < 10 && !checked; ++attempt) {
            if (attempt > 0) {
                t::pump();
                wxMilliSleep(200);
            }
            const wxImage after = t::saveScreenshot(about->GetScreenRect(), shotName("desktop-about-after-check"));
            checked = before.IsOk() && t::samePicture(before, after);
        }

        // Dragged by its content area, then by its title text: each time
        // the box moves exactly as far as the pointer does.
        wxWindow* content = about->contentWindow();
        wxWindow* title = nullptr;
        for (wxWindow* child : content->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == utf8("关于"))
                title = label;
        const wxPoint area(15, 150); // left of the middle panel, on no control
        for (wxWindow* child : content->GetChildren())
            EXPECT_FALSE(child->GetRect().Contains(area));
        auto dragBy = [&](const wxPoint& from, const wxPoint& by) {
            const wxPoint start = about->GetPosition();
            user.MouseMove(from);
            t::pump();
            user.MouseDown();
            t::pump();
            for (int step = 1; step <= 4; ++step) {
                user.MouseMove(from + wxPoint(by.x * step / 4, by.y * step / 4));
                t::pump();
            }
            user.MouseUp();
            t::pumpUntil([&] { return about->GetPosition() == start + by; }, std::chrono::seconds(15));
            settle(about);
            return about->GetPosition() - start;
        };
        dragged[0] = dragBy(content->ClientToScreen(area), wxPoint(-20, -10));
        if (title)
            dragged[1] = dragBy(title->GetScreenRect().GetPosition() + title->GetSize() / 2, wxPoint(60, 30));
        // The frame's lines are on the screen where the box says it is.
        const wxImage moved = t::saveScreenshot(about->GetScreenRect(), shotName("desktop-about-dragged"));
        framedWhereItSays = moved.IsOk() && t::near(t::pixel(moved, 0, 0), 225, 225, 225) &&
                            t::near(t::pixel(moved, 2, 2), 202, 202, 202) &&
                            t::near(t::pixel(moved, 4, 40), 250, 251, 252);

        // Escape is the close button.
        user.MouseMove(about->GetScreenRect().GetPosition() + about->GetSize() / 2);
        user.Char(WXK_ESCAPE);
        escapeClosedAbout = t::pumpUntil([about] { return !about->IsModal(); }, std::chrono::seconds(5));
        if (!escapeClosedAbout) {
            wxCommandEvent close(wxEVT_BUTTON, kAboutCloseId);
            about->GetEventHandler()->ProcessEvent(close);
        }
    });
    ASSERT_TRUE(t::pumpUntil([&] { return reached; }, std::chrono::seconds(10)));
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(caption, "Zemto云");
    EXPECT_EQ(button, "确定") << "the interface is Chinese throughout";
    EXPECT_FALSE(boxOutlivedEscape) << "Escape closes the message box";
    EXPECT_TRUE(aboutOutlivedBox) << "and only the message box";
    EXPECT_TRUE(checked) << "the About box stays above the main window after its message box closed";
    EXPECT_EQ(dragged[0], wxPoint(-20, -10)) << "dragged by its content area";
    EXPECT_EQ(dragged[1], wxPoint(60, 30)) << "dragged by its title, after the drag before";
    EXPECT_TRUE(framedWhereItSays);
    EXPECT_TRUE(escapeClosedAbout) << "Escape closes the About box";
    EXPECT_EQ(changedPixels(frame, page, "desktop-page-after-about"), 0) << "the page is whole again";

    // The settings menu pops up over the page and closes again.
    bool popped = false;
    frame->CallAfter([&] {
        t::pump();
        t::saveScreenshot(frame->GetScreenRect(), shotName("desktop-menu"));
        popped = true;
        gtk_menu_popdown(GTK_MENU(frame->mainMenu()->m_menu));
    });
    wxCommandEvent settings(wxEVT_BUTTON, kSettingsButtonId);
    frame->GetEventHandler()->ProcessEvent(settings);
    EXPECT_TRUE(popped);
    EXPECT_EQ(changedPixels(frame, page, "desktop-page-after-menu"), 0);

    // The personal popup over the page, dismissed.
    wxWindow* head = wxWindow::FindWindowById(kHeadImageId, frame);
    ASSERT_TRUE(head);
    t::sendMouse(head, wxEVT_LEFT_DOWN);
    PersonalInfoDialog* popup = frame->personalInfo();
    t::pumpUntil([popup] { return popup->IsShownOnScreen(); }, std::chrono::seconds(5));
    // Escape, typed as a user does, puts it away.
    wxUIActionSimulator user;
    user.MouseMove(popup->GetScreenRect().GetPosition() + popup->GetSize() / 2);
    user.Char(WXK_ESCAPE);
    EXPECT_TRUE(t::pumpUntil([popup] { return !popup->IsShown(); }, std::chrono::seconds(5)));
    if (popup->IsShown())
        popup->Dismiss();
    EXPECT_EQ(changedPixels(frame, page, "desktop-page-after-popup"), 0);
}

} // namespace

namespace {

TEST_F(Desktop, ServiceButtonLooksTheSameAfterAClick)
{
    MainWindowFrame* frame = shownMainWindow();
    ASSERT_TRUE(frame) << "needs the login of the case before";
    wxWindow* service = wxWindow::FindWindowById(kAppCentreButtonId, frame);
    ASSERT_TRUE(service);
    frame->Raise();
    settle(frame);
    wxUIActionSimulator user;
    const wxRect button = service->GetScreenRect();
    user.MouseMove(frame->GetScreenRect().GetBottomRight() - wxPoint(40, 40));
    t::pump();
    const wxImage before = t::saveScreenshot(button, shotName("desktop-service-before"));
    user.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
    t::pump();
    user.MouseClick();
    t::pump();
    // The page is built again by the click; the pointer then leaves.
    user.MouseMove(frame->GetScreenRect().GetBottomRight() - wxPoint(40, 40));
    settle(frame);
    wxImage after;
    for (int attempt = 0; attempt < 10; ++attempt) {
        after = t::saveScreenshot(button, shotName("desktop-service-after"));
        if (t::samePicture(before, after))
            break;
        wxMilliSleep(200);
    }
    EXPECT_TRUE(t::samePicture(before, after)) << "no line or pointed-at look stays on the button";
}

} // namespace
