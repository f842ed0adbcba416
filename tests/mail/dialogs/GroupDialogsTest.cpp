// The group dialogs on a real group file in a temporary data folder: names
// added by the new-group dialog (button and Enter), names it refuses with a
// visible notice while the file stays as it was, and what the editing
// dialog keeps.
#include "EditGroupMain.h"
#include "GroupList.h"
#include "MailDialogLook.h"
#include "NewGroupMain.h"

#include "MailGuiSupport.h"

#include "database/CreateDB.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

namespace t = zemto::test;
using zemto::mail::utf8;

// The dialogs' output is compared with this text byte for byte, so spacing, section lines and the
// final newline all count. Names in `list` are joined by a bare comma, as in "同事,家人".
std::string groupFile(const std::string& list)
{
    return "[Group]\nm_group=" + list + "\n[End_Group]\n";
}

// Points the global g_basePath at a temporary folder for each test, so the dialogs work on a group
// file of the test's own.
class GroupDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the redirect so that TearDown can restore it, even after a test points
        // g_basePath somewhere else again.
        savedBase = g_basePath;
        g_basePath = home.path();
        // Only the folder is made, not group.ini, so the first name added in a test also has to
        // create the file.
        std::filesystem::create_directories(home.path() + "/config");
    }
    void TearDown() override { g_basePath = savedBase; }

    std::string file() const { return home.path() + "/config/group.ini"; }

    // Types `name` into a new-group dialog, confirms it (button 3004, or
    // Enter in the box), and returns the modal result; `notice` receives
    // the red notice when one shows.
    int offer(const std::string& name, std::string& notice, bool withEnter = false)
    {
        auto* dialog = new NewGroupDialog(nullptr, wxID_ANY, "t");
        // The path is expected to follow g_basePath, which therefore has to be set before the
        // dialog is constructed.
        EXPECT_EQ(dialog->m_groupFile, zemto::mail::groupFilePath(g_basePath));
        EXPECT_FALSE(dialog->errorText()->IsShown());
        notice.clear();
        const int result = t::runModal(dialog, [&](wxDialog* d) {
            // Focus can arrive only once pending events have run, so they are pumped before the
            // check.
            t::pumpUntil([&] { return wxWindow::FindFocus() == dialog->textBox(); });
            EXPECT_EQ(wxWindow::FindFocus(), dialog->textBox()) << "the box has the focus when the dialog opens";
            dialog->textBox()->ChangeValue(wxString::FromUTF8(name));
            if (withEnter) {
                // The Enter event is built by hand and handled before ProcessEvent returns, so the
                // outcome can be checked straight afterwards, as after the button click.
                wxCommandEvent enter(wxEVT_TEXT_ENTER, kNewGroupTextId);
                enter.SetEventObject(dialog->textBox());
                dialog->textBox()->GetEventHandler()->ProcessEvent(enter);
            } else {
                t::click(d, kNewGroupAddId);
            }
            // An accepted name has already ended the modal loop here. A refused one leaves the
            // dialog open with its notice, and it is cancelled below so that the loop ends; a
            // refusal therefore comes back as wxID_CANCEL.
            if (d->IsModal() && dialog->errorText()->IsShown()) {
                notice = dialog->errorText()->GetLabel().utf8_string();
                EXPECT_EQ(dialog->textBox()->GetValue(), wxString::FromUTF8(name)) << "the typed text stays";
                t::pump();
                t::saveScreenshot(d, "mail-new-group-refused.png");
                t::click(d, wxID_CANCEL);
            }
        });
        delete dialog;
        return result;
    }

    std::string savedBase;
    t::TempFolder home;
};

TEST_F(GroupDialogs, NewGroupAddsNamesInOrderAndRefusesExistingOnes)
{
    std::string notice;
    EXPECT_EQ(offer("同事", notice), wxID_OK);
    EXPECT_EQ(t::readText(file()), groupFile("同事"));
    EXPECT_EQ(offer("家人", notice, true), wxID_OK);
    EXPECT_EQ(t::readText(file()), groupFile("同事,家人"));

    // Each row runs against the stored list "同事,家人". " 同事 " counts as a duplicate despite its
    // blanks, and "所有联系人" is refused as existing although the file doesn't hold it. A comma is the
    // list's separator, so "甲,乙" would read back as two names.
    struct Refused {
        const char* name;
        const char* notice;
    } const refused[] = {
        {"家人", "该分组已经存在，请重新输入! "},
        {" 同事 ", "该分组已经存在，请重新输入! "},
        {"所有联系人", "该分组已经存在，请重新输入! "},
        {"", "分组名称不能为空，请重新输入! "},
        {"甲,乙", "分组名称不能包含逗号，请重新输入! "},
        {"甲\n乙", "分组名称不能包含换行等控制字符，请重新输入! "},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(offer(r.name, notice), wxID_CANCEL);
        EXPECT_EQ(notice, r.notice);
        EXPECT_EQ(t::readText(file()), groupFile("同事,家人"));
    }
    // Refusals must not block later additions: a new name still goes to the end of the list.
    EXPECT_EQ(offer("朋友", notice), wxID_OK);
    EXPECT_EQ(t::readText(file()), groupFile("同事,家人,朋友"));
}

TEST_F(GroupDialogs, BadGroupFilesAreReportedAndLeftUnchanged)
{
    // The first list is 1096 letters plus the 4 bytes of ",bcd", 1,100 in all. The second file
    // lacks the bracket that closes its section name.
    struct Case {
        const char* name;
        std::string content;
        const char* notice;
    } const cases[] = {
        {"list of 1,100 bytes", groupFile(std::string(1096, 'a') + ",bcd"), "分组太多，无法再添加分组! "},
        {"malformed file", "[Group\nm_group=同事\n", "分组文件无法读取，未作修改! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::writeText(file(), c.content);
        std::string notice;
        EXPECT_EQ(offer("家人", notice), wxID_CANCEL);
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(t::readText(file()), c.content);
    }
}

TEST_F(GroupDialogs, AListThatCannotBeStoredIsReported)
{
    g_basePath = home.path() + "/missing"; // no data folder to make the list in
    std::string notice;
    EXPECT_EQ(offer("同事", notice), wxID_CANCEL);
    EXPECT_EQ(notice, "分组无法保存，请稍后再试! ");
    // The failed save must not create the missing data folder either.
    EXPECT_FALSE(t::exists(home.path() + "/missing"));
}

TEST_F(GroupDialogs, EditGroupKeepsTheTypedTextAsTyped)
{
    auto* dialog = new EditGroupDialog(nullptr, wxID_ANY, "t");
    const int result = t::runModal(dialog, [&](wxDialog* d) {
        t::pumpUntil([&] { return wxWindow::FindFocus() == dialog->textBox(); });
        EXPECT_EQ(wxWindow::FindFocus(), dialog->textBox());
        dialog->textBox()->ChangeValue(utf8("  新名字 "));
        t::click(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // The outer blanks are kept here, unlike the new-group check, which ignores them. The field is
    // read before the dialog is deleted.
    EXPECT_EQ(dialog->m_groupName, utf8("  新名字 "));
    delete dialog;
    EXPECT_FALSE(t::exists(file())) << "editing writes no list";
}

} // namespace
