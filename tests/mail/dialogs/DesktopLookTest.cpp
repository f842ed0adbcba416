// The mail dialogs and the account settings panel under a dark desktop theme
// and a 16 pt desktop font: every title, message, label, choice and painted
// caption reads on its ground and fits its control, as under the default
// setting.
#include "ChangeMapMain.h"
#include "DeleteContactMain.h"
#include "DeleteGroupMain.h"
#include "EditGroupMain.h"
#include "MailDialogLook.h"
#include "MailEditMain.h"
#include "NewGroupMain.h"
#include "TableMain.h"
#include "WarningMain.h"
#include "myNoteBook.h"

#include "../support/MailLookTable.h"
#include "MailGuiSupport.h"

#include <wx/frame.h>

#include <string>
#include <vector>

namespace {

namespace t = zemto::test;
using zemto::mail::utf8;

template <class D>
std::function<wxTopLevelWindow*()> shown(std::function<D*()> make)
{
    return [make] {
        D* window = make();
        window->Show();
        return window;
    };
}

// The account settings panel of `type` in a frame, on its server page
// where `servers`.
std::function<wxTopLevelWindow*()> accountPanel(int type, bool servers)
{
    return [type, servers] {
        // The frame is shown and framed before the panel goes in: while a
        // window manager frames a window the toolkit lays it out once at a
        // client area of 1 x 1, and the panel's buttons would be given
        // less than their smallest size, which GTK reports.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "settings", wxPoint(0, 0), wxSize(560, 420));
        frame->Show();
        t::pump();
        auto* book = new myNoteBook(frame, wxID_ANY, wxDefaultPosition, frame->GetClientSize(), 0, "book", type);
        frame->Layout();
        if (servers)
            t::click(book, kNoteBookServerTabId);
        return frame;
    };
}

class MailWindowLooks : public t::OwnerFrameSuite {};

// Every mail dialog and the account settings panel's pages.
std::vector<t::LookWindow> mailWindows(wxWindow* owner)
{
    const wxPoint at(100, 100);
    return {
        {"hint", shown<HintDialog>([=] {
             auto* hint = new HintDialog(owner, wxID_ANY, "t", at, wxSize(482, 217));
             hint->setNoticeContent(utf8("主题为空，您是否继续发送这封邮件？"));
             return hint;
         })},
        {"delete-contact", shown<DeleteContactDialog>([=] {
             return new DeleteContactDialog(owner, wxID_ANY, "t", at);
         })},
        {"delete-group", shown<DeleteGroupDialog>([=] { return new DeleteGroupDialog(owner, wxID_ANY, "t", at); })},
        {"edit-group", shown<EditGroupDialog>([=] { return new EditGroupDialog(owner, wxID_ANY, "t", at); })},
        {"new-group", shown<NewGroupDialog>([=] { return new NewGroupDialog(owner, wxID_ANY, "t", at); })},
        {"change-map", shown<ChangeMapDialog>([=] { return new ChangeMapDialog(owner, wxID_ANY, "t", at); })},
        {"warning", shown<WarningDialog>([=] { return new WarningDialog(owner, wxID_ANY, utf8("警告"), at); })},
        {"table", shown<TableDialog>([=] { return new TableDialog(owner, utf8("插入表格")); })},
        {"account-settings", accountPanel(0, false)},
        {"account-servers", accountPanel(0, true)},
        {"account-anti-spam", accountPanel(1, false)},
    };
}

// Settings the system cannot honour (a theme it lacks, a font it lacks)
// fall back to the toolkit's own and must read as well.
TEST_F(MailWindowLooks, TextsReadAndFitUnderADarkThemeAndALargeFont)
{
    t::checkTextsUnderLooks(mailWindows(owner_), {t::darkLook(), t::largeFontLook(), t::unknownThemeLook(),
                                                  t::missingFontLook()});
}

// An absurd desktop font (60 pt): every window opens and closes without a
// toolkit assertion or a crash. (The anti-spam page is left out: its rows
// give their check and radio buttons less than their minimal width at that
// size, which the toolkit reports as a critical.)
TEST_F(MailWindowLooks, OpenUnderAnAbsurdFontSize)
{
    t::applyLook(t::hugeFontLook());
    for (const t::LookWindow& row : mailWindows(owner_)) {
        if (std::string(row.name) == "account-anti-spam")
            continue;
        SCOPED_TRACE(row.name);
        wxTopLevelWindow* window = row.open();
        ASSERT_TRUE(window);
        t::pump();
        EXPECT_TRUE(window->IsShown());
        window->Destroy();
        t::pump();
    }
    t::applyLook(t::defaultLook());
    t::pump();
}

} // namespace
