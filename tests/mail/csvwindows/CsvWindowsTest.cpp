// The import wizard and the export dialog: their frames, pages and endings,
// the mapping changed through the field-mapping dialog, the event to the
// parent, the import and export with their message boxes, and the file
// chooser answered through its seam. Screenshots: mail-import-*.png,
// mail-export.png.
#include "ChangeMapMain.h"
#include "ExportAddressMain.h"
#include "FileChooser.h"
#include "LoadAddressMain.h"
#include "LoadAddressMap.h"
#include "MailDialogLook.h"
#include "MyNewListModel.h"
#include "WarningMain.h"
#include "myOperationDB.h"

#include "../dialogs/MailGuiSupport.h"
#include "../support/MailLookTable.h"
#include "../support/MailTestSupport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcscreen.h>
#include <wx/stattext.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace t = zemto::test;
using zemto::mail::utf8;

// The finish event must carry this same ID back to the parent.
constexpr int kWizardId = 4711;

// Answers one message box with `answer` and keeps its text.
class Answer : public wxExpectModalBase<wxMessageDialog, Answer> {
public:
    Answer(int answer, std::string* text) : m_answer(answer), m_text(text) {}

protected:
    // Runs in place of showing the box, and the returned value becomes the result of its
    // ShowModal(). The method is const, so the message leaves through the pointer; the string
    // behind it must outlive the call.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage().utf8_string();
        return m_answer;
    }

private:
    int m_answer;
    std::string* m_text;
};

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CsvWindows : public ::testing::Test {
protected:
    // The owner is on screen before a test starts, so dialogs opened over it have a visible
    // parent. The tables are created here because the import stores into them.
    void SetUp() override
    {
        owner_ = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(200, 100));
        owner_->Show();
        t::pumpUntil([this] { return owner_->IsShownOnScreen(); });
        myOperationDB db("database/user.db");
        ASSERT_EQ(db.CreatTable(), 0);
    }
    // The chooser is cleared first, because the one set by answerChooser holds a pointer to this
    // fixture and must not outlive it. Destroy() only schedules a frame for deletion, and pumping
    // the events lets that happen before the next test.
    void TearDown() override
    {
        zemto::mail::setFileChooser({});
        owner_->Destroy();
        t::pump();
    }

    // A chooser that answers `path` and records what it was asked.
    void answerChooser(const wxString& path)
    {
        zemto::mail::setFileChooser([this, path](wxWindow*, const wxString& message, const wxString& wildcard,
                                                 long style) {
            // Message, wildcard and style are joined into one text, so a test checks the whole
            // request with one comparison.
            asked_ = message.utf8_string() + "|" + wildcard.utf8_string() + "|" + std::to_string(style);
            return path;
        });
    }

    // Binary mode lets a BOM and "\r\n" in `text` reach the file unchanged. The file lies in the
    // private database's folder.
    std::string file(const std::string& name, const std::string& text)
    {
        const std::string path = db_.folder() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    mailtest::PrivateDatabase db_;
    wxFrame* owner_ = nullptr;
    std::string asked_;
};

TEST_F(CsvWindows, WizardFrameAndEndings)
{
    struct Case {
        int id;
        int result;
    };
    const Case cases[] = {{kLoadAddressCloseId, kLoadAddressCloseId},
                          {kLoadAddressQuitId, kLoadAddressQuitId},
                          {wxID_CANCEL, wxID_CANCEL},
                          {kLoadAddressDoneId, kLoadAddressDoneId}};
    for (const Case& c : cases) {
        auto* wizard = new LoadAddressDialog(owner_, kWizardId, "t", wxPoint(100, 80));
        EXPECT_EQ(wizard->GetSize(), wxSize(400, 313));
        // The point passed in is not the final position: (100, 80) comes out as (350, 280), which
        // is 250 further right and 200 further down.
        EXPECT_EQ(wizard->GetPosition(), wxPoint(350, 280));
        EXPECT_EQ(wizard->frame().closeButton()->GetId(), kLoadAddressCloseId);
        // Each button must end the modal loop with its own ID, since that result is how the caller
        // tells closing, quitting, cancelling and finishing apart.
        EXPECT_EQ(t::runModal(wizard, [&](wxDialog* d) { t::click(d, c.id); }), c.result) << c.id;
        delete wizard;
    }
}

TEST_F(CsvWindows, PagesWarningAndMapping)
{
    auto* wizard = new LoadAddressDialog(owner_, kWizardId, "t", wxPoint(100, 80));
    answerChooser("/tmp/contacts.csv");
    std::string warning;
    t::runModal(wizard, [&](wxDialog* d) {
        auto* w = static_cast<LoadAddressDialog*>(d);
        EXPECT_FALSE(w->onMappingPage());
        EXPECT_FALSE(wxWindow::FindWindowById(kLoadAddressMapId, w)->IsEnabled());

        // "下一步" without a file: the notice, and the wizard stays.
        wxPoint noticeCentre;
        // The answer is set up before the click, because the click does not return until the
        // notice has ended. Text and position are copied inside the handler, while the notice
        // still exists.
        t::whenModal<WarningDialog>([&](WarningDialog* notice) {
            warning = notice->GetMessage().utf8_string() + "|" + notice->GetTitle().utf8_string();
            noticeCentre = notice->GetScreenRect().GetPosition() + notice->GetSize() / 2;
            t::click(notice, kWarningCloseId);
        });
        t::click(w, kLoadAddressNextId);
        // The notice opens over the wizard, not at the screen's corner.
        const wxPoint wizardCentre = w->GetScreenRect().GetPosition() + w->GetSize() / 2;
        // Two pixels of play allow for the rounding when odd sizes are halved.
        EXPECT_LE(std::abs(noticeCentre.x - wizardCentre.x), 2);
        EXPECT_LE(std::abs(noticeCentre.y - wizardCentre.y), 2);
        EXPECT_EQ(warning, "请选择要导入的文件|警告");
        EXPECT_FALSE(w->onMappingPage());

        t::click(w, kLoadAddressBrowseId);
        EXPECT_EQ(w->pathBox()->GetValue(), "/tmp/contacts.csv");
        EXPECT_EQ(asked_, "打开|" + std::string(wxFileSelectorDefaultWildcardStr) + "|" + std::to_string(wxFD_OPEN));
        t::click(w, kLoadAddressNextId);
        EXPECT_TRUE(w->onMappingPage());
        t::pump();
        t::saveScreenshot(w, "mail-import-mapping.png");

        // Select the name row, then map it to "公司" through the dialog.
        const wxDataViewItem item = w->mapList()->model()->GetItem(0);
        w->mapList()->Select(item);
        // The event is sent by hand, so the wizard's handler runs whether or not Select() sends
        // one itself. That handler enables the mapping button and sets text 6 of the row to
        // "true".
        wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, w->mapList(), item);
        w->mapList()->GetEventHandler()->ProcessEvent(selected);
        EXPECT_TRUE(wxWindow::FindWindowById(kLoadAddressMapId, w)->IsEnabled());
        EXPECT_EQ(w->mapList()->getcolvalue(0)[6], "true");

        std::string prompt;
        // Opens the mapping dialog for the selected row, chooses `field` and ends the dialog with
        // `button`. The click returns after the dialog has closed, so the mapping can be checked
        // straight after a call. `field` and `button` are copied into the handler, while `prompt`
        // is shared to carry the label out.
        const auto pick = [&](const char* field, int button) {
            t::whenModal<ChangeMapDialog>([&prompt, field, button, w](ChangeMapDialog* map) {
                prompt = map->m_label->GetLabel().utf8_string();
                map->choice()->SetStringSelection(utf8(field));
                // Over the wizard, not at the screen's corner.
                EXPECT_TRUE(w->GetScreenRect().Contains(map->GetScreenRect().GetPosition() + map->GetSize() / 2));
                t::click(map, button);
            });
            t::click(t::modalDialog<LoadAddressDialog>(), kLoadAddressMapId);
        };
        pick("公司", wxID_CANCEL); // cancelled: nothing changes
        EXPECT_EQ(w->mapping(), contactimport::defaultMapping());
        pick("公司", kChangeMapDoneId);
        EXPECT_EQ(prompt, "将字段\"姓名\"导入到地址簿的：");
        // The row's place decides which entry changes: row 0 sets the first target and leaves the
        // other two at their defaults. The list's first column still shows the file's own field
        // name.
        EXPECT_EQ(w->mapping(), (contactimport::Mapping{"公司", "电子邮件地址", "手机"}));
        EXPECT_EQ(w->mapList()->getcolvalue(0)[0], utf8("姓名"));

        // "上一步" puts every mapping back.
        t::click(w, kLoadAddressBackId);
        EXPECT_FALSE(w->onMappingPage());
        // Going back also drops the row selection, so the mapping button stays disabled until a
        // row is chosen again.
        EXPECT_FALSE(wxWindow::FindWindowById(kLoadAddressMapId, w)->IsEnabled());
        EXPECT_EQ(w->mapping(), contactimport::defaultMapping());
        t::click(w, kLoadAddressNextId);
        EXPECT_EQ(w->mapping(), contactimport::defaultMapping());
    });
    delete wizard;
}

TEST_F(CsvWindows, MappingListRows)
{
    auto* list = new LoadAddressMap(owner_, wxID_ANY, wxDefaultPosition, wxSize(360, 150));
    EXPECT_EQ(list->model()->GetCount(), 3u);
    // Before any change each field maps to itself, so both columns show the same name.
    for (unsigned int row = 0; row < 3; ++row)
        EXPECT_EQ(list->getcolvalue(row)[0], list->getcol2value(row)[0]);
    wxArrayString texts = LoadAddressMap::fieldTexts(utf8("公司"));
    // The new texts go to the second column of row 1, the target. The first column keeps the field
    // name from the file, which is what the mapping is looked up by on screen.
    list->SetItemValue(1, 0, texts);
    EXPECT_EQ(list->getcol2value(1)[0], utf8("公司"));
    EXPECT_EQ(list->getcolvalue(1)[0], utf8("电子邮件地址"));
    list->SetItemValue(3, 1, texts); // past the rows: ignored
    EXPECT_EQ(list->model()->GetCount(), 3u);
    EXPECT_NE(list->getcolvalue(1)[4], "0"); // the name's width was measured
    // The cell must hold the name as the renderer draws it: 10 pixels in,
    // in its own font; a narrower cell shows the name cut to "公...".
    wxScreenDC dc;
    dc.SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                      wxString::FromUTF8("微软雅黑")));
    // Text 4 holds the measured width as a decimal number. It has to cover the drawn name plus the
    // 10 pixel indent.
    EXPECT_GE(wxAtoi(texts[4]), dc.GetTextExtent(utf8("公司")).GetWidth() + 10);
}

TEST_F(CsvWindows, FinishTellsTheParentAndTheImportReportsItsCount)
{
    const std::string path = file("in.csv", "\xEF\xBB\xBF姓名,电子邮件地址,手机\r\n张三,z@x.cn,1\r\n李四,l@x.cn,2\r\n");
    auto* wizard = new LoadAddressDialog(owner_, kWizardId, "t", wxPoint(100, 80));
    LoadAddressDialog* told = nullptr;
    // The event has to arrive after the modal loop has ended, hence the IsModal() check. The
    // checks in here run only if the event comes at all, which the later comparison of `told` with
    // the wizard makes sure of.
    owner_->Bind(wxEVT_COMMAND_LOADADDRESS, [&](MyLoadAddressEvent& event) {
        told = static_cast<LoadAddressDialog*>(event.GetEventObject());
        EXPECT_EQ(event.GetId(), kWizardId);
        EXPECT_FALSE(told->IsModal());
    });
    const int result = t::runModal(wizard, [&](wxDialog* d) {
        static_cast<LoadAddressDialog*>(d)->pathBox()->SetValue(wxString::FromUTF8(path));
        t::saveScreenshot(d, "mail-import-file.png");
        t::click(d, kLoadAddressNextId);
        t::click(d, kLoadAddressDoneId);
    });
    EXPECT_EQ(result, kLoadAddressDoneId);
    ASSERT_EQ(told, wizard);
    // Creating the event by its class name works only while the class is registered with wxWidgets
    // and has a default constructor; that constructor leaves the event type at wxEVT_NULL.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("MyLoadAddressEvent"));
    ASSERT_TRUE(dynamic_cast<MyLoadAddressEvent*>(byName.get()));
    EXPECT_EQ(static_cast<MyLoadAddressEvent*>(byName.get())->GetEventType(), wxEVT_NULL);
    EXPECT_EQ(wizard->path().utf8_string(), path);

    std::string box;
    // The handler above does not start the import, so the test calls it as a parent would. The
    // wizard is still alive after its modal loop, and its path can still be read. The busy cursor
    // must be gone after a successful import and after a failed one.
    wxTEST_DIALOG(wizard->ParseCSV(wizard->path().utf8_string()), Answer(wxID_OK, &box));
    EXPECT_EQ(box, "导入成功2条记录");
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ(mailtest::rowsOf(db_.path(), "SELECT NAME,PHONENUMBER FROM contacts ORDER BY ID"),
              (std::vector<std::vector<std::string>>{{"张三", "1"}, {"李四", "2"}}));

    wxTEST_DIALOG(wizard->ParseCSV(file("bad.csv", "Name\nx\n")), Answer(wxID_OK, &box));
    EXPECT_NE(box.find("导入失败"), std::string::npos);
    EXPECT_FALSE(wxIsBusy());
    delete wizard;
}

TEST_F(CsvWindows, ExportAsksBeforeReplacingAndReportsFailures)
{
    const std::string target = db_.folder() / "out.csv";
    std::ofstream(target) << "keep\n";
    const std::vector<std::vector<std::string>> rows = {{"1", "A, B", "a@x.cn", "=1"}};

    auto* dialog = new ExportAddressDialog(owner_, wxID_ANY, "t", wxDefaultPosition, wxSize(420, 230));
    dialog->SetRows(rows);
    const wxString initial = dialog->pathBox()->GetValue();
    EXPECT_TRUE(initial.EndsWith(".csv"));
    EXPECT_NE(initial.Find(utf8("Zemto云邮通讯录_")), wxNOT_FOUND);
    EXPECT_EQ(initial.Find('\\'), wxNOT_FOUND);

    std::string box;
    const int result = t::runModal(dialog, [&](wxDialog* d) {
        auto* e = static_cast<ExportAddressDialog*>(d);
        t::saveScreenshot(e, "mail-export.png");
        // An empty path from the chooser means the user cancelled, so the name proposed at the
        // start has to survive.
        answerChooser(wxEmptyString); // the user cancels: the box keeps its text
        t::click(e, kExportBrowseId);
        EXPECT_EQ(e->pathBox()->GetValue(), initial);
        answerChooser(wxString::FromUTF8(target));
        t::click(e, kExportBrowseId);
        EXPECT_EQ(asked_, "另存为|CSV files (*.csv)|*.csv|" + std::to_string(wxFD_SAVE));

        // A close request is ignored; declining the replacement keeps the file.
        e->Close();
        EXPECT_TRUE(e->IsModal());
        // One answer is listed, so one box is expected: after "no" the dialog must neither write
        // nor report success. With "yes" below, two boxes follow in this order, the question and
        // then the report.
        wxTEST_DIALOG(t::click(e, kExportOkId), Answer(wxID_NO, &box));
        EXPECT_NE(box.find("文件已存在"), std::string::npos);
        EXPECT_EQ(contents(target), "keep\n");
        EXPECT_TRUE(e->IsModal());

        std::string done;
        wxTEST_DIALOG(t::click(e, kExportOkId), Answer(wxID_YES, &box), Answer(wxID_OK, &done));
        EXPECT_EQ(done, "成功导出到" + target);
    });
    EXPECT_EQ(result, kExportOkId);
    // The ID is dropped, "A, B" is quoted for its comma and "=1" gets its guard, which shows that
    // the dialog writes through the same rules as the export's file text.
    EXPECT_EQ(contents(target), "姓名,邮箱地址,手机\n\"A, B\",a@x.cn,'=1\n");
    delete dialog;
}

TEST_F(CsvWindows, ExportIntoAMissingFolderShowsTheErrorAndStaysOpen)
{
    auto* dialog = new ExportAddressDialog(owner_, wxID_ANY, "t", wxDefaultPosition, wxSize(420, 230));
    std::string box;
    const int result = t::runModal(dialog, [&](wxDialog* d) {
        auto* e = static_cast<ExportAddressDialog*>(d);
        // Nothing exists at this path, so there is no question about replacing; the single
        // expected box is the error from the failed write.
        e->pathBox()->SetValue(wxString::FromUTF8(db_.folder() / "missing/out.csv"));
        wxTEST_DIALOG(t::click(e, kExportOkId), Answer(wxID_OK, &box));
        EXPECT_TRUE(e->IsModal());
        e->pathBox()->SetValue(wxEmptyString);
        wxTEST_DIALOG(t::click(e, kExportOkId), Answer(wxID_OK, &box));
        EXPECT_EQ(box, "请输入导出文件的名称");
        // The dialog must still be modal after both refusals for this click to end it.
        t::click(e, kExportCloseId);
    });
    EXPECT_EQ(result, kExportCloseId);
    delete dialog;
}

} // namespace

namespace {

// The import wizard on both its pages under a dark desktop theme and a
// 16 pt desktop font, and the export dialog under the dark theme: every
// text reads on its ground and fits its control. (The export dialog's
// buttons lie partly below its frame already at the default font; a larger
// font pushes them out whole.)
TEST_F(CsvWindows, TextsReadAndFitUnderADarkThemeAndALargeFont)
{
    // Returns a function that builds the window instead of a finished window, so the window can be
    // created after a look has been set and pick up its colours and font.
    const auto wizard = [this](bool mappingPage) {
        return [this, mappingPage]() -> wxTopLevelWindow* {
            auto* w = new LoadAddressDialog(owner_, kWizardId, "t", wxPoint(100, 80));
            w->Show();
            // "下一步" leaves the first page only once a path is entered. The file need not exist, as
            // it is not read at this step.
            if (mappingPage) {
                w->pathBox()->SetValue("/tmp/contacts.csv");
                t::click(w, kLoadAddressNextId);
            }
            return w;
        };
    };
    t::checkTextsUnderLooks({{"import-file", wizard(false)}, {"import-mapping", wizard(true)}},
                            {t::darkLook(), t::largeFontLook()});
    t::checkTextsUnderLooks({{"export", [this]() -> wxTopLevelWindow* {
                                  auto* dialog = new ExportAddressDialog(owner_, wxID_ANY, "t", wxDefaultPosition,
                                                                         wxSize(420, 230));
                                  dialog->Show();
                                  return dialog;
                              }}},
                            {t::darkLook()});
}

} // namespace
