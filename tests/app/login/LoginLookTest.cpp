// The login window under the desktop settings users run: a dark theme, a
// 16 pt desktop font, and settings the system cannot honour. Each row opens
// the window under one setting and checks every text it shows on both pages
// and after a failed sign-in: it reads on its ground at least as well as
// under the default theme (3:1 at least), and it fits its control's box.
// Screenshots go to <build>/screenshots/look-login-*.png for review.
#include "Login.h"
#include "MainWindowApp.h"

#include "../support/AppTestSupport.h"
#include "../support/DesktopLook.h"
#include "../support/GuiSupport.h"

#include "common/Globals.h"
#include "heartbeat/ScanCodePoll.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <map>
#include <string>

namespace {

namespace t = zemto::test;

std::string exeFolder()
{
    return mivat::io::dirName(mivat::io::thisExePath());
}

class LoginLook : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new t::TempFolder;
        ::setenv("XDG_DATA_HOME", home_->path().c_str(), 1);
        g_currentappPath = wxString::FromUTF8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/");
        t::writeText(exeFolder() + "/zemto.client.conf",
                     t::readText(std::string(ZEMTO_SOURCE_DIR) + "/resources/zemto.client.conf"));
    }
    static void TearDownTestSuite()
    {
        t::applyLook(t::defaultLook());
        // The scan-code page starts polls; an open session ends them (they
        // look once a second) before the data folder goes away.
        zemto::business::g_isLogin = true;
        for (int i = 0; i < 500 && zemto::business::detail::runningScanCodePolls() > 0; ++i)
            wxMilliSleep(10);
        zemto::business::g_isLogin = false;
        delete home_;
        home_ = nullptr;
    }
    void TearDown() override
    {
        close();
        t::applyLook(t::defaultLook());
    }

    void open(const t::DesktopLook& look)
    {
        t::applyLook(look);
        t::pump();
        login_ = new Login(nullptr, wxID_ANY, wxString::FromUTF8("用户登录"), wxDefaultPosition, wxSize(364, 400),
                           loginFrameStyle());
        login_->showAtStart();
        t::pump();
    }

    void close()
    {
        if (!login_)
            return;
        login_->Destroy();
        login_ = nullptr;
        t::pumpUntil([] { return wxTopLevelWindows.empty(); });
    }

    wxTextCtrl* box(int id) const { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, login_)); }

    void click(int id) const
    {
        wxWindow* window = wxWindow::FindWindowById(id, login_);
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(window);
        event.SetId(id);
        window->GetEventHandler()->ProcessEvent(event);
        t::pump();
    }

    // A sign-in refused for a missing password: the window takes the look
    // it has after any failed sign-in. The password box then gets text
    // without an edit event, which would clear the error line; the error
    // line shows the longest notice a failed sign-in gives.
    void failSignIn() const
    {
        box(kAccountBoxId)->ChangeValue("100001");
        box(kPasswordBoxId)->ChangeValue("");
        wxCommandEvent press(wxEVT_BUTTON, kLoginButtonId);
        login_->GetEventHandler()->ProcessEvent(press);
        box(kPasswordBoxId)->ChangeValue("secret");
        login_->SeterrorLabel(wxString::FromUTF8("账号或密码错误，请重试！"));
        t::pump();
    }

    // Checks each text the window shows now; `usual` holds each text's
    // contrast under the default theme, and is filled on the default row.
    // On the password page the two boxes must also show the design's white
    // ground and, once they hold text, a dark text.
    void expectReadable(const t::DesktopLook& look, const std::string& state, std::map<std::string, double>& usual)
    {
        const std::string shot = std::string("look-login-") + look.name + "-" + state + ".png";
        const wxImage picture = t::saveScreenshot(login_, shot);
        ASSERT_TRUE(picture.IsOk()) << shot;
        if (box(kAccountBoxId)->IsShown())
            expectWhiteBoxes(picture, look, state);
        for (const t::ShownText& each : t::shownTexts(login_))
            t::expectTextReadsAndFits(picture, login_, each, state + " " + each.text.utf8_string(), look, shot,
                                      usual);
    }

    void expectWhiteBoxes(const wxImage& picture, const t::DesktopLook& look, const std::string& state)
    {
        const wxPoint origin = login_->GetScreenPosition();
        for (int id : {kAccountBoxId, kPasswordBoxId}) {
            const wxRect area = wxRect(box(id)->GetScreenPosition() - origin, box(id)->GetSize()).Deflate(3);
            const wxColour middle = t::pixel(picture, area.x + 2, area.y + area.height / 2);
            EXPECT_TRUE(t::near(middle, 255, 255, 255, 10))
                << look.name << ", " << state << ": box " << id << " ground " << middle.GetAsString().utf8_string();
            // Before a sign-in the boxes may show their hints, grey by design.
            if (!box(id)->GetValue().empty()) {
                EXPECT_GE(t::textContrast(picture, area), 4.5) << look.name << ", " << state << ": box " << id;
            }
        }
    }

    Login* login_ = nullptr;
    static t::TempFolder* home_;
};

t::TempFolder* LoginLook::home_ = nullptr;

// One row per setting, the default first: it gives the contrast each text
// has to keep under the others.
TEST_F(LoginLook, EveryTextReadsAndFitsUnderEachDesktopSetting)
{
    std::map<std::string, double> usual;
    for (const t::DesktopLook& look : {t::defaultLook(), t::darkLook(), t::largeFontLook(), t::darkLargeLook(),
                                       t::unknownThemeLook(), t::missingFontLook(), t::hugeFontLook()}) {
        open(look);
        expectReadable(look, "password-page", usual);
        failSignIn();
        expectReadable(look, "failed", usual);
        click(kScanCodeTabId);
        expectReadable(look, "scan-code-page", usual);
        close();
        t::applyLook(t::defaultLook());
    }
}

} // namespace
