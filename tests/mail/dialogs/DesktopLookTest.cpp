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
        auto* frame = new wxFrame(nullptr, wxID_ANY, "settings", wxPoint(0, 0), wxSize(560, 420));
        auto* book = new myNoteBook(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "book", type);
        if (servers)
            t::click(book, kNoteBookServerTabId);
        frame->Show();
        return frame;
    };
}

class MailWindowLooks : public t::OwnerFrameSuite {};

TEST_F(MailWindowLooks, TextsReadAndFitUnderADarkThemeAndALargeFont)
{
    const wxPoint at(100, 100);
    const std::vector<t::LookWindow> windows = {
        {"hint", shown<HintDialog>([&] {
             auto* hint = new HintDialog(owner_, wxID_ANY, "t", at, wxSize(482, 217));
             hint->setNoticeContent(utf8("主题为空，您是否继续发送这封邮件？"));
             return hint;
         })},
        {"delete-contact", shown<DeleteContactDialog>([&] {
             return new DeleteContactDialog(owner_, wxID_ANY, "t", at);
         })},
        {"delete-group", shown<DeleteGroupDialog>([&] { return new DeleteGroupDialog(owner_, wxID_ANY, "t", at); })},
        {"edit-group", shown<EditGroupDialog>([&] { return new EditGroupDialog(owner_, wxID_ANY, "t", at); })},
        {"new-group", shown<NewGroupDialog>([&] { return new NewGroupDialog(owner_, wxID_ANY, "t", at); })},
        {"change-map", shown<ChangeMapDialog>([&] { return new ChangeMapDialog(owner_, wxID_ANY, "t", at); })},
        {"warning", shown<WarningDialog>([&] { return new WarningDialog(owner_, wxID_ANY, utf8("警告"), at); })},
        {"table", shown<TableDialog>([&] { return new TableDialog(owner_, utf8("插入表格")); })},
        {"account-settings", accountPanel(0, false)},
        {"account-servers", accountPanel(0, true)},
        {"account-anti-spam", accountPanel(1, false)},
    };
    t::checkTextsUnderLooks(windows, {t::darkLook(), t::largeFontLook()});
}

} // namespace
