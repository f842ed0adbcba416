// The table dialog against a page whose create_table records its arguments:
// the defaults with a red border picked through the colour dialog, the width
// forms, and typed texts that would run code, which are refused with a
// message box while the page records nothing.
#include "MailDialogLook.h"
#include "TableMain.h"

#include "MailGuiSupport.h"

#include <wx/colordlg.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <dlfcn.h>

namespace {

namespace t = zemto::test;
using zemto::mail::utf8;

// Answers the colour dialog with `colour`, or cancels it. The toolkit reads
// the answer back from its GTK dialog after the test hook has run, so the
// colour is set there.
class ExpectColour : public wxExpectModalBase<wxColourDialog, ExpectColour> {
public:
    // A colour that is not ok, such as wxNullColour, makes the hook cancel the dialog.
    explicit ExpectColour(const wxColour& colour) : m_colour(colour) {}

protected:
    int OnInvoked(wxColourDialog* dialog) const override
    {
        if (!m_colour.IsOk())
            return wxID_CANCEL;
        // The toolkit's GTK colour selection dialog, reached through the GTK
        // it has loaded (no GTK headers here); colours as red, green, blue
        // and alpha.
        using Selection = void* (*)(void*);
        using SetRgba = void (*)(void*, const double*);
        // RTLD_DEFAULT searches the libraries already loaded into the process. A symbol that is
        // not found gives null, so both pointers are checked before they are called.
        const auto selection =
            reinterpret_cast<Selection>(::dlsym(RTLD_DEFAULT, "gtk_color_selection_dialog_get_color_selection"));
        const auto setRgba = reinterpret_cast<SetRgba>(::dlsym(RTLD_DEFAULT, "gtk_color_selection_set_current_rgba"));
        // wxColour channels run from 0 to 255 and GTK takes 0 to 1, so pure red becomes 1, 0, 0
        // with alpha 1.
        const double rgba[4] = {m_colour.Red() / 255.0, m_colour.Green() / 255.0, m_colour.Blue() / 255.0, 1.0};
        if (selection && setRgba)
            setRgba(selection(dialog->m_widget), rgba);
        dialog->GetColourData().SetColour(m_colour);
        return wxID_OK;
    }

private:
    wxColour m_colour;
};

// One frame and one web view serve the whole suite, because loading a page is slow to repeat.
// State left in the page therefore passes from test to test unless SetUp clears it.
class TableDialogTest : public ::testing::Test {
protected:
    // The page stands in for the mail editor: create_table stores its four arguments as they
    // arrive, and alert counts its calls instead of opening a box.
    static void SetUpTestSuite()
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(600, 400));
        view_ = wxWebView::New(frame_, wxID_ANY);
        frame_->Show();
        view_->SetPage("<html><body><script>"
                       "window.calls = []; window.ran = 0;"
                       "function alert() { window.ran += 1; }"
                       "function create_table(r, c, w, s) { window.calls.push([r, c, w, s]); }"
                       "</script></body></html>",
                       "");
        // The page loads asynchronously, so events are pumped until its function exists. Without
        // this wait the first test could run its scripts in a page that has no recorder yet.
        ASSERT_TRUE(t::pumpUntil([] { return js("typeof create_table") == "function"; }));
    }
    static void TearDownTestSuite()
    {
        // Destroy on a frame puts the deletion off to the event loop. The pump lets it happen, and
        // the web view goes with its parent.
        frame_->Destroy();
        t::pumpUntil([] { return wxTopLevelWindows.empty(); });
    }

    // The closing 1 gives the script a plain number as its result.
    void SetUp() override { js("window.calls = []; window.ran = 0; 1"); }

    // A script that fails gives an empty text, which matches none of the expected results and lets
    // the wait for the page simply try again.
    static std::string js(const std::string& script)
    {
        wxString result;
        if (!view_->RunScript(wxString::FromUTF8(script), &result))
            return std::string();
        return result.utf8_string();
    }

    static wxTextCtrl* field(wxWindow* dialog, int id) { return t::byId<wxTextCtrl>(dialog, id); }

    static wxFrame* frame_;
    static wxWebView* view_;
};

wxFrame* TableDialogTest::frame_ = nullptr;
wxWebView* TableDialogTest::view_ = nullptr;

TEST_F(TableDialogTest, DefaultsWithARedBorderReachThePage)
{
    // The dialog lives on the heap and outlasts its modal run, so its id and texts can still be
    // read until the test deletes it.
    auto* dialog = new TableDialog(frame_, utf8("插入表格"));
    dialog->setWebView(view_);
    EXPECT_EQ(dialog->GetSize(), wxSize(400, 345));
    const int result = t::runModal(dialog, [&](wxDialog* d) {
        t::saveScreenshot(d, "mail-table.png");
        // A cancelled colour dialog picks nothing.
        wxTEST_DIALOG(t::click(d, kTableBorderColourId), ExpectColour(wxNullColour));
        EXPECT_EQ(dialog->borderColourText(), "");
        wxTEST_DIALOG(t::click(d, kTableBorderColourId), ExpectColour(*wxRED));
        EXPECT_EQ(dialog->borderColourText(), "#FF0000");
        wxTEST_DIALOG(t::click(d, kTableBorderColourId), ExpectColour(wxNullColour));
        EXPECT_EQ(dialog->borderColourText(), "#FF0000") << "cancelling keeps the colour";
        // The background colour is shown only.
        wxTEST_DIALOG(t::click(d, kTableBackColourId), ExpectColour(*wxBLUE));
        // Blue was accepted for the background, yet the border text stays red: the two buttons do
        // not share a colour.
        EXPECT_EQ(dialog->borderColourText(), "#FF0000");
        t::click(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    delete dialog;
    // Rows and columns arrive as numbers and the width as a text. The default border is 1 pixel,
    // and the blue background appears nowhere in the call.
    EXPECT_EQ(js("JSON.stringify(window.calls)"), R"([[2,5,"50%","border: 1px solid #FF0000"]])");
}

TEST_F(TableDialogTest, TypedSizesReachThePageInTheirForms)
{
    // A bare number is taken as a percentage, so 30 becomes 30%, while 30% and 300px pass as
    // typed. With no colour picked the style ends in "solid " and its blank.
    struct Case {
        const char* width;
        const char* border;
        const char* call;
    } const cases[] = {
        {"30", "2", R"([[2,5,"30%","border: 2px solid "]])"},
        {"30%", "1", R"([[2,5,"30%","border: 1px solid "]])"},
        {"300px", "0", R"([[2,5,"300px","border: 0px solid "]])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The cases share the page, so the calls of the case before must go or the second one
        // would see two.
        js("window.calls = []; 1");
        auto* dialog = new TableDialog(frame_, "t");
        dialog->setWebView(view_);
        EXPECT_EQ(t::runModal(dialog, [&](wxDialog* d) {
            // ChangeValue sets the text without sending a text event, so the dialog has to read
            // the field when OK is clicked.
            field(d, kTableWidthId)->ChangeValue(c.width);
            field(d, kTableBorderWidthId)->ChangeValue(c.border);
            t::click(d, wxID_OK);
        }), wxID_OK);
        delete dialog;
        EXPECT_EQ(js("JSON.stringify(window.calls)"), c.call);
    }
}

TEST_F(TableDialogTest, TextsThatWouldRunCodeAreRefusedWithAMessage)
{
    // Each case spoils one field and leaves the others at their defaults, so the refusal can come
    // from that field alone. The texts try to leave the argument list, either kind of quote, the
    // script element and the line.
    struct Case {
        int id;
        const char* typed;
    } const cases[] = {
        {kTableRowsId, "2);alert(1);//"},
        {kTableColumnsId, "5,'x'"},
        {kTableWidthId, "50%');alert(1);//"},
        {kTableWidthId, "50%\"+alert(1)+\""},
        {kTableWidthId, "</script><script>alert(1)</script>"},
        {kTableBorderWidthId, "1\nalert(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* dialog = new TableDialog(frame_, "t");
        dialog->setWebView(view_);
        std::string notice;
        const int result = t::runModal(dialog, [&](wxDialog* d) {
            field(d, c.id)->ChangeValue(wxString::FromUTF8(c.typed));
            // The message box opens inside the click and blocks it, so its answer must be prepared
            // beforehand. The macro also fails the test if no box appears.
            wxTEST_DIALOG(t::click(d, wxID_OK), t::ExpectNotice(&notice));
            EXPECT_TRUE(d->IsModal()) << "a refused OK keeps the dialog open";
            // The refused dialog is still in its modal loop, and the cancel is what ends the run.
            t::click(d, wxID_CANCEL);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_FALSE(notice.empty());
        delete dialog;
        // An empty list shows that create_table was not called, and a zero count that the typed
        // alert did not run either.
        EXPECT_EQ(js("JSON.stringify(window.calls)"), "[]");
        EXPECT_EQ(js("String(window.ran)"), "0");
    }
}

TEST_F(TableDialogTest, OkWithoutAnEditorIsRefused)
{
    // setWebView is left out here, so OK finds no page to insert into.
    auto* dialog = new TableDialog(frame_, "t");
    std::string notice;
    const int result = t::runModal(dialog, [&](wxDialog* d) {
        wxTEST_DIALOG(t::click(d, wxID_OK), t::ExpectNotice(&notice));
        t::closeRequest(d);
    });
    EXPECT_EQ(notice, "没有可插入表格的邮件编辑器");
    // A close request ends the modal run with the dialog's own id, not with wxID_CANCEL as the
    // button does.
    EXPECT_EQ(result, dialog->GetId());
    delete dialog;
}

} // namespace
