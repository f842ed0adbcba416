// The About box, the settings dialog and the personal popup under the
// desktop settings users run: a dark theme, a 16 pt desktop font, and
// settings the system cannot honour. Each row opens each window under one
// setting and checks every text it shows: it reads on its ground at least
// as well as under the default theme (3:1 at least), and it fits its
// control's box inside the window. Screenshots go to
// <build>/screenshots/look-<window>-<setting>.png for review.
#include "AboutDialog.h"
#include "Login.h"
#include "PersonalInfoDialog.h"
#include "SystemSetDialog.h"

#include "../support/AppTestSupport.h"
#include "../support/ClientStart.h"
#include "../support/DesktopLook.h"
#include "../support/GuiSupport.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <functional>
#include <map>
#include <string>

namespace {

namespace t = zemto::test;

class DialogLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { t::startSignedInClient(t::shippedConfig(), home_, login_); }

    static void TearDownTestSuite()
    {
        t::applyLook(t::defaultLook());
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        t::pumpUntil([] { return wxTopLevelWindows.empty(); });
        delete home_;
        home_ = nullptr;
    }

    void TearDown() override { t::applyLook(t::defaultLook()); }

    // Waits until `window` is on the screen and stays put: a window manager
    // maps and places it a little later.
    static void settle(wxWindow* window)
    {
        t::pumpUntil([window] { return window->IsShownOnScreen(); }, std::chrono::seconds(5));
        wxPoint last = window->GetScreenPosition();
        for (int round = 0, still = 0; round < 40 && still < 3; ++round) {
            t::pump();
            const wxPoint now = window->GetScreenPosition();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }

    // Checks each text `window` shows; `usual` holds each text's contrast
    // under the default theme and is filled on the default row.
    static void expectReadable(wxWindow* window, const std::string& name, const t::DesktopLook& look,
                               std::map<std::string, double>& usual)
    {
        const std::string shot = "look-" + name + "-" + look.name + ".png";
        const wxImage picture = t::saveScreenshot(window, shot);
        ASSERT_TRUE(picture.IsOk()) << shot;
        const auto texts = t::shownTexts(window);
        EXPECT_FALSE(texts.empty()) << name;
        for (const t::ShownText& each : texts) {
            const std::string what = name + " " + each.text.utf8_string();
            t::expectTextReadsAndFits(picture, window, each, what, look, shot, usual);
            // Whole inside the window: a control past the window's edge is cut.
            const wxRect inWindow(window->ScreenToClient(each.control->GetScreenPosition()),
                                  each.control->GetSize());
            EXPECT_TRUE(wxRect(window->GetClientSize()).Contains(inWindow))
                << look.name << ", " << what << " lies partly outside the window";
        }
    }

    static t::TempFolder* home_;
    static Login* login_;
};

t::TempFolder* DialogLook::home_ = nullptr;
Login* DialogLook::login_ = nullptr;

// One row per setting, the default first: it gives the contrast each text
// has to keep under the others. Each window is made under the setting, as
// a client started on that desktop makes it.
TEST_F(DialogLook, EveryTextReadsAndFitsUnderEachDesktopSetting)
{
    ASSERT_TRUE(login_);
    std::map<std::string, double> usual;
    // An absurd desktop font (60 pt) is the login window's row: these
    // dialogs are not fitted to it whole.
    for (const t::DesktopLook& look : {t::defaultLook(), t::darkLook(), t::largeFontLook(), t::darkLargeLook(),
                                       t::unknownThemeLook(), t::missingFontLook()}) {
        t::applyLook(look);
        t::pump();
        {
            auto* about = new AboutDialog(login_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                          wxBORDER_NONE);
            about->Show();
            settle(about);
            expectReadable(about, "about", look, usual);
            about->Destroy();
        }
        {
            auto* settings = new SystemSetDialog(login_, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                 wxDefaultSize, wxBORDER_NONE);
            settings->Show();
            settle(settings);
            expectReadable(settings, "settings", look, usual);
            settings->Destroy();
        }
        {
            auto* popup = new PersonalInfoDialog(login_, wxBORDER_NONE);
            popup->idLine()->SetLabel("100001");
            popup->SetName(wxString::FromUTF8("张三"));
            popup->Move(login_->GetScreenPosition() + wxPoint(20, 20));
            popup->Popup(nullptr);
            settle(popup);
            expectReadable(popup, "personal", look, usual);
            popup->Dismiss();
            popup->Destroy();
        }
        t::pumpUntil([] { return wxTopLevelWindows.size() == 1; }, std::chrono::seconds(5));
    }
}

} // namespace
