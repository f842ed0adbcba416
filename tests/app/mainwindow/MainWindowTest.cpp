// The main window on a virtual display, with its tray icon, personal popup
// and About box, the keyboard's way through it, and the road between it and
// the login window, also when the session is taken over while a dialog or
// menu of the main window is open. A tray host runs beside this program
// except in the cases named "NoTray". Screenshots are saved under
// <build>/screenshots for review.
#include "AboutDialog.h"
#include "ButtonGeometry.h"
#include "HeadBitmap.h"
#include "Login.h"
#include "MainWindowApp.h"
#include "MainWindowFrame.h"
#include "ModalCalls.h"
#include "PersonalInfoDialog.h"
#include "SystemSetDialog.h"
#include "ThreadEvents.h"
#include "WindowPlacement.h"
#include "myTaskBarIcon.h"

#include "ActiveWindow.h"

#include "../support/AppTestSupport.h"
#include "../support/ClientStart.h"
#include "../support/ExpectNotice.h"
#include "../support/GuiSupport.h"

#include "CloudServer.h"
#include "PageCommands.h"
#include "UserGlobals.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/generic/statbmpg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/taskbar.h>
#include <wx/uiaction.h>
#include <wx/timer.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The takeover cases see and answer the toolkit's own dialogs (the web
// view's print dialog, the file dialog's question whether to replace a
// file), which wx gives no handle to, through GTK.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

namespace {

namespace t = zemto::test;

const wxColour kBase(220, 48, 60);
const wxColour kHighlight(249, 187, 18);
const wxColour kIdleText(249, 187, 191);
const wxColour kActiveText(255, 255, 255);
const char* const kMakerName = "示例科技有限公司";
const char* const kHotline = "400-800-0000";

wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

wxImage resourceImage(const std::string& file)
{
    return wxImage(g_currentappPath + utf8(file), wxBITMAP_TYPE_ANY);
}

// A PNG picture of one colour.
std::string pngOf(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Column names of a table of the database at `path`.
std::vector<std::string> columnsOf(const std::string& path, const std::string& table)
{
    zemto::DB::CDataBase db(path.c_str());
    zemto::DB::RowList rows;
    std::vector<std::string> names;
    if (db.execSql("SELECT name FROM pragma_table_info(?)", rows, {table}) == 0)
        for (const auto& row : rows)
            names.push_back(row->at("name"));
    return names;
}

void setHeadImage(const std::string& userId, const std::string& address)
{
    zemto::DB::CDataBase db(g_publicDatabasePath.c_str());
    ASSERT_EQ(db.execSql("INSERT OR REPLACE INTO t_head_image(id, head_image) VALUES(?, ?)",
                         {zemto::DB::SqlValue(userId), zemto::DB::SqlValue(address)}),
              0);
}

// A loopback web server with the pictures the head-image cases download.
class PictureServer {
public:
    PictureServer()
    {
        server_.Get("/heads/face.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(pngOf(64, 64, wxColour(20, 60, 200)), "image/png");
        });
        server_.Get("/heads/words.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("not a picture", "image/png");
        });
        // Counted before the answer is written, so a client that has its
        // answer always finds its request counted.
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~PictureServer()
    {
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The quit cases end their process without tearing the suite down.
        std::atexit(removeHome);
        // Downloads go to the loopback server only, whatever the environment says.
        ::setenv("no_proxy", "*", 1);
        ::setenv("NO_PROXY", "*", 1);

        // The configuration beside this program is the one the login window
        // loads; it carries the maker's texts of the About box.
        std::string config = t::shippedConfig();
        config += std::string("about.maker.name=") + kMakerName + "\nabout.service.hotline=" + kHotline + "\n";
        t::startSignedInClient(config, home_, login_);
        if (::testing::Test::HasFatalFailure())
            return;
        server_ = new PictureServer;
    }

    static void removeHome()
    {
        delete home_;
        home_ = nullptr;
    }

    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        loginFrame = nullptr;
        login_->Destroy();
        login_ = nullptr;
        t::pumpUntil([] { return wxTopLevelWindows.empty(); });
        delete home_;
        home_ = nullptr;
    }

    void TearDown() override
    {
        mainFrame = nullptr;
        login_->Hide();
        for (wxWindow* window : wxTopLevelWindows)
            if (window != login_)
                window->Destroy();
        EXPECT_TRUE(t::pumpUntil([] { return wxTopLevelWindows.size() == 1; }));
    }

    // A main window as the login window makes one.
    static MainWindowFrame* openMainWindow()
    {
        auto* frame = new MainWindowFrame(nullptr, wxID_ANY, utf8("Zemto云"), wxDefaultPosition, wxDefaultSize,
                                          wxDEFAULT_FRAME_STYLE | wxFRAME_SHAPED);
        SetPositon(frame);
        frame->Show();
        t::pumpUntil([frame] { return frame->GetSize() == wxSize(1160, 720) && frame->IsShownOnScreen(); });
        t::pump();
        return frame;
    }

    // Shows the login window and lets the display catch up: a window hidden
    // before its pending map arrives would count as shown again.
    static void showLogin()
    {
        login_->Show();
        settle(login_);
    }

    static void settle(wxWindow* window)
    {
        t::pumpUntil([window] { return window->IsShownOnScreen(); });
        t::pump();
    }

    static wxButton* button(wxWindow* frame, int id) { return t::byId<wxButton>(frame, id); }

    static std::string errorLine()
    {
        auto* line = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("errorLine", login_));
        return line ? line->GetLabel().utf8_string() : std::string("(no error line)");
    }

    static t::TempFolder* home_;
    static Login* login_;
    static PictureServer* server_;
};

t::TempFolder* MainWindow::home_ = nullptr;
Login* MainWindow::login_ = nullptr;
PictureServer* MainWindow::server_ = nullptr;

TEST_F(MainWindow, FrameTopBarAndApplicationCentre)
{
    setHeadImage(g_zemtoId, server_->url("/heads/face.png"));
    MainWindowFrame* frame = openMainWindow();
    setHeadImage(g_zemtoId, "");
    EXPECT_EQ(frame->GetSize(), wxSize(1160, 720));
    EXPECT_EQ(frame->GetTitle(), utf8("Zemto云"));
    EXPECT_EQ(frame->GetBackgroundColour(), kBase);
    // With a tray the window stays out of the task bar; the tray brings it back.
    EXPECT_TRUE(frame->HasFlag(wxFRAME_NO_TASKBAR));

    auto* head = t::byId<wxGenericStaticBitmap>(frame, kHeadImageId);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->GetSize(), wxSize(36, 36));
    EXPECT_EQ(head->GetPosition(), wxPoint(15, 5));
    EXPECT_EQ(frame->headBitmap().GetSize(), wxSize(36, 36));
    EXPECT_TRUE(frame->headBitmap().GetMask()) << "the user's picture, cut round";

    wxButton* address = button(frame, kAddressBookButtonId);
    wxButton* service = button(frame, kAppCentreButtonId);
    wxButton* settings = button(frame, kSettingsButtonId);
    ASSERT_TRUE(address && service && settings);
    EXPECT_FALSE(address->IsShown());
    EXPECT_EQ(address->GetLabel(), utf8("通讯录"));
    EXPECT_EQ(address->GetForegroundColour(), kIdleText);
    EXPECT_FALSE(frame->lightBar(kAddressBookButtonId)->IsShown());
    EXPECT_EQ(frame->lightBar(kAddressBookButtonId)->GetBackgroundColour(), kBase);

    // The application centre is the current page: its button is lit.
    EXPECT_TRUE(service->IsShown());
    EXPECT_EQ(service->GetLabel(), utf8("服务"));
    EXPECT_EQ(service->GetForegroundColour(), kActiveText);
    EXPECT_EQ(service->GetBackgroundColour(), kBase);
    EXPECT_TRUE(t::samePicture(service->GetBitmap().ConvertToImage(),
                               resourceImage("image/mainInterFace/ButtonImage/server_light.png")));
    // The top bar is as high as the head image with its border; the service
    // button fills it, its light bar along the bottom.
    wxPanel* light = frame->lightBar(kAppCentreButtonId);
    EXPECT_EQ(light->GetBackgroundColour(), kHighlight);
    EXPECT_EQ(service->GetRect(), wxRect(112, 0, 66, 42));
    EXPECT_EQ(light->GetRect(), wxRect(112, 42, 66, 4));

    EXPECT_TRUE(settings->GetLabel().empty());
    EXPECT_EQ(settings->GetBackgroundColour(), kBase);
    EXPECT_EQ(settings->GetRect(), wxRect(frame->GetClientSize().x - 15 - 3 - 14, 16, 14, 14));

    // Below the bar: the application centre, filling the rest of the window.
    ASSERT_TRUE(frame->cloudServer());
    EXPECT_TRUE(frame->cloudServer()->IsShownOnScreen());
    const wxSize client = frame->GetClientSize();
    EXPECT_EQ(frame->cloudServer()->GetParent()->GetRect(), wxRect(0, 46, client.x, client.y - 46));
    auto* splitter = dynamic_cast<wxSplitterWindow*>(wxWindow::FindWindowByName("splitter", frame));
    ASSERT_TRUE(splitter);
    EXPECT_FALSE(splitter->IsShown());

    // The tray icon belongs to this window and answers.
    ASSERT_TRUE(frame->taskBarIcon());
    EXPECT_TRUE(frame->taskBarIcon()->IsIconInstalled());
    EXPECT_TRUE(frame->taskBarIcon()->isActive());
    EXPECT_EQ(frame->taskBarIcon()->owner(), static_cast<TrayOwner*>(frame));

    // The mail-account table exists in the user's private database.
    EXPECT_EQ(columnsOf(g_privateDatabasePath, "account").size(), 19u);

    // The page of the application centre is in the view before the picture.
    wxWebView* view = frame->cloudServer()->webView();
    t::pumpUntil([view] { return view->GetCurrentURL().Contains("application.html") && !view->IsBusy(); });
    // The view paints the page a little later, in its own process; the
    // picture is for review, so a page still unpainted is no failure.
    // The window's inside: a window manager adds its own title bar around it,
    // and a compositing manager paints the screen that is taken.
    wxImage shot;
    for (int attempt = 0; attempt < 15; ++attempt) {
        frame->Raise();
        shot = t::saveScreenshot(wxRect(frame->ClientToScreen(wxPoint(0, 0)), client), "main-window.png");
        if (!shot.IsOk() || !t::near(t::pixel(shot, 600, 400), 220, 48, 60))
            break;
    }
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(t::near(t::pixel(shot, 600, 20), 220, 48, 60)) << "the top bar is red";
    EXPECT_TRUE(t::near(t::pixel(shot, 140, 44), 249, 187, 18)) << "the service button's bar is lit";
    EXPECT_TRUE(t::near(t::pixel(shot, 33, 23), 20, 60, 200)) << "the head picture";
    EXPECT_TRUE(t::near(t::pixel(shot, 16, 6), 220, 48, 60)) << "the head's corner is cut away";
}

TEST_F(MainWindow, SettingsMenus)
{
    MainWindowFrame* frame = openMainWindow();
    auto itemsOf = [](wxMenu* menu) {
        std::vector<std::pair<int, std::string>> items;
        for (wxMenuItem* item : menu->GetMenuItems())
            items.emplace_back(item->GetId(), item->GetItemLabelText().utf8_string());
        return items;
    };
    const std::vector<std::pair<int, std::string>> main = {{1025, "关于Zemto云"}, {1000, "退出"}};
    EXPECT_EQ(itemsOf(frame->mainMenu()), main);
    const std::vector<std::pair<int, std::string>> address = {{1021, "设置"},       {1020, "账号管理"},
                                                              {1022, "导入通讯录"}, {1023, "导出通讯录"},
                                                              {1025, "关于Zemto云"}, {1000, "退出"}};
    EXPECT_EQ(itemsOf(frame->addressMenu()), address);

    // The address-book items without a handler do nothing: the window stays.
    for (int id : {1020, 1022, 1023, 1024, 1026}) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    t::pump();
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(MainWindow, PointerFeedbackKeepsTheCurrentPageLit)
{
    MainWindowFrame* frame = openMainWindow();
    wxButton* service = button(frame, kAppCentreButtonId);
    wxButton* settings = button(frame, kSettingsButtonId);
    const wxImage serverLight = resourceImage("image/mainInterFace/ButtonImage/server_light.png");

    t::sendMouse(service, wxEVT_ENTER_WINDOW);
    t::sendMouse(service, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(service->GetForegroundColour(), kActiveText);
    EXPECT_EQ(frame->lightBar(kAppCentreButtonId)->GetBackgroundColour(), kHighlight);
    EXPECT_TRUE(t::samePicture(service->GetBitmap().ConvertToImage(), serverLight));

    t::sendMouse(settings, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(t::samePicture(settings->GetBitmap().ConvertToImage(),
                               resourceImage("image/mainInterFace/ButtonImage/set_light.png")));
    t::sendMouse(settings, wxEVT_LEAVE_WINDOW);
    EXPECT_TRUE(t::samePicture(settings->GetBitmap().ConvertToImage(),
                               resourceImage("image/mainInterFace/ButtonImage/set.png")));

    // A press freezes the button until the release.
    t::sendMouse(service, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    EXPECT_TRUE(service->IsFrozen());
    t::sendMouse(service, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_FALSE(service->IsFrozen());
}

// The weakest contrast between a pixel of `marked` that differs from `plain`
// and the pixel it replaced, and how many differ; the two pictures show the
// same part of the screen with and without a focus mark.
std::pair<double, int> markAgainstPlain(const wxImage& marked, const wxImage& plain)
{
    double weakest = 21;
    int changed = 0;
    for (int y = 0; y < plain.GetHeight(); ++y)
        for (int x = 0; x < plain.GetWidth(); ++x) {
            const wxColour before = t::pixel(plain, x, y);
            const wxColour after = t::pixel(marked, x, y);
            if (before == after)
                continue;
            ++changed;
            weakest = std::min(weakest, zemto::app::contrastRatio(before, after));
        }
    return {weakest, changed};
}

// Real key presses, as the X server delivers them: Tab goes from the head
// image along the top bar into the page, through the page's controls and
// back to the head image, Shift+Tab the other way; each control of the bar
// is ringed while it holds the keyboard, in pixels that stand out from the
// red bar, and only then. Enter presses what holds the keyboard.
TEST_F(MainWindow, TabWalksTheTopBarAndThePageAndRingsWhereTheKeyboardIs)
{
    MainWindowFrame* frame = openMainWindow();
    wxWebView* view = frame->cloudServer()->webView();
    ASSERT_TRUE(t::pumpUntil([view] { return view->GetCurrentURL().Contains("application.html") && !view->IsBusy(); }));
    // The test database installs no application, so the page gets two
    // controls of its own.
    ASSERT_TRUE(view->RunScript("document.body.insertAdjacentHTML('afterbegin',"
                                " '<button>one</button><button>two</button>'); 'done'"));
    auto* head = t::byId<wxWindow>(frame, kHeadImageId);
    wxButton* service = button(frame, kAppCentreButtonId);
    wxButton* settings = button(frame, kSettingsButtonId);
    const auto pageControl = [view] {
        wxString active;
        view->RunScript("document.hasFocus() ? document.activeElement.textContent : ''", &active);
        return active.utf8_string();
    };
    // The pointer on the bar's empty middle, where a click gives the window
    // the keyboard (and puts no mark anywhere).
    wxUIActionSimulator user;
    user.MouseMove(frame->GetScreenPosition() + wxPoint(600, 20));
    t::pump();
    user.MouseClick();
    ASSERT_TRUE(t::pumpUntil([frame] { return frame->IsActive(); }, std::chrono::seconds(5)));
    const wxRect bar(frame->ClientToScreen(wxPoint(0, 0)), wxSize(frame->GetClientSize().x, 46));
    const wxImage plain = t::saveScreenshot(bar, "main-keyboard-none.png");
    ASSERT_TRUE(plain.IsOk());

    // The window opened with the keyboard on the service button, unringed.
    struct Step {
        bool back;
        wxWindow* control; // null: a control of the page
        const char* page;
    };
    const Step steps[] = {
        {false, settings, ""}, {false, nullptr, "one"}, {false, nullptr, "two"}, {false, head, ""},
        {false, service, ""},  {false, settings, ""},   {false, nullptr, "one"}, {false, nullptr, "two"},
        {false, head, ""},     {true, nullptr, "two"},  {true, nullptr, "one"},  {true, settings, ""},
        {true, service, ""},   {true, head, ""},        {true, nullptr, "two"},
    };
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++step));
        user.Char(WXK_TAB, s.back ? wxMOD_SHIFT : wxMOD_NONE);
        wxImage shot;
        if (s.control) {
            EXPECT_TRUE(t::pumpUntil([&] { return s.control->HasFocus(); }, std::chrono::seconds(5)))
                << "the keyboard is on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0);
            // A two-pixel ring around or just inside the control, once painted.
            const wxSize size = s.control->GetSize();
            const std::string name = "main-keyboard-" + std::to_string(s.control->GetId()) + ".png";
            t::pumpUntil([&] {
                shot = t::saveScreenshot(bar, name);
                return markAgainstPlain(shot, plain).second >= 2 * (size.x + size.y);
            }, std::chrono::seconds(5));
            const auto [weakest, changed] = markAgainstPlain(shot, plain);
            EXPECT_GE(changed, 2 * (size.x + size.y)) << "a ring shows";
            EXPECT_GE(weakest, 3.0);
        } else {
            EXPECT_TRUE(t::pumpUntil([&] { return pageControl() == s.page; }, std::chrono::seconds(5)))
                << "the page's control holding the keyboard: " << pageControl();
            EXPECT_TRUE(t::pumpUntil([&] { return t::samePicture(t::saveScreenshot(bar, "main-keyboard-page.png"), plain); },
                                     std::chrono::seconds(5)))
                << "no ring in the bar while the page has the keyboard";
        }
    }

    // Space and Enter press what holds the keyboard, as a click does: the
    // service button builds the page again, the gear opens its menu (which
    // Escape closes).
    std::vector<int> pressed;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        pressed.push_back(event.GetId());
        if (event.GetId() == kSettingsButtonId)
            frame->CallAfter([&] { user.Char(WXK_ESCAPE); }); // runs while the menu is up
        event.Skip();
    });
    user.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(t::pumpUntil([&] { return pageControl() == "one"; }, std::chrono::seconds(5)));
    user.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(t::pumpUntil([&] { return settings->HasFocus(); }, std::chrono::seconds(5)));
    user.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(t::pumpUntil([&] { return service->HasFocus(); }, std::chrono::seconds(5)));
    user.Char(WXK_SPACE);
    EXPECT_TRUE(t::pumpUntil([&] { return pressed.size() == 1; }, std::chrono::seconds(5)));
    user.Char(WXK_TAB);
    ASSERT_TRUE(t::pumpUntil([&] { return settings->HasFocus(); }, std::chrono::seconds(5)));
    user.Char(WXK_RETURN);
    EXPECT_TRUE(t::pumpUntil([&] { return pressed.size() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(pressed, (std::vector<int>{kAppCentreButtonId, kSettingsButtonId}));
    EXPECT_TRUE(t::pumpUntil([&] { return settings->HasFocus(); }, std::chrono::seconds(5))) << "back from the menu";

    // Enter on the head image opens the popup, as a click does; Escape
    // closes it again.
    user.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(t::pumpUntil([&] { return service->HasFocus(); }, std::chrono::seconds(5)));
    user.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(t::pumpUntil([&] { return head->HasFocus(); }, std::chrono::seconds(5)));
    user.Char(WXK_RETURN);
    EXPECT_TRUE(t::pumpUntil([frame] { return frame->personalInfo()->IsShownOnScreen(); }, std::chrono::seconds(5)));
    user.Char(WXK_ESCAPE);
    EXPECT_TRUE(t::pumpUntil([frame] { return !frame->personalInfo()->IsShown(); }, std::chrono::seconds(5)));
    frame->personalInfo()->Dismiss();
    EXPECT_TRUE(t::pumpUntil([&] { return head->HasFocus(); }, std::chrono::seconds(5))) << "the keyboard is back";
}

// Where the keyboard and activation are, for failure messages.
std::string keyboardState(MainWindowFrame* frame)
{
    wxWindow* const focus = wxWindow::FindFocus();
    return std::string("shown ") + (frame->IsShown() ? "yes" : "no") + ", active " +
           (frame->IsActive() ? "yes" : "no") + ", the manager's active window " +
           (t::windowManagerActivated(frame) ? "yes" : "no") + ", keyboard on " +
           (focus ? std::to_string(focus->GetId()) + " in " + wxString(focus->GetClassInfo()->GetClassName()).utf8_string()
                  : std::string("nothing"));
}

// Whether `frame` is the active window with the keyboard on one of its
// controls; under a window manager, also whether the manager says so, which
// is what decides where the keys go and what Alt+Tab starts from.
bool activeWithKeyboard(MainWindowFrame* frame)
{
    wxWindow* const focus = wxWindow::FindFocus();
    if (!frame->IsShown() || !frame->IsActive() || !focus || wxGetTopLevelParent(focus) != frame)
        return false;
    const char* wm = std::getenv("ZEMTO_TEST_WM");
    return !wm || std::strcmp(wm, "openbox") != 0 || t::windowManagerActivated(frame);
}

// Whatever closes a dialog or popup of the main window, the window is active
// again with the keyboard on the control that opened it, and the gear shows
// no pointed-at look with the pointer elsewhere; the tray's roads back bring
// the window back active too. Real pointer and keys, as the X server
// delivers them; the gear's menu is worked with the keys.
TEST_F(MainWindow, KeyboardBackAfterDialogsPopupAndTray)
{
    MainWindowFrame* frame = openMainWindow();
    wxButton* settings = button(frame, kSettingsButtonId);
    auto* head = t::byId<wxWindow>(frame, kHeadImageId);
    const wxImage idleGear = resourceImage("image/mainInterFace/ButtonImage/set.png");
    const wxImage litGear = resourceImage("image/mainInterFace/ButtonImage/set_light.png");
    const auto gearShows = [settings](const wxImage& look) {
        return t::samePicture(settings->GetBitmap().ConvertToImage(), look);
    };
    const auto centreOf = [](wxWindow* window) { return window->GetScreenPosition() + window->GetSize() / 2; };
    // A place on the page, clear of the About box.
    const wxPoint away = frame->GetScreenPosition() + wxPoint(100, 600);
    wxUIActionSimulator user;
    user.MouseMove(frame->GetScreenPosition() + wxPoint(600, 20));
    t::pump();
    user.MouseClick();
    ASSERT_TRUE(t::pumpUntil([frame] { return activeWithKeyboard(frame); }, std::chrono::seconds(5)));

    // The menu's first entry is the About box; in the box, what closes it.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        if (event.GetId() == kSettingsButtonId)
            frame->CallAfter([&] {
                user.Char(WXK_DOWN);
                user.Char(WXK_RETURN);
            }); // runs while the menu is up
        event.Skip();
    });
    struct Road {
        const char* name;
        bool openWithMouse;
        std::function<void(AboutDialog*)> close;
    };
    const Road roads[] = {
        {"escape", true,
         [&](AboutDialog*) {
             user.MouseMove(away);
             user.Char(WXK_ESCAPE);
         }},
        {"close-clicked", false,
         [&](AboutDialog* about) {
             user.MouseMove(centreOf(t::byId<wxWindow>(about, kAboutCloseId)));
             t::pump();
             user.MouseClick();
         }},
        {"close-by-keys", false,
         [&](AboutDialog* about) {
             wxWindow* check = t::byId<wxWindow>(about, kAboutCheckUpdateId);
             EXPECT_TRUE(t::pumpUntil([check] { return check->HasFocus(); }, std::chrono::seconds(3)))
                 << "the box opens with the keyboard on the version check";
             user.Char(WXK_TAB);
             wxWindow* close = t::byId<wxWindow>(about, kAboutCloseId);
             EXPECT_TRUE(t::pumpUntil([close] { return close->HasFocus(); }, std::chrono::seconds(3)));
             user.Char(WXK_RETURN);
         }},
    };
    // The box is worked from inside its modal loop (and the menu from inside
    // its own), where a timer still runs while this code waits outside. A
    // menu or box that does not answer is put away after a while, so that a
    // failure never hangs the suite.
    const Road* road = nullptr;
    bool working = false;
    int shown = 0;
    auto started = std::chrono::steady_clock::now();
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!road || working)
            return;
        working = true;
        AboutDialog* about = t::topLevel<AboutDialog>();
        if (about && about->IsModal() && about->IsShownOnScreen()) {
            ++shown;
            road->close(about);
            road = nullptr;
        } else if (std::chrono::steady_clock::now() - started > std::chrono::seconds(8)) {
            ADD_FAILURE() << "the About box did not come up";
            if (about && about->IsModal())
                about->EndModal(0);
            else
                user.Char(WXK_ESCAPE); // a menu left open
            road = nullptr;
        }
        working = false;
    });
    driver.Start(50);
    for (const Road& each : roads) {
        SCOPED_TRACE(each.name);
        const int before = shown;
        started = std::chrono::steady_clock::now();
        road = &each;
        if (each.openWithMouse) {
            user.MouseMove(centreOf(settings));
            EXPECT_TRUE(t::pumpUntil([&] { return gearShows(litGear); }, std::chrono::seconds(3)));
            user.MouseClick();
        } else {
            ASSERT_TRUE(settings->HasFocus());
            user.Char(WXK_RETURN);
        }
        ASSERT_TRUE(t::pumpUntil([&] { return !road && !t::topLevel<AboutDialog>(); }, std::chrono::seconds(12)));
        ASSERT_GT(shown, before) << "the About box came up";
        EXPECT_TRUE(t::pumpUntil([&] { return activeWithKeyboard(frame) && settings->HasFocus(); },
                                 std::chrono::seconds(5)))
            << keyboardState(frame);
        EXPECT_TRUE(gearShows(idleGear)) << "no pointed-at look with the pointer elsewhere";
        t::saveScreenshot(wxRect(wxPoint(0, 0), wxGetDisplaySize()), std::string("main-back-") + each.name + ".png");
    }

    driver.Stop();

    // The popup put away by a click elsewhere: the keyboard on the head image.
    user.MouseMove(centreOf(head));
    t::pump();
    user.MouseClick();
    ASSERT_TRUE(t::pumpUntil([frame] { return frame->personalInfo()->IsShownOnScreen(); }, std::chrono::seconds(5)));
    user.MouseMove(frame->GetScreenPosition() + wxPoint(600, 20));
    t::pump();
    user.MouseClick();
    EXPECT_TRUE(t::pumpUntil([&] { return !frame->personalInfo()->IsShown(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(t::pumpUntil([&] { return activeWithKeyboard(frame) && head->HasFocus(); }, std::chrono::seconds(5)))
        << keyboardState(frame);

    // The tray's two roads back, each after a close request put the window
    // away: the window is active again, the keyboard where it was.
    if (!wxTaskBarIcon::IsAvailable())
        return;
    myTaskBarIcon* tray = frame->taskBarIcon();
    const std::pair<const char*, std::function<void()>> trayRoads[] = {
        {"restore", [tray] {
             wxCommandEvent event(wxEVT_MENU, kTrayRestoreId);
             tray->ProcessEvent(event);
         }},
        {"icon clicked", [tray] {
             wxTaskBarIconEvent event(wxEVT_TASKBAR_LEFT_DOWN, tray);
             tray->ProcessEvent(event);
         }},
    };
    for (const auto& [name, bringBack] : trayRoads) {
        SCOPED_TRACE(name);
        frame->Close();
        ASSERT_TRUE(t::pumpUntil([frame] { return !frame->IsShownOnScreen(); }, std::chrono::seconds(5)));
        bringBack();
        EXPECT_TRUE(t::pumpUntil([&] { return activeWithKeyboard(frame) && head->HasFocus(); }, std::chrono::seconds(5)))
            << keyboardState(frame);
    }
}

TEST_F(MainWindow, CloseHidesAndTheTrayBringsTheWindowBack)
{
    ASSERT_TRUE(wxTaskBarIcon::IsAvailable());
    MainWindowFrame* frame = openMainWindow();
    myTaskBarIcon* tray = frame->taskBarIcon();
    auto restore = [tray] {
        wxCommandEvent event(wxEVT_MENU, kTrayRestoreId);
        tray->ProcessEvent(event);
    };
    auto leftClick = [tray] {
        wxTaskBarIconEvent event(wxEVT_TASKBAR_LEFT_DOWN, tray);
        tray->ProcessEvent(event);
    };

    // The request is handled, not vetoed, yet the window stays.
    EXPECT_TRUE(frame->Close());
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(frame->hiddenByClose());
    frame->Close(); // hidden already: nothing changes
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(frame->hiddenByClose());
    t::pump();
    EXPECT_EQ(t::topLevel<MainWindowFrame>(), frame) << "a close request never destroys the window";

    restore();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->hiddenByClose());

    frame->Close();
    leftClick();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->hiddenByClose());

    // Only a window that a close request put away is restored from the menu;
    // a click on the icon shows it whatever hid it.
    frame->Hide();
    restore();
    EXPECT_FALSE(frame->IsShown());
    leftClick();
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(MainWindow, TrayMenuFollowsTheActiveFlag)
{
    MainWindowFrame* frame = openMainWindow();
    myTaskBarIcon* tray = frame->taskBarIcon();

    std::unique_ptr<wxMenu> menu(tray->CreatePopupMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), kTrayRestoreId);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), utf8("恢复窗口"));
    EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), kTrayExitId);
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), utf8("退出"));

    // The login window going idle while this window exists silences the icon.
    mainFrame = frame;
    login_->StarupControls();
    EXPECT_FALSE(tray->isActive());
    menu.reset(tray->CreatePopupMenu());
    EXPECT_EQ(menu->GetMenuItemCount(), 0u);

    frame->Close();
    wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DOWN, tray);
    tray->ProcessEvent(click);
    wxCommandEvent quit(wxEVT_MENU, kTrayExitId);
    tray->ProcessEvent(quit); // inactive: the process goes on
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(frame->hiddenByClose());
}

// What the process looked like when it ended, reported on standard error.
myTaskBarIcon* g_iconAtExit = nullptr;
MainWindowFrame* g_frameAtExit = nullptr;

void reportAtExit()
{
    std::fprintf(stderr, "at exit: icon %s, window %s\n", g_iconAtExit->IsIconInstalled() ? "installed" : "removed",
                 g_frameAtExit->IsShown() ? "shown" : "hidden");
}

TEST_F(MainWindow, TrayQuitEndsTheProcessWithoutIcon)
{
    EXPECT_EXIT(
        {
            MainWindowFrame* frame = openMainWindow();
            g_iconAtExit = frame->taskBarIcon();
            g_frameAtExit = frame;
            ASSERT_TRUE(g_iconAtExit->IsIconInstalled());
            std::atexit(reportAtExit);
            wxCommandEvent quit(wxEVT_MENU, kTrayExitId);
            g_iconAtExit->ProcessEvent(quit);
        },
        ::testing::ExitedWithCode(0), "at exit: icon removed, window hidden");
}

TEST_F(MainWindow, MenuQuitEndsTheProcessWithoutIcon)
{
    EXPECT_EXIT(
        {
            MainWindowFrame* frame = openMainWindow();
            g_iconAtExit = frame->taskBarIcon();
            g_frameAtExit = frame;
            std::atexit(reportAtExit);
            wxCommandEvent quit(wxEVT_MENU, kMenuQuitId);
            frame->GetEventHandler()->ProcessEvent(quit);
        },
        ::testing::ExitedWithCode(0), "at exit: icon removed");
}

TEST_F(MainWindow, HeadImageOpensThePersonalPopup)
{
    MainWindowFrame* frame = openMainWindow();
    g_userName = "测试用户";
    auto* head = t::byId<wxGenericStaticBitmap>(frame, kHeadImageId);
    t::sendMouse(head, wxEVT_LEFT_DOWN, wxPoint(10, 10), true);
    PersonalInfoDialog* popup = frame->personalInfo();
    ASSERT_TRUE(t::pumpUntil([popup] { return popup->IsShownOnScreen(); }));

    EXPECT_EQ(popup->GetScreenPosition(), frame->GetScreenPosition() + wxPoint(15, 45));
    EXPECT_EQ(popup->GetSize(), wxSize(160, 50));
    EXPECT_EQ(popup->GetBackgroundColour(), wxColour(212, 212, 212));
    EXPECT_EQ(popup->nameLine()->GetLabel(), utf8("测试用户"));
    EXPECT_EQ(popup->idLine()->GetLabel(), utf8("100001"));
    // Both lines start 8 pixels into the white panel, the name 5 below its top.
    wxWindow* panel = popup->nameLine()->GetParent();
    EXPECT_EQ(panel->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(panel->GetRect(), wxRect(1, 1, 158, 48));
    EXPECT_EQ(popup->nameLine()->GetPosition(), wxPoint(8, 5));
    wxStaticText* caption = nullptr;
    for (wxWindow* child : panel->GetChildren())
        if (child != popup->nameLine() && child != popup->idLine())
            caption = dynamic_cast<wxStaticText*>(child);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->GetLabel(), utf8("Zemto账号: "));
    EXPECT_EQ(caption->GetPosition().x, 8);
    EXPECT_EQ(popup->idLine()->GetPosition().x, 8 + caption->GetSize().x);

    const wxImage shot = t::saveScreenshot(wxRect(frame->GetScreenPosition(), wxSize(400, 200)), "personal-popup.png");
    EXPECT_TRUE(shot.IsOk());

    // New texts do not resize the popup.
    popup->SetName(utf8("一个非常非常非常非常长的名字"));
    EXPECT_EQ(popup->GetSize(), wxSize(160, 50));

    // The keyboard is in the popup, and Escape puts it away as a click
    // elsewhere does. Without a window manager the keyboard follows the
    // pointer.
    EXPECT_TRUE(popup->IsDescendant(wxWindow::FindFocus()));
    wxUIActionSimulator user;
    user.MouseMove(popup->GetScreenPosition() + wxPoint(80, 25));
    user.Char(WXK_ESCAPE);
    EXPECT_TRUE(t::pumpUntil([popup] { return !popup->IsShown(); }, std::chrono::seconds(3)));
    EXPECT_TRUE(frame->IsShown());
    if (popup->IsShown())
        popup->Dismiss();
}

TEST_F(MainWindow, AboutBoxOpensBesideTheMainWindowAndClosesOnItsButton)
{
    MainWindowFrame* frame = openMainWindow();
    bool inspected = false;
    // The box opens once the menu would be gone; this runs in its modal loop.
    wxCommandEvent open(wxEVT_MENU, kMenuAboutId);
    frame->GetEventHandler()->ProcessEvent(open);
    frame->CallAfter([&] {
        AboutDialog* about = t::topLevel<AboutDialog>();
        if (!about) {
            ADD_FAILURE() << "no About box";
            return;
        }
        inspected = true;
        EXPECT_TRUE(about->IsModal());
        EXPECT_EQ(about->GetScreenPosition(), frame->GetScreenPosition() + wxPoint(270, 230));
        EXPECT_EQ(about->GetSize(), wxSize(480, 250));
        EXPECT_EQ(about->GetBackgroundColour(), wxColour(225, 225, 225));
        EXPECT_FALSE(about->m_wideBounds);

        // The labels of the content window and of its panel.
        std::vector<std::string> texts;
        for (wxWindow* child : about->contentWindow()->GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                texts.push_back(label->GetLabel().utf8_string());
            for (wxWindow* inner : child->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(inner))
                    texts.push_back(label->GetLabel().utf8_string());
        }
        std::vector<std::string> expected = {"关于", std::string("Zemto云 ") + ZEMTO_VERSION,
                                             std::string("版权所有 © ") + kMakerName,
                                             std::string("客服热线：") + kHotline};
        std::sort(texts.begin(), texts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected);

        wxButton* check = t::byId<wxButton>(about, kAboutCheckUpdateId);
        wxButton* close = t::byId<wxButton>(about, kAboutCloseId);
        if (!check || !close) {
            ADD_FAILURE() << "buttons missing";
            about->EndModal(0);
            return;
        }
        EXPECT_EQ(check->GetLabel(), utf8("检查新版本"));
        EXPECT_EQ(check->GetSize(), wxSize(95, 20));
        EXPECT_EQ(check->GetBackgroundColour(), wxColour(213, 83, 82));
        EXPECT_EQ(check->GetForegroundColour(), *wxWHITE);
        // The title row is wider than the dialog with this platform's fonts;
        // the close button gives way in width but stays whole in the window.
        EXPECT_EQ(close->GetSize().y, 20);
        EXPECT_LE(close->GetRect().GetRight(), about->contentWindow()->GetClientSize().x);

        // The close button changes its picture under the pointer; the check
        // button does not touch it.
        const wxImage normal = resourceImage("image/mainInterFace/1.png");
        const wxImage lit = resourceImage("image/mainInterFace/2.png");
        EXPECT_TRUE(t::samePicture(close->GetBitmap().ConvertToImage(), normal));
        t::sendMouse(close, wxEVT_ENTER_WINDOW);
        EXPECT_TRUE(t::samePicture(close->GetBitmap().ConvertToImage(), lit));
        t::sendMouse(check, wxEVT_LEAVE_WINDOW);
        EXPECT_TRUE(t::samePicture(close->GetBitmap().ConvertToImage(), lit));
        t::sendMouse(close, wxEVT_LEAVE_WINDOW);
        EXPECT_TRUE(t::samePicture(close->GetBitmap().ConvertToImage(), normal));

        t::saveScreenshot(about, "about-dialog.png");

        // Dragging by the content area, within bounds around where it opened.
        wxWindow* content = about->contentWindow();
        const wxPoint start = about->GetPosition();
        EXPECT_EQ(about->dragBase(), start);
        // A pointer at screen point `at`, as the content window reports it.
        auto at = [&](const wxPoint& screen) { return screen - about->GetPosition(); };
        const wxPoint grip = start + wxPoint(10, 10);
        t::sendMouse(content, wxEVT_LEFT_DOWN, at(grip), true);
        EXPECT_TRUE(content->HasCapture());
        t::sendMouse(content, wxEVT_MOTION, at(grip + wxPoint(50, 30)), true);
        EXPECT_EQ(about->GetPosition(), start + wxPoint(50, 30));
        t::sendMouse(content, wxEVT_MOTION, at(grip + wxPoint(458, 0)), true); // x = base + 458: outside
        EXPECT_EQ(about->GetPosition(), start + wxPoint(50, 30));
        t::sendMouse(content, wxEVT_MOTION, at(grip + wxPoint(457, -49)), true);
        EXPECT_EQ(about->GetPosition(), start + wxPoint(457, -49));
        t::sendMouse(content, wxEVT_MOTION, at(grip + wxPoint(0, 0)), false); // no button: no drag
        EXPECT_EQ(about->GetPosition(), start + wxPoint(457, -49));
        t::sendMouse(content, wxEVT_LEFT_UP, at(grip));
        EXPECT_FALSE(content->HasCapture());
        t::sendMouse(content, wxEVT_LEFT_UP, at(grip)); // no capture held: nothing

        wxCommandEvent quit(wxEVT_BUTTON, kAboutCloseId);
        quit.SetEventObject(close);
        close->GetEventHandler()->ProcessEvent(quit);
    });
    EXPECT_TRUE(t::pumpUntil([&] { return inspected; }, std::chrono::seconds(10)));
    // The modal loop has returned and the dialog is gone.
    t::pump();
    EXPECT_FALSE(t::topLevel<AboutDialog>());
}

// The pixels where a focus ring of a native button shows, at the middle of
// each of its sides, and what surrounds the button there.
struct RingPixels {
    std::vector<wxColour> ring;
    std::vector<wxColour> around;

    // Every ring pixel stands out from what surrounds the button.
    bool marked(double contrast) const
    {
        if (ring.size() != 8 || around.size() != 8)
            return false;
        for (size_t i = 0; i < ring.size(); ++i)
            if (zemto::app::contrastRatio(ring[i], around[i]) < contrast)
                return false;
        return true;
    }

    // The ring's place shows what surrounds the button.
    bool unmarked() const
    {
        if (ring.size() != 8 || around.size() != 8)
            return false;
        for (size_t i = 0; i < ring.size(); ++i)
            if (!t::near(ring[i], around[i].Red(), around[i].Green(), around[i].Blue(), 8))
                return false;
        return true;
    }

    std::string describe() const
    {
        std::string text;
        for (size_t i = 0; i < ring.size() && i < around.size(); ++i)
            text += ring[i].GetAsString().utf8_string() + " on " + around[i].GetAsString().utf8_string() + "; ";
        return text;
    }
};

// The ring two and three pixels outside `button`'s edge (`outside`), or one
// and two pixels inside it; what surrounds it is taken six pixels out.
RingPixels ringPixels(wxWindow* button, bool outside, const std::string& shotName)
{
    const int margin = 8;
    const wxRect area = button->GetScreenRect();
    const wxImage shot = t::saveScreenshot(wxRect(area).Inflate(margin), shotName);
    RingPixels pixels;
    if (!shot.IsOk())
        return pixels;
    const wxRect in(wxPoint(margin, margin), area.GetSize());
    const int midX = in.x + in.width / 2;
    const int midY = in.y + in.height / 2;
    for (int depth : outside ? std::vector<int>{-2, -3} : std::vector<int>{1, 2}) {
        pixels.ring.push_back(t::pixel(shot, midX, in.y + depth));
        pixels.ring.push_back(t::pixel(shot, midX, in.GetBottom() - depth));
        pixels.ring.push_back(t::pixel(shot, in.x + depth, midY));
        pixels.ring.push_back(t::pixel(shot, in.GetRight() - depth, midY));
        pixels.around.push_back(t::pixel(shot, midX, in.y - 6));
        pixels.around.push_back(t::pixel(shot, midX, in.GetBottom() + 6));
        pixels.around.push_back(t::pixel(shot, in.x - 6, midY));
        pixels.around.push_back(t::pixel(shot, in.GetRight() + 6, midY));
    }
    return pixels;
}

TEST_F(MainWindow, AboutBoxFromTheKeyboard)
{
    MainWindowFrame* frame = openMainWindow();
    bool reached = false;
    // The box opens once the menu would be gone; this runs in its modal loop.
    wxCommandEvent open(wxEVT_MENU, kMenuAboutId);
    frame->GetEventHandler()->ProcessEvent(open);
    frame->CallAfter([&] {
        AboutDialog* about = t::topLevel<AboutDialog>();
        if (!about) {
            ADD_FAILURE() << "no About box";
            return;
        }
        reached = true;
        t::pumpUntil([about] { return about->IsShownOnScreen(); }, std::chrono::seconds(5));
        wxUIActionSimulator user;
        // Without a window manager the keyboard follows the pointer.
        user.MouseMove(about->GetScreenPosition() + wxPoint(20, 200));
        auto focusIs = [](int id) {
            return t::pumpUntil([id] { return wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == id; },
                                std::chrono::seconds(3));
        };
        // The keyboard is in the box, on the version check; Tab goes round
        // its two buttons both ways.
        EXPECT_TRUE(focusIs(kAboutCheckUpdateId));
        const std::pair<int, int> tabs[] = {{wxMOD_NONE, kAboutCloseId},
                                            {wxMOD_NONE, kAboutCheckUpdateId},
                                            {wxMOD_SHIFT, kAboutCloseId},
                                            {wxMOD_SHIFT, kAboutCheckUpdateId}};
        // Each button is ringed while it holds the keyboard, as the painted
        // buttons are, in a colour that stands out from what surrounds it:
        // the check outside its edge, the close button inside its own.
        wxWindow* check = t::byId<wxWindow>(about, kAboutCheckUpdateId);
        wxWindow* close = t::byId<wxWindow>(about, kAboutCloseId);
        for (const auto& [modifiers, id] : tabs) {
            user.Char(WXK_TAB, modifiers);
            EXPECT_TRUE(focusIs(id)) << "Tab to " << id;
            const bool onCheck = id == kAboutCheckUpdateId;
            const std::string shot = "about-ring-" + std::to_string(id) + ".png";
            RingPixels ring;
            t::pumpUntil([&] {
                ring = ringPixels(onCheck ? check : close, onCheck, shot);
                return ring.marked(3.0);
            }, std::chrono::seconds(3));
            EXPECT_TRUE(ring.marked(3.0)) << shot << ": " << ring.describe();
            // The check's ring lies on the panel: gone with the keyboard.
            if (!onCheck) {
                EXPECT_TRUE(ringPixels(check, true, "about-ring-left.png").unmarked()) << "the check keeps no ring";
            }
        }

        // Enter presses the focused check; its answer is Chinese to the button.
        t::Notice notice;
        wxTEST_DIALOG(
            {
                user.Char(WXK_RETURN);
                t::pumpUntil([&notice] { return !notice.message.empty(); }, std::chrono::seconds(3));
            },
            t::ExpectNotice(&notice));
        EXPECT_EQ(notice.message, utf8("当前版本已经是最新!"));
        EXPECT_EQ(notice.caption, utf8("Zemto云"));
        EXPECT_EQ(notice.button, utf8("确定"));
        EXPECT_TRUE(about->IsModal());

        // Escape is the close button.
        user.Char(WXK_ESCAPE);
        EXPECT_TRUE(t::pumpUntil([about] { return !about->IsModal(); }, std::chrono::seconds(3)));
        if (about->IsModal())
            about->EndModal(0);
    });
    EXPECT_TRUE(t::pumpUntil([&] { return reached; }, std::chrono::seconds(10)));
    t::pump();
    EXPECT_FALSE(t::topLevel<AboutDialog>());
}

TEST_F(MainWindow, AboutBoxEndsOnACloseRequestToo)
{
    MainWindowFrame* frame = openMainWindow();
    bool closed = false;
    // The box opens once the menu would be gone; this runs in its modal loop.
    wxCommandEvent open(wxEVT_MENU, kMenuAboutId);
    frame->GetEventHandler()->ProcessEvent(open);
    frame->CallAfter([&] {
        if (AboutDialog* about = t::topLevel<AboutDialog>()) {
            closed = true;
            about->Close();
        }
    });
    EXPECT_TRUE(t::pumpUntil([&] { return closed; }, std::chrono::seconds(10)));
    t::pump();
    EXPECT_FALSE(t::topLevel<AboutDialog>());
}

// What a shell command prints, run on a thread of its own while this one
// pumps: a compositor command may wait on this client's answer.
std::string outputOf(const std::string& command)
{
    std::string output;
    bool done = false;
    std::thread run([&] {
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char chunk[256];
            size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
                output.append(chunk, got);
            ::pclose(pipe);
        }
        done = true;
    });
    t::pumpUntil([&] { return done; }, std::chrono::seconds(10));
    run.join();
    return output;
}

// The border and place sway gives each floating window of this process, one
// line each ("csd 412 300"): the dialogs float, the main window is tiled.
std::string floatingWindows()
{
    return outputOf("swaymsg -t get_tree | python3 -c 'import json, sys\n"
                    "def walk(n, floating):\n"
                    "    if floating and n.get(\"pid\") == " + std::to_string(::getpid()) +
                    ": print(n[\"border\"], n[\"rect\"][\"x\"], n[\"rect\"][\"y\"])\n"
                    "    for c in n.get(\"nodes\", []): walk(c, floating)\n"
                    "    for c in n.get(\"floating_nodes\", []): walk(c, True)\n"
                    "walk(json.load(sys.stdin), False)'");
}

// As a Wayland client (the run named "wayland"): the personal popup opens
// without the toolkit's grab after showing, which GTK warns about at every
// opening (the run fails on the warning), and a press on the main window puts
// it away as the grab's click elsewhere would. The About box is borderless
// for the compositor too, which would otherwise draw a blank title bar of
// its own around it.
TEST_F(MainWindow, OnWaylandThePopupAndTheAboutBoxAreTheirOwn)
{
    const char* wm = std::getenv("ZEMTO_TEST_WM");
    if (!wm || std::string(wm) != "wayland")
        GTEST_SKIP() << "for the run as a Wayland client";
    MainWindowFrame* frame = openMainWindow();
    auto* head = t::byId<wxGenericStaticBitmap>(frame, kHeadImageId);
    PersonalInfoDialog* popup = frame->personalInfo();
    for (int round = 0; round < 2; ++round) {
        t::sendMouse(head, wxEVT_LEFT_DOWN, wxPoint(10, 10), true);
        ASSERT_TRUE(t::pumpUntil([popup] { return popup->IsShown(); })) << "round " << round;
        t::pump();
        t::sendMouse(frame->cloudServer(), wxEVT_LEFT_DOWN, wxPoint(300, 300), true);
        EXPECT_TRUE(t::pumpUntil([popup] { return !popup->IsShown(); }, std::chrono::seconds(3)))
            << "a press elsewhere puts it away, round " << round;
    }

    std::string before;
    wxCommandEvent open(wxEVT_MENU, kMenuAboutId);
    frame->GetEventHandler()->ProcessEvent(open);
    frame->CallAfter([&] {
        AboutDialog* about = t::topLevel<AboutDialog>();
        if (!about)
            return;
        t::pump();
        before = floatingWindows();
        about->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(t::pumpUntil([&] { return !t::topLevel<AboutDialog>(); }, std::chrono::seconds(10)));
    // One floating window, the About box.
    std::istringstream windows(before);
    std::string line;
    std::string border;
    ASSERT_TRUE(std::getline(windows, line)) << before;
    EXPECT_FALSE(std::getline(windows, border)) << before;
    std::istringstream(line) >> border;
    EXPECT_EQ(border, "csd") << "the compositor draws no title bar around the About box";
}

TEST_F(MainWindow, HeadPictureIsDownloadedAndCutRound)
{
    const wxSize size(36, 36);
    wxImage fallback = resourceImage("image/header.png").Scale(36, 36);

    // No row, or a row without address: the default picture, unmasked.
    for (const char* user : {"200001", "200002"}) {
        if (std::string(user) == "200002")
            setHeadImage(user, "");
        const wxBitmap head = LoadHeadBitmap(user, size);
        EXPECT_EQ(head.GetSize(), size);
        EXPECT_FALSE(head.GetMask());
        EXPECT_TRUE(t::samePicture(head.ConvertToImage(), fallback)) << user;
    }

    // A picture on the server: saved under its name below tmp, scaled and cut round.
    setHeadImage("200003", server_->url("/heads/face.png"));
    const wxBitmap face = LoadHeadBitmap("200003", size);
    EXPECT_TRUE(t::exists(g_basePath + "/tmp/face.png"));
    ASSERT_EQ(face.GetSize(), size);
    ASSERT_TRUE(face.GetMask());
    const wxImage picture = face.ConvertToImage();
    ASSERT_TRUE(picture.HasMask());
    const wxColour maskColour(picture.GetMaskRed(), picture.GetMaskGreen(), picture.GetMaskBlue());
    EXPECT_EQ(t::pixel(picture, 0, 0), maskColour) << "the corners are cut away";
    EXPECT_EQ(t::pixel(picture, 35, 35), maskColour);
    EXPECT_EQ(t::pixel(picture, 18, 18), wxColour(20, 60, 200)) << "the middle is the picture";

    // A failed download, a file that is no picture, and a name that would
    // leave the folder all give the default picture.
    ::testing::internal::CaptureStdout();
    setHeadImage("200004", server_->url("/heads/missing.png"));
    EXPECT_TRUE(t::samePicture(LoadHeadBitmap("200004", size).ConvertToImage(), fallback));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("\nINFO downloadFile fail"), std::string::npos);

    setHeadImage("200005", server_->url("/heads/words.png"));
    EXPECT_TRUE(t::samePicture(LoadHeadBitmap("200005", size).ConvertToImage(), fallback));

    const int before = server_->requests();
    setHeadImage("200006", server_->url("/heads/.."));
    EXPECT_TRUE(t::samePicture(LoadHeadBitmap("200006", size).ConvertToImage(), fallback));
    EXPECT_EQ(server_->requests(), before) << "nothing is fetched for a name outside the folder";
}

TEST_F(MainWindow, LoginShowsTheMainWindowAndALoginElsewhereReturns)
{
    showLogin();
    login_->ShowMainWindow();
    MainWindowFrame* first = mainFrame.load();
    ASSERT_TRUE(first);
    EXPECT_FALSE(login_->IsShown());
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetSize(), wxSize(1160, 720));

    // A later login with the window still there shows the same window.
    first->Hide();
    showLogin();
    login_->ShowMainWindow();
    EXPECT_EQ(mainFrame.load(), first);
    EXPECT_TRUE(first->IsShown());
    // Nothing happens when the login window was hidden already.
    first->Hide();
    login_->ShowMainWindow();
    EXPECT_FALSE(first->IsShown());
    first->Show();
    settle(first);

    // The heartbeat reports a login on another terminal to the main window;
    // the application object handles it, and the old window goes for good.
    otherClientLogin(first);
    ASSERT_TRUE(t::pumpUntil([] { return login_->IsShownOnScreen(); }));
    EXPECT_EQ(mainFrame.load(), nullptr);
    EXPECT_EQ(errorLine(), "检测到该账号在另一终端登录！");
    EXPECT_TRUE(t::pumpUntil([] { return t::topLevel<MainWindowFrame>() == nullptr; }))
        << "the old window is destroyed, not kept hidden";

    // A second report, once there is no main window, only brings the login
    // window back.
    login_->SeterrorLabel("");
    login_->Hide();
    wxQueueEvent(wxTheApp, new wxThreadEvent(wxEVT_THREAD, kThreadEventOtherClientLogin));
    ASSERT_TRUE(t::pumpUntil([] { return login_->IsShownOnScreen(); }));
    t::pump();
    EXPECT_EQ(errorLine(), "检测到该账号在另一终端登录！");

    // The next login builds a new main window.
    login_->ShowMainWindow();
    MainWindowFrame* second = mainFrame.load();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsShown());
    EXPECT_TRUE(second->taskBarIcon()->IsIconInstalled());
}

// The dialogs whose ShowModal call runs, the toolkit's own message boxes
// included, as the takeover cases below see them.
class ModalWatch : public wxModalDialogHook {
public:
    ModalWatch() { Register(); }
    ~ModalWatch() override { Unregister(); }

    template <class Dialog>
    Dialog* open() const
    {
        for (wxDialog* dialog : m_open)
            if (auto* found = dynamic_cast<Dialog*>(dialog))
                return found;
        return nullptr;
    }
    bool any() const { return !m_open.empty(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto found = std::find(m_open.begin(), m_open.end(), dialog);
        if (found != m_open.end())
            m_open.erase(found);
    }

private:
    std::vector<wxDialog*> m_open;
};

bool shownModal(wxDialog* dialog)
{
    return dialog && dialog->IsModal() && dialog->IsShownOnScreen();
}

constexpr int kGtkResponseAccept = GTK_RESPONSE_ACCEPT;
constexpr int kGtkResponseOk = GTK_RESPONSE_OK;

// The toolkit's shown dialogs of a type (gtk_dialog_get_type() for all),
// whoever opened them.
std::vector<GtkDialog*> shownToolkitDialogs(GType type)
{
    std::vector<GtkDialog*> shown;
    GList* const toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node; node = node->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(node->data, type) && gtk_widget_get_visible(GTK_WIDGET(node->data)))
            shown.push_back(GTK_DIALOG(node->data));
    g_list_free(toplevels);
    return shown;
}

// The application page hands over a file of its folder to be saved: the
// file dialog opens on that file's own folder and name. The user works in
// the main window, which is active: the toolkit then makes it the parent of
// the file dialog, which names none, and the dialog's end touches it.
void handOverFileToSave(MainWindowFrame* frame)
{
    frame->Raise();
    t::pumpUntil([frame] { return frame->IsActive(); }, std::chrono::seconds(5));
    const std::string file = g_basePath + "/tmp/takeover.txt";
    t::writeText(file, "saved");
    auto* call = new wxThreadEvent(wxEVT_THREAD, zemto::appcentre::kSaveFile);
    call->SetPayload(zemto::appcentre::PageTexts{file});
    wxQueueEvent(frame->cloudServer()->webView(), call);
}

// What the main window has open when its session is taken over: how it
// opens (the call returns at once, or only once it has closed again), when
// it is up, and what a user then does with whatever the takeover left open.
struct TakeoverCase {
    const char* name;
    std::function<void(MainWindowFrame*)> open;
    std::function<bool(MainWindowFrame*, const ModalWatch&)> isUp;
    std::function<void()> answerLeftOpen = nullptr;
};

// Set when the tray icon's menu comes up (the case needs a tray host).
bool trayMenuShown = false;

void sendMenu(MainWindowFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
}

const TakeoverCase kTakeoverCases[] = {
    {"about",
     [](MainWindowFrame* frame) { sendMenu(frame, kMenuAboutId); }, // opens once the menu would be gone
     [](MainWindowFrame*, const ModalWatch& watch) { return shownModal(watch.open<AboutDialog>()); }},
    {"about-version-box",
     [](MainWindowFrame* frame) {
         sendMenu(frame, kMenuAboutId);
         frame->CallAfter([] {
             // In the About box's loop: its version check opens the
             // message box, whose own loop runs until it is answered.
             if (AboutDialog* about = t::topLevel<AboutDialog>()) {
                 wxCommandEvent check(wxEVT_BUTTON, kAboutCheckUpdateId);
                 about->GetEventHandler()->ProcessEvent(check);
             }
         });
     },
     [](MainWindowFrame*, const ModalWatch& watch) {
         wxMessageDialog* box = watch.open<wxMessageDialog>();
         return box && box->GetHandle();
     }},
    {"settings",
     [](MainWindowFrame* frame) { sendMenu(frame, kMenuSettingsId); },
     [](MainWindowFrame*, const ModalWatch& watch) { return shownModal(watch.open<SystemSetDialog>()); }},
    {"personal-popup",
     [](MainWindowFrame* frame) { t::sendMouse(t::byId<wxWindow>(frame, kHeadImageId), wxEVT_LEFT_DOWN); },
     [](MainWindowFrame* frame, const ModalWatch&) { return frame->personalInfo()->IsShownOnScreen(); }},
    {"gear-menu",
     [](MainWindowFrame* frame) {
         wxCommandEvent gear(wxEVT_BUTTON, kSettingsButtonId);
         frame->GetEventHandler()->ProcessEvent(gear);
     },
     [](MainWindowFrame* frame, const ModalWatch&) { return frame->mainMenu()->m_popupShown; }},
    {"tray-menu",
     [](MainWindowFrame* frame) {
         myTaskBarIcon* tray = frame->taskBarIcon();
         tray->Bind(wxEVT_MENU_OPEN, [](wxMenuEvent& event) {
             trayMenuShown = true;
             event.Skip();
         });
         wxTaskBarIconEvent click(wxEVT_TASKBAR_CLICK, tray);
         tray->ProcessEvent(click);
     },
     [](MainWindowFrame*, const ModalWatch&) { return trayMenuShown; }},
    {"save-file",
     handOverFileToSave,
     [](MainWindowFrame*, const ModalWatch& watch) { return shownModal(watch.open<wxFileDialog>()); }},
    {"save-file-replace-question",
     handOverFileToSave,
     [](MainWindowFrame*, const ModalWatch& watch) {
         // The dialog offers the handed-over file itself: Save makes the
         // toolkit ask in a loop of its own whether to replace it. Save is
         // pressed every half second until the question is up: the dialog
         // takes it only once it has filled itself in.
         static int polls = 0;
         const bool asked = !shownToolkitDialogs(gtk_message_dialog_get_type()).empty();
         auto* dialog = watch.open<wxFileDialog>();
         if (!asked && shownModal(dialog) && ++polls % 10 == 0)
             gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), kGtkResponseAccept);
         return asked;
     },
     [] {
         for (GtkDialog* question : shownToolkitDialogs(gtk_message_dialog_get_type()))
             gtk_dialog_response(question, kGtkResponseAccept);
     }},
    {"web-view-print-dialog",
     [](MainWindowFrame* frame) {
         // As a page's own script prints: the view's call of the script has
         // returned by then.
         frame->cloudServer()->webView()->RunScriptAsync("setTimeout(function () { window.print(); }, 0); 1");
     },
     [](MainWindowFrame*, const ModalWatch&) {
         return !shownToolkitDialogs(gtk_print_unix_dialog_get_type()).empty();
     },
     [] {
         for (GtkDialog* print : shownToolkitDialogs(gtk_print_unix_dialog_get_type()))
             gtk_dialog_response(print, kGtkResponseOk);
     }},
};

// What the client shows once the takeover was handled, in one line.
std::string afterTakeover(Login* login, const ModalWatch& watch)
{
    auto* errorLine = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("errorLine", login));
    const std::string error = errorLine ? errorLine->GetLabel().utf8_string() : "(no error line)";
    wxWindow* const focus = wxWindow::FindFocus();
    const char* wm = std::getenv("ZEMTO_TEST_WM");
    const bool managed = wm && std::strcmp(wm, "openbox") == 0;
    const bool keyboard = focus && wxGetTopLevelParent(focus) == login && login->IsActive() &&
                          (!managed || t::windowManagerActivated(login));
    std::string line = login->IsShownOnScreen() ? "login window shown" : "login window NOT shown";
    line += error == "检测到该账号在另一终端登录！" ? ", notice" : ", notice NOT shown (" + error + ")";
    line += keyboard ? ", keyboard in it" : ", keyboard NOT in it";
    line += t::topLevel<MainWindowFrame>() ? ", main window NOT gone" : ", main window gone";
    const bool dialog = watch.any() || t::topLevel<wxDialog>() || !shownToolkitDialogs(gtk_dialog_get_type()).empty();
    line += dialog ? ", a dialog NOT closed" : ", no dialog";
    return line;
}

// Signs in as a login does, opens what `each` names, and lets the heartbeat
// report the takeover once it is up; reports on standard error what the
// client shows afterwards and closes the login window, which ends the
// process.
void takeOverWith(const TakeoverCase& each)
{
    // What stays open would hang the case: it ends, reporting so, instead.
    // A timer runs inside any loop left open.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        std::fprintf(stderr, "%s: still running after 40 s\n", each.name);
        std::_Exit(3);
    });
    watchdog.StartOnce(40000);
    ModalWatch watch;
    Login* login = loginFrame.load();
    login->Show();
    t::pumpUntil([login] { return login->IsShownOnScreen(); });
    login->ShowMainWindow();
    MainWindowFrame* frame = mainFrame.load();
    t::pumpUntil([frame] { return frame->IsShownOnScreen(); });
    t::pump();
    bool reported = false;
    bool cameUp = false;
    bool leftOpen = false;
    const auto started = std::chrono::steady_clock::now();
    // A user answers what the takeover left of the toolkit's own dialogs, a
    // while after it: the client must live through that too. Like the
    // heartbeat below, this timer runs inside a loop left open, where this
    // function waits.
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (each.answerLeftOpen && !shownToolkitDialogs(gtk_dialog_get_type()).empty()) {
            leftOpen = true;
            each.answerLeftOpen();
        }
    });
    wxTimer heartbeat;
    heartbeat.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (reported)
            return;
        cameUp = each.isUp(frame, watch);
        if (!cameUp && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
            return;
        reported = true;
        otherClientLogin(frame);
        user.StartOnce(5000);
    });
    heartbeat.Start(50);
    each.open(frame);
    t::pumpUntil([&] { return reported && !t::topLevel<MainWindowFrame>() && !watch.any(); });
    heartbeat.Stop();
    const auto shows = [&] { return afterTakeover(login, watch); };
    t::pumpUntil([&] { return shows().find("NOT") == std::string::npos; }, std::chrono::seconds(5));
    user.Stop();
    watchdog.Stop();
    std::fprintf(stderr, "after the takeover%s: %s%s\n", cameUp ? "" : " (with nothing open)", shows().c_str(),
                 leftOpen ? ", a dialog left open for the user" : "");
    login->Close();
}

// The session is taken over while a dialog, message box, popup or menu of
// the main window is open, or a dialog that the toolkit or the web view runs
// itself: the heartbeat's event arrives inside its loop. The client lives,
// ends what was open, shows the login window with the notice and the
// keyboard, drops the old main window, and still quits cleanly through the
// login window's close box. Each case runs in a process of its own.
TEST_F(MainWindow, TakeoverWithADialogOrMenuOpen)
{
    // Memory freed while still in use would often go unnoticed: in the
    // processes of the cases, freed blocks skip the per-thread cache and are
    // overwritten at once, so that a use after the free fails.
    const char* const tunables = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> before = tunables ? std::optional<std::string>(tunables) : std::nullopt;
    ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=165", 1);
    for (const TakeoverCase& each : kTakeoverCases) {
        SCOPED_TRACE(each.name);
        EXPECT_EXIT(takeOverWith(each), ::testing::ExitedWithCode(0),
                    "after the takeover: login window shown, notice, keyboard in it, main window gone, no dialog\n");
    }
    if (before)
        ::setenv("GLIBC_TUNABLES", before->c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

// Between the takeover and its destruction the retired window's page may
// still ask for a dialog: a save command queued before the takeover, or a
// print on the page's own timer. Here both arrive while the window waits,
// held by a loop above the main one that it cannot end (as the toolkit's or
// the web view's own), whose code may still use the window when it
// returns. Neither opens anything, one log line tells of the refusals, the
// window goes once that loop has returned, and a new sign-in makes one main
// window.
TEST_F(MainWindow, TakeoverRefusesTheRetiredPagesRequests)
{
    showLogin();
    login_->ShowMainWindow();
    MainWindowFrame* frame = mainFrame.load();
    ASSERT_TRUE(frame);
    settle(frame);
    wxWebView* view = frame->cloudServer()->webView();
    ASSERT_TRUE(t::pumpUntil([view] { return view->GetCurrentURL().StartsWith("file:") && !view->IsBusy(); }));
    const std::string file = g_basePath + "/tmp/retired.txt";
    t::writeText(file, "saved");

    const wxWeakRef<MainWindowFrame> retired(frame);
    bool loopEnded = false;
    bool dialogOpened = false;
    bool waitingWhenAsked = false;
    bool aliveWhenLoopReturned = false;
    bool commandDelivered = false;
    bool printReturned = false;
    view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [&](wxWebViewEvent& event) {
        printReturned = event.GetString() == "printed";
    });

    // Whatever opens is seen and answered, so that the case ends either way.
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (ModalCalls::instance().any() || !shownToolkitDialogs(gtk_dialog_get_type()).empty()) {
            dialogOpened = true;
            ModalCalls::instance().endAll();
        }
    });
    user.Start(50);

    wxGUIEventLoop above;
    const auto started = std::chrono::steady_clock::now();
    const auto since = [&started] { return std::chrono::steady_clock::now() - started; };
    // The steps inside the loop: the takeover at once; the page's requests
    // once the retired window has waited through a few of its checks for
    // the main loop; the loop's end once both requests are through and any
    // dialog has had time to come up.
    enum class Step { Takeover, Ask, Settle, Done } step = Step::Takeover;
    std::chrono::steady_clock::duration askedAt{};
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        switch (step) {
        case Step::Takeover:
            otherClientLogin(frame);
            step = Step::Ask;
            break;
        case Step::Ask:
            if (mainFrame.load() || since() < std::chrono::milliseconds(400))
                break;
            waitingWhenAsked = retired && !retired->IsShown();
            if (!waitingWhenAsked) {
                step = Step::Done;
                break;
            }
            {
                auto* save = new wxThreadEvent(wxEVT_THREAD, zemto::appcentre::kSaveFile);
                save->SetPayload(zemto::appcentre::PageTexts{file});
                wxQueueEvent(view, save);
                // Behind the command in the view's queue.
                view->CallAfter([&] { commandDelivered = true; });
                view->RunScriptAsync("window.print(); 'printed'");
            }
            askedAt = since();
            step = Step::Settle;
            break;
        case Step::Settle:
            if ((commandDelivered && printReturned && since() - askedAt > std::chrono::milliseconds(500))
                || since() > std::chrono::seconds(20))
                step = Step::Done;
            break;
        case Step::Done:
            break;
        }
        if (step == Step::Done && !ModalCalls::instance().any() && above.IsRunning())
            above.ScheduleExit();
    });
    // Started from a callback of the main loop, as a loop above it is.
    wxTimer enter;
    enter.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        steps.Start(20);
        above.Run();
        steps.Stop();
        aliveWhenLoopReturned = static_cast<bool>(retired);
        loopEnded = true;
    });
    ::testing::internal::CaptureStdout();
    enter.StartOnce(1);
    const bool ended = t::pumpUntil([&] { return loopEnded; }, std::chrono::seconds(30));
    const bool gone = t::pumpUntil([&] { return !retired; }, std::chrono::seconds(5));
    const std::string log = ::testing::internal::GetCapturedStdout();
    user.Stop();
    ASSERT_TRUE(ended);

    EXPECT_TRUE(waitingWhenAsked) << "the retired window waits for the loop above the main one";
    EXPECT_TRUE(aliveWhenLoopReturned) << "the window is kept while a loop above the main one runs";
    EXPECT_TRUE(commandDelivered);
    EXPECT_TRUE(printReturned);
    EXPECT_FALSE(dialogOpened) << "a dialog of the ended session opened";
    EXPECT_TRUE(gone) << "the retired window goes once control is back in the main loop";
    const std::string refused = "page requests refused";
    const size_t first = log.find(refused);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(refused, first + 1), std::string::npos) << "logged once per window:\n" << log;
    const std::string line = log.substr(first, log.find('\n', first) - first);
    EXPECT_EQ(line.find("application.html"), std::string::npos) << line;
    EXPECT_EQ(line.find(g_basePath), std::string::npos) << line;
    EXPECT_EQ(log.find("retired.txt"), std::string::npos) << log;

    ASSERT_TRUE(t::pumpUntil([] { return login_->IsShownOnScreen(); }));
    login_->ShowMainWindow();
    t::pump();
    int mainWindows = 0;
    for (wxWindow* window : wxTopLevelWindows)
        mainWindows += dynamic_cast<MainWindowFrame*>(window) ? 1 : 0;
    EXPECT_EQ(mainWindows, 1);
}

TEST_F(MainWindow, NoTrayCloseMinimisesAndKeepsTheTaskBar)
{
    ASSERT_FALSE(wxTaskBarIcon::IsAvailable());
    MainWindowFrame* frame = openMainWindow();
    EXPECT_FALSE(frame->HasFlag(wxFRAME_NO_TASKBAR));
    frame->Close();
    t::pump();
    EXPECT_TRUE(frame->IsShown()) << "without a tray nothing could bring a hidden window back";
    EXPECT_TRUE(frame->hiddenByClose());
    EXPECT_EQ(t::topLevel<MainWindowFrame>(), frame);
}

} // namespace
