// The settings dialog on a virtual display, opened from the main window's
// item 1021 as the client opens it: its frame and controls, each toggle
// stored at once in the settings file (compared byte for byte), the states
// shown again on reopening, a toggle that cannot be stored, keys on the
// first box, the keyboard (Tab round the controls, Enter, Escape), a drag
// started on the title, and the ways it closes. Screenshot:
// settings-dialog.png.
#include "Login.h"
#include "MainWindowApp.h"
#include "MainWindowFrame.h"
#include "SystemSetDialog.h"
#include "WindowPlacement.h"
#include "myButton.h"

#include "../support/AppTestSupport.h"
#include "../support/ClientStart.h"
#include "../support/ExpectNotice.h"
#include "../support/GuiSupport.h"

#include "UserGlobals.h"

#include "database/CreateDB.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace t = zemto::test;
namespace fs = std::filesystem;

wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

class SettingsDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The login window loads the configuration beside this program and
        // performs the data start-up (data folder, databases, business layer).
        t::startSignedInClient(t::shippedConfig(), home_, login_);
        if (::testing::Test::HasFatalFailure())
            return;
        frame_ = new MainWindowFrame(nullptr, wxID_ANY, utf8("Zemto云"), wxDefaultPosition, wxDefaultSize,
                                     wxDEFAULT_FRAME_STYLE | wxFRAME_SHAPED);
        SetPositon(frame_);
        frame_->Show();
        t::pumpUntil([] { return frame_->IsShownOnScreen(); });
        t::pump();
    }

    static void TearDownTestSuite()
    {
        mainFrame = nullptr;
        loginFrame = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        t::pumpUntil([] { return wxTopLevelWindows.empty(); });
        delete home_;
        home_ = nullptr;
    }

    void SetUp() override { fs::remove_all(configFolder()); }

    static std::string configFolder() { return g_basePath + "/config"; }
    static std::string settingsFile() { return configFolder() + "/systemset.ini"; }

    // Opens the dialog from item 1021, runs `act` inside its modal loop, and
    // checks that the loop returned and the dialog is gone afterwards.
    static void withDialog(const std::function<void(SystemSetDialog*)>& act)
    {
        bool reached = false;
        frame_->CallAfter([&] {
            SystemSetDialog* dialog = t::topLevel<SystemSetDialog>();
            if (!dialog) {
                ADD_FAILURE() << "no settings dialog";
                return;
            }
            reached = true;
            // Under a window manager the dialog is mapped a little after its
            // loop starts; the user meets it only then.
            t::pumpUntil([dialog] { return dialog->IsShownOnScreen(); }, std::chrono::seconds(5));
            // Its place on the screen arrives with the window manager's
            // answer, which can come after the mapping: the dialog is used
            // once its place has stayed put for a few rounds.
            wxPoint last = dialog->GetScreenPosition();
            for (int round = 0, still = 0; round < 40 && still < 3; ++round) {
                t::pump();
                const wxPoint now = dialog->GetScreenPosition();
                still = now == last ? still + 1 : 0;
                last = now;
            }
            act(dialog);
            // Whatever `act` did, the loop must end for the test to go on.
            if (dialog->IsModal())
                dialog->EndModal(0);
        });
        wxCommandEvent open(wxEVT_MENU, kMenuSettingsId);
        frame_->GetEventHandler()->ProcessEvent(open);
        EXPECT_TRUE(reached);
        t::pump();
        EXPECT_FALSE(t::topLevel<SystemSetDialog>());
    }

    static wxCheckBox* box(wxWindow* dialog, int index) { return t::byId<wxCheckBox>(dialog, 1005 + index); }

    // A click on the box as the user makes it: the state flips and the box
    // reports it.
    static void toggle(wxCheckBox* target)
    {
        target->SetValue(!target->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, target->GetId());
        event.SetInt(target->GetValue() ? 1 : 0);
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
    }

    static void click(wxWindow* dialog, int id)
    {
        wxWindow* button = wxWindow::FindWindowById(id, dialog);
        ASSERT_TRUE(button);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    static t::TempFolder* home_;
    static Login* login_;
    static MainWindowFrame* frame_;
};

t::TempFolder* SettingsDialog::home_ = nullptr;
Login* SettingsDialog::login_ = nullptr;
MainWindowFrame* SettingsDialog::frame_ = nullptr;

TEST_F(SettingsDialog, OpensFromItem1021AndStoresEachToggleAtOnce)
{
    std::string stored;
    withDialog([&](SystemSetDialog* dialog) {
        EXPECT_TRUE(dialog->IsModal());
        const wxPoint place = frame_->GetScreenPosition() + wxPoint(270, 230);
        t::pumpUntil([&] { return dialog->GetScreenPosition() == place; }, std::chrono::seconds(15));
        EXPECT_EQ(dialog->GetScreenPosition(), place);
        EXPECT_EQ(dialog->GetSize(), wxSize(480, 250));
        EXPECT_EQ(dialog->GetBackgroundColour(), wxColour(225, 225, 225));
        EXPECT_EQ(dialog->m_configPath, utf8(settingsFile()));

        auto* title = t::byId<wxStaticText>(dialog, kSystemSetTitleId);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->GetLabel(), utf8("设置"));
        EXPECT_EQ(title->GetParent(), dialog->contentWindow());
        EXPECT_TRUE(t::byId<wxButton>(dialog, kSystemSetCloseId));
        const char* const texts[] = {"开机启动Zemto云", "最小化在任务栏显示", "关闭主窗口时，退出程序"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(box(dialog, i));
            EXPECT_EQ(box(dialog, i)->GetLabel(), utf8(texts[i]));
            EXPECT_FALSE(box(dialog, i)->GetValue()); // no settings file yet
        }
        auto* ok = t::byId<myButton>(dialog, kSystemSetOkId);
        auto* cancel = t::byId<myButton>(dialog, wxID_CANCEL);
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->m_label, utf8("确定"));
        EXPECT_EQ(ok->look(), static_cast<int>(ButtonLook::Orange));
        EXPECT_EQ(cancel->m_label, utf8("取消"));
        EXPECT_EQ(cancel->look(), static_cast<int>(ButtonLook::Grey));
        // The buttons sit below the boxes, right of the middle, OK first.
        EXPECT_GT(ok->GetPosition().y, box(dialog, 2)->GetScreenPosition().y - dialog->GetScreenPosition().y);
        EXPECT_LT(ok->GetPosition().x, cancel->GetPosition().x);
        // Both stay whole inside the frame's content window.
        for (myButton* button : {ok, cancel})
            EXPECT_TRUE(wxRect(dialog->contentWindow()->GetClientSize()).Contains(button->GetRect()));
        t::saveScreenshot(dialog, "settings-dialog.png");

        toggle(box(dialog, 0));
        EXPECT_EQ(t::readText(settingsFile()), "[firstLine]\nbox1=true\n[End_firstLine]\n");
        toggle(box(dialog, 0));
        EXPECT_EQ(t::readText(settingsFile()), "[firstLine]\nbox1=false\n[End_firstLine]\n");
        toggle(box(dialog, 2));
        EXPECT_EQ(t::readText(settingsFile()),
                  "[firstLine]\nbox1=false\n[End_firstLine]\n[thirdLine]\nbox3=true\n[End_thirdLine]\n");
        toggle(box(dialog, 1));
        toggle(box(dialog, 1));
        stored = t::readText(settingsFile());
        EXPECT_EQ(stored, "[firstLine]\nbox1=false\n[End_firstLine]\n[thirdLine]\nbox3=true\n[End_thirdLine]\n"
                          "[secondLine]\nbox2=false\n[End_secondLine]\n");
        // The settings are the user's own.
        EXPECT_EQ(fs::status(configFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

        click(dialog, wxID_CANCEL);
        EXPECT_FALSE(dialog->IsModal());
    });
    // Cancel does not undo the toggles.
    EXPECT_EQ(t::readText(settingsFile()), stored);
}

TEST_F(SettingsDialog, ReopeningShowsTheStoredStates)
{
    struct Case {
        const char* name;
        const char* file; // null: no file
        bool on[3];
        int closeWith; // a button id, or 0 for a close request
    } const cases[] = {
        {"all three, second in capitals",
         "[secondLine]\nbox2=TRUE\n[End_secondLine]\n[firstLine]\nbox1=true\n[End_firstLine]\n"
         "[thirdLine]\nbox3=true\n[End_thirdLine]\n",
         {true, false, true}, kSystemSetOkId},
        {"only the third section", "[thirdLine]\nbox3=true\n[End_thirdLine]\n", {false, false, true},
         kSystemSetCloseId},
        {"values that are not true", "[firstLine]\nbox1=yes\n[End_firstLine]\n[secondLine]\nbox2=\n", {false, false, false}, 0},
        {"malformed file", "[firstLine\nbox1=true\n", {false, false, false}, wxID_CANCEL},
        {"no file", nullptr, {false, false, false}, kSystemSetOkId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(configFolder());
        if (c.file)
            t::writeText(settingsFile(), c.file);
        withDialog([&](SystemSetDialog* dialog) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(box(dialog, i)->GetValue(), c.on[i]) << "box " << i + 1;
            if (c.closeWith)
                click(dialog, c.closeWith);
            else
                dialog->Close();
            EXPECT_FALSE(dialog->IsModal());
        });
        // Opening and closing writes nothing.
        if (c.file)
            EXPECT_EQ(t::readText(settingsFile()), c.file);
        else
            EXPECT_FALSE(fs::exists(settingsFile()));
    }
    // The toggles of one opening are what the next one shows.
    withDialog([&](SystemSetDialog* dialog) {
        toggle(box(dialog, 1));
        click(dialog, kSystemSetOkId);
    });
    withDialog([&](SystemSetDialog* dialog) {
        EXPECT_FALSE(box(dialog, 0)->GetValue());
        EXPECT_TRUE(box(dialog, 1)->GetValue());
        EXPECT_FALSE(box(dialog, 2)->GetValue());
    });
}

TEST_F(SettingsDialog, AToggleThatCannotBeStoredIsUndoneAndTheUserTold)
{
    // A plain file where the settings folder should be: nothing can be made.
    t::writeText(configFolder(), "not a folder");
    withDialog([&](SystemSetDialog* dialog) {
        t::Notice notice;
        wxTEST_DIALOG(toggle(box(dialog, 1)), t::ExpectNotice(&notice));
        EXPECT_FALSE(box(dialog, 1)->GetValue());
        EXPECT_EQ(notice.caption, utf8("Zemto云"));
        EXPECT_EQ(notice.message, utf8("设置无法保存，请稍后再试!"));
        EXPECT_EQ(notice.button, utf8("确定")) << "the interface is Chinese throughout";
        // A settings file elsewhere, as a test or another caller may choose:
        // stored, and no message.
        dialog->m_configPath = utf8(home_->path() + "/elsewhere.ini");
        toggle(box(dialog, 1));
        EXPECT_TRUE(box(dialog, 1)->GetValue());
        click(dialog, kSystemSetOkId);
    });
    EXPECT_EQ(t::readText(configFolder()), "not a folder");
    EXPECT_EQ(t::readText(home_->path() + "/elsewhere.ini"), "[secondLine]\nbox2=true\n[End_secondLine]\n");
    fs::remove(configFolder());
}

TEST_F(SettingsDialog, KeysOnTheFirstBoxDoNothingButFocusKeysPass)
{
    withDialog([&](SystemSetDialog* dialog) {
        wxCheckBox* first = box(dialog, 0);
        // Each key as the toolkit first offers it to the box: swallowed, or
        // passed on to the dialog.
        struct Key {
            int code;
            bool passes;
        } const keys[] = {{WXK_SPACE, false}, {'A', false}, {WXK_RETURN, false}, {WXK_DELETE, false},
                          {WXK_TAB, true},    {WXK_ESCAPE, true}};
        for (const Key& key : keys) {
            wxKeyEvent event(wxEVT_CHAR_HOOK);
            event.m_keyCode = key.code;
            event.SetEventObject(first);
            first->GetEventHandler()->ProcessEventLocally(event);
            EXPECT_EQ(event.GetSkipped(), key.passes) << key.code;
        }
        // A real space bar on the focused box: no toggle, nothing stored.
        first->SetFocus();
        t::pump();
        wxUIActionSimulator keyboard;
        keyboard.Char(WXK_SPACE);
        t::pump();
        EXPECT_FALSE(first->GetValue());
        EXPECT_FALSE(fs::exists(settingsFile()));
        click(dialog, kSystemSetCloseId);
    });
}

TEST_F(SettingsDialog, FromTheKeyboardTabGoesRoundEnterConfirmsEscapeCancels)
{
    const std::string stored = "[secondLine]\nbox2=true\n[End_secondLine]\n";
    struct Case {
        const char* name;
        std::vector<int> tabs; // the ids the focus visits, Tab by Tab
        int last;              // the key that ends the dialog
        int result;
    } const cases[] = {
        // Round every control and on to the first box, whose own key filter
        // lets Escape through.
        {"Escape", {wxID_CANCEL, 1005, 1006, 1007, kSystemSetCloseId, kSystemSetOkId, wxID_CANCEL, 1005},
         WXK_ESCAPE, wxID_CANCEL},
        {"Enter", {}, WXK_RETURN, kSystemSetOkId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::writeText(settingsFile(), stored);
        withDialog([&](SystemSetDialog* dialog) {
            wxUIActionSimulator user;
            // Without a window manager the keyboard follows the pointer.
            user.MouseMove(dialog->GetScreenPosition() + wxPoint(40, 200));
            auto focusIs = [](int id) {
                return t::pumpUntil(
                    [id] { return wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == id; },
                    std::chrono::seconds(15));
            };
            // The keyboard is in the dialog, on its default button.
            EXPECT_TRUE(focusIs(kSystemSetOkId));
            for (int id : c.tabs) {
                user.Char(WXK_TAB);
                EXPECT_TRUE(focusIs(id)) << "after Tab: " << id;
            }
            if (c.tabs.empty()) {
                user.Char(WXK_TAB, wxMOD_SHIFT);
                EXPECT_TRUE(focusIs(kSystemSetCloseId)) << "Shift+Tab goes round backwards";
                user.Char(WXK_TAB);
                EXPECT_TRUE(focusIs(kSystemSetOkId));
            }
            user.Char(c.last);
            ASSERT_TRUE(t::pumpUntil([dialog] { return !dialog->IsModal(); }, std::chrono::seconds(15)));
            EXPECT_EQ(dialog->GetReturnCode(), c.result);
        });
        EXPECT_EQ(t::readText(settingsFile()), stored) << "nothing is written";
    }
}

TEST_F(SettingsDialog, DragsWithinTheSameBoundsAsTheAboutBox)
{
    withDialog([&](SystemSetDialog* dialog) {
        wxWindow* content = dialog->contentWindow();
        const wxPoint start = dialog->GetPosition();
        EXPECT_EQ(dialog->dragBase(), start);
        auto at = [&](const wxPoint& screen) { return screen - dialog->GetPosition(); };
        const wxPoint grip = start + wxPoint(10, 10);
        t::sendMouse(content, wxEVT_LEFT_DOWN, at(grip), true);
        EXPECT_TRUE(content->HasCapture());
        t::sendMouse(content, wxEVT_MOTION, at(grip + wxPoint(-72, 411)), true);
        EXPECT_EQ(dialog->GetPosition(), start + wxPoint(-72, 411));
        t::sendMouse(content, wxEVT_MOTION, at(grip + wxPoint(0, 412)), true); // y = base + 412: outside
        EXPECT_EQ(dialog->GetPosition(), start + wxPoint(-72, 411));
        t::sendMouse(content, wxEVT_LEFT_UP, at(grip));
        EXPECT_FALSE(content->HasCapture());

        // A drag started on the title text follows the pointer from where
        // that press caught the dialog, not from the grip of the drag before.
        auto* title = t::byId<wxStaticText>(dialog, kSystemSetTitleId);
        ASSERT_TRUE(title);
        const wxPoint before = dialog->GetPosition();
        const wxPoint press = title->GetScreenPosition() + wxPoint(5, 5);
        t::sendMouse(title, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
        EXPECT_TRUE(content->HasCapture());
        // The motion comes to the content, which holds the capture.
        t::sendMouse(content, wxEVT_MOTION, content->ScreenToClient(press + wxPoint(30, -20)), true);
        EXPECT_EQ(dialog->GetPosition(), before + wxPoint(30, -20));
        t::sendMouse(content, wxEVT_LEFT_UP, content->ScreenToClient(press + wxPoint(30, -20)));
        EXPECT_FALSE(content->HasCapture());
        // Motion with the button held that no press on the dialog started
        // (a press on a button) moves nothing.
        t::sendMouse(content, wxEVT_MOTION, content->ScreenToClient(press), true);
        EXPECT_EQ(dialog->GetPosition(), before + wxPoint(30, -20));
        click(dialog, kSystemSetOkId);
    });
}

} // namespace
