/*
 * Drives the organisation panel through its own calls and through events sent straight to its
 * controls, then checks the list model's texts, the breadcrumb buttons and the forms that open.
 * The fixture owns the database, so the file and the global path to it exist before SetUp builds
 * the panel and last until after TearDown. SetUp loads nothing, so a test makes the refresh calls
 * it needs. Refreshing works with or without a database argument, and some tests run both ways
 * against the same company.
 */
#include "MyNewListModel.h"
#include "NewAddressList.h"
#include "addressBookPopover.h"
#include "myAddressListView.h"

#include "OrgGuiSupport.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

using namespace zemto::test;

// GoogleTest builds a new fixture for each test, so rows, labels and department choices never
// carry over from one test to the next.
class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "panel", wxPoint(0, 0), wxSize(820, 500));
        panel = new myAddressListView(frame, wxID_ANY, wxDefaultPosition, wxSize(800, 480));
        frame->Show();
        pump();
    }
    void TearDown() override
    {
        // Destroy() on a top-level window only queues the deletion. The pump lets it happen, panel
        // included, while the database member still exists.
        frame->Destroy();
        pump();
    }

    // Collects one text of each row, top to bottom, by its index in the row's text list: 0 is the
    // name, 1 the number, 6 the selection mark, 8 the badge and 9 its colour.
    std::vector<std::string> column(std::size_t text) const
    {
        std::vector<std::string> out;
        MyNewListModel* model = panel->list()->model();
        for (unsigned row = 0; row < model->GetCount(); ++row)
            out.push_back(model->GetRowTexts(row)[text].utf8_string());
        return out;
    }
    std::vector<std::string> labelTexts() const
    {
        std::vector<std::string> out;
        for (wxButton* button : panel->labels())
            out.push_back(button->GetLabel().utf8_string());
        return out;
    }
    // Sends the click without the pointer. ProcessEvent runs the handlers before it returns, so a
    // click that opens a modal form returns only when that form's loop has ended. The id and the
    // event object are set as in a real click, for handlers that tell buttons apart by them.
    void click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // The row is a position in the model at the time of the call, so the rows must be loaded
    // first. Like click(), this returns after the handlers have run.
    void activate(unsigned row)
    {
        wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_ACTIVATED, panel->list(), panel->list()->model()->GetItem(row));
        panel->list()->GetEventHandler()->ProcessEvent(event);
    }

    OrgDatabase database;
    wxFrame* frame = nullptr;
    myAddressListView* panel = nullptr;
};

TEST_F(Panel, DatabaseAndJsonShowTheSameRows)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    panel->RefreshChildDepartmentAndEmployees(db, "7", "");
    // Departments come before employees, and only the top level is listed: 12 and 13 lie deeper
    // and a1 to a3 belong to department 10. The NULL name still gets a row, with an empty text.
    const auto names = std::vector<std::string>{"研发中心", "市场部", "Ann", "张三丰", ""};
    EXPECT_EQ(column(0), names);
    // Department 10 has three employees and 11 has none, which shows as "0" and not as an empty
    // text. Employee rows have no number.
    EXPECT_EQ(column(1), (std::vector<std::string>{"3", "0", "", "", ""}));
    EXPECT_EQ(column(8), (std::vector<std::string>{"", "", "A", "张", ""}));
    EXPECT_EQ(column(9)[0], "ff0000");
    // A department row yields its id as text, an employee row an empty string. Activation relies
    // on the same difference between the two kinds of row.
    EXPECT_EQ(panel->departmentOf(panel->list()->model()->GetItem(0)), "10");
    EXPECT_EQ(panel->departmentOf(panel->list()->model()->GetItem(2)), "");
    saveScreenshot(frame, "mail-org-panel.png");

    // Emptied first, so that the rows checked below can only come from the second refresh.
    panel->ClearDataForUi();
    EXPECT_EQ(panel->list()->model()->GetCount(), 0u);
    panel->RefreshChildDepartmentAndEmployees("7", "");
    EXPECT_EQ(column(0), names);
    // The two ways of refreshing agree on names and order but not on these texts. Here the number
    // carries "人", and the badge is the last two characters ("Ann" gives "nn") where the database
    // call above takes the first ("A").
    EXPECT_EQ(column(1), (std::vector<std::string>{"3人", "0人", "", "", ""}));
    EXPECT_EQ(column(8), (std::vector<std::string>{"", "", "nn", "三丰", ""}));
    EXPECT_EQ(panel->departmentOf(panel->list()->model()->GetItem(1)), "11");
}

TEST_F(Panel, EmptyCompanyOrUnknownDepartmentListsNothing)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    panel->RefreshChildDepartmentAndEmployees(db, "", "10");
    panel->RefreshChildDepartmentAndEmployees(db, "7", "999");
    panel->RefreshChildDepartmentAndEmployees("7", "999");
    panel->RefreshLabels(db, "7", "999");
    panel->RefreshLabels("7", "999");
    panel->RefreshLabels(db, "", "13");
    EXPECT_EQ(panel->list()->model()->GetCount(), 0u);
    EXPECT_TRUE(panel->labels().empty());
    // "-1" and "" are the top level: no labels.
    panel->RefreshLabels(db, "7", "-1");
    panel->RefreshLabels("7", "");
    EXPECT_TRUE(panel->labels().empty());
}

TEST_F(Panel, BreadcrumbFromBothSourcesAndClicks)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    // Sets the company and department the panel holds. The click below must replace the department
    // and keep the company.
    panel->SetDataForUi("7", "13");
    panel->RefreshLabels(db, "7", "13");
    // The path is built from the parents of 13, which are 12 and then 10, and shown from the top
    // down. Each label but the last ends in ">".
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{"研发中心>", "前端组>", "移动组"}));
    // Ids count up from 1500 in label order, so the third label has 1502.
    EXPECT_EQ(panel->labels()[0]->GetId(), 1500);
    EXPECT_EQ(panel->labels()[2]->GetId(), 1502);
    saveScreenshot(frame, "mail-org-breadcrumb.png");
    click(panel->labels()[1]);
    EXPECT_EQ(panel->departmentId(), "12");
    EXPECT_EQ(panel->companyId(), "7");

    panel->ClearDataForUi();
    EXPECT_TRUE(panel->labels().empty());
    panel->RefreshLabels("7", "13");
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{"研发中心>", "前端组>", "移动组"}));
    // Clearing also restarts the ids, so the first new label is 1500 again.
    EXPECT_EQ(panel->labels()[0]->GetId(), 1500);
}

TEST_F(Panel, ClearingFromALabelClickIsSafe)
{
    panel->AppendLabel("A", "1");
    panel->AppendLabel("B", "2");
    wxButton* b = panel->labels()[1];
    // A host that rebuilds on the click clears the labels from inside the
    // button's own handler.
    b->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        // Skip() passes the click on to the handlers that follow, although by then this one has
        // taken the button out of the panel's labels. The button object must therefore outlive its
        // removal until the event is done.
        event.Skip();
        panel->ClearDataForUi();
        panel->AppendLabel("C", "3");
    });
    click(b);
    pump();
    // Only the label added inside the handler remains, and its id starts over at 1500.
    EXPECT_EQ(labelTexts(), std::vector<std::string>{"C"});
    EXPECT_EQ(panel->labels()[0]->GetId(), 1500);
}

TEST_F(Panel, LabelsPastFourHundredPixelsWrap)
{
    for (int k = 0; k < 12; ++k)
        panel->AppendLabel(wxString::FromUTF8("部门名称" + std::to_string(k)), std::to_string(k));
    int sum = 0;
    bool wrapped = false;
    for (wxButton* button : panel->labels()) {
        sum += button->GetSize().x;
        const auto& second = panel->secondRowLabels();
        const bool inSecond = std::find(second.begin(), second.end(), button) != second.end();
        // A label belongs to the second row once the widths up to and including its own pass 400.
        // With labels 90 wide, the fourth ends at 360 and stays, the fifth ends at 450 and wraps,
        // and those after it follow.
        EXPECT_EQ(inSecond, wrapped || sum > 400) << button->GetLabel();
        wrapped = wrapped || inSecond;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_FALSE(panel->firstRowLabels().empty());
    // Positions are compared next, so the sizers have to place both rows first.
    frame->Layout();
    pump();
    // The second row lies below the first.
    EXPECT_GT(panel->secondRowLabels().front()->GetPosition().y, panel->firstRowLabels().front()->GetPosition().y);
    saveScreenshot(frame, "mail-org-breadcrumb-wrap.png");
}

TEST_F(Panel, ActivationOpensTheContactFormOrChangesDepartment)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    panel->SetDataForUi("7", "");
    panel->RefreshChildDepartmentAndEmployees(db, "7", "");
    // Row 0 is department 10: activating it changes the department and opens no form. The loaded
    // rows stay as they are, which is why row 3 below is still 张三丰.
    activate(0);
    EXPECT_EQ(panel->departmentId(), "10");
    EXPECT_EQ(topLevel<addressBookPopover>(), nullptr);

    wxString name;
    int type = 0;
    wxSize size;
    // Runs inside the form's modal loop. Type, name and size are copied out because the form is
    // gone by the time they are compared.
    const bool opened = onModal<addressBookPopover>([&] { activate(3); }, [&](addressBookPopover* form) {
        type = form->type();
        name = form->nameField() ? form->nameField()->GetValue() : wxString();
        size = form->GetSize();
        EXPECT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == form->nameField(); }, std::chrono::seconds(3)))
            << "the name field has the focus at open";
        // The panel resizes the form to 500 x 300 after building it: the
        // frame follows to the new edges, with no grey band on the right.
        // Under a window manager on a busy machine the resized form can
        // reach the screen a moment after it took the focus: the picture is
        // taken again, for up to 2 s, until its right edge is painted.
        wxImage shot;
        for (int attempt = 0; attempt < 10; ++attempt) {
            shot = saveScreenshot(form, "mail-org-contact-form.png");
            if (shot.GetSize() == wxSize(500, 300) && near(pixel(shot, 490, 150), 250, 251, 252, 2) &&
                near(pixel(shot, 497, 150), 202, 202, 202, 2))
                break;
            pump();
            wxMilliSleep(200);
        }
        // A failed ASSERT leaves only this lambda. It keeps the pixel checks below from reading
        // outside a smaller picture, while the modal loop is still ended.
        ASSERT_EQ(shot.GetSize(), wxSize(500, 300));
        // These columns lie beyond 400, the width a type 7 form has when built, so a frame that
        // had not followed the resize would show here.
        for (const int x : {420, 450, 490})
            EXPECT_TRUE(near(pixel(shot, x, 150), 250, 251, 252, 2)) << x;
        // The border darkens inwards from the edge: 225, 212, 202. Row 297 is likewise the third
        // from the bottom, so it has the innermost shade.
        EXPECT_TRUE(near(pixel(shot, 499, 150), 225, 225, 225, 2));
        EXPECT_TRUE(near(pixel(shot, 498, 150), 212, 212, 212, 2));
        EXPECT_TRUE(near(pixel(shot, 497, 150), 202, 202, 202, 2));
        EXPECT_TRUE(near(pixel(shot, 250, 297), 202, 202, 202, 2));
        // The close button sits at the new right edge.
        EXPECT_GT(form->frame().closeButton()->GetScreenRect().GetRight(), form->GetScreenRect().GetRight() - 30);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(name, wxString::FromUTF8("张三丰"));
    EXPECT_EQ(size, wxSize(500, 300));
    pump();
    EXPECT_EQ(topLevel<addressBookPopover>(), nullptr); // released once, by the panel
}

TEST_F(Panel, AddFormsShowTheBreadcrumbAndDomain)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    // Department 12 lies below 10, which gives the path 研发中心>前端组 expected in the form. The domain
    // comes from the company's row in the database, with "@" put in front.
    panel->SetDataForUi("7", "12");
    panel->RefreshLabels(db, "7", "12");
    wxArrayString labels;
    const bool opened = onModal<addressBookPopover>(
        [&] { click(wxWindow::FindWindowById(myAddressListView::kAddEmployeeId, panel)); },
        [&](addressBookPopover* form) {
            labels = form->rowLabels();
            EXPECT_TRUE(form->FindWindowByLabel(wxString::FromUTF8("研发中心>前端组")) != nullptr);
            EXPECT_TRUE(form->FindWindowByLabel("@zemto.test") != nullptr);
            saveScreenshot(form, "mail-org-add-employee.png");
        });
    EXPECT_TRUE(opened);
    // Five rows are what a type 8 form has; the department button below opens type 3.
    EXPECT_EQ(labels.size(), 5u);
    EXPECT_TRUE(onModal<addressBookPopover>(
        [&] { click(wxWindow::FindWindowById(myAddressListView::kAddDepartmentId, panel)); },
        [&](addressBookPopover* form) { EXPECT_EQ(form->type(), 3); }));
}

TEST_F(Panel, SelectionMarksRows)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    panel->RefreshChildDepartmentAndEmployees(db, "7", "");
    MyNewListModel* model = panel->list()->model();
    for (unsigned row : {2u, 3u}) {
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, panel->list(), model->GetItem(row));
        panel->list()->GetEventHandler()->ProcessEvent(event);
    }
    // Selecting row 2 and then row 3 leaves "false" on the first and "true" on the second. Rows
    // that were never selected keep their initial "0".
    EXPECT_EQ(column(6), (std::vector<std::string>{"0", "0", "false", "true", "0"}));
    wxDataViewEvent cleared(wxEVT_DATAVIEW_SELECTION_CHANGED, panel->list(), wxDataViewItem());
    panel->list()->GetEventHandler()->ProcessEvent(cleared);
    // An event without an item does not take the mark off the last selected row.
    EXPECT_EQ(column(6)[3], "true");
}

} // namespace
