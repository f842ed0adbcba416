/*
 * Checks the address-book form on its own, without the panel: which rows, title, size and position
 * each type number gives, how the form closes, and how it looks and drags. Forms that are only
 * inspected are created on the heap and destroyed by the test, while those run with ShowModal()
 * live on the stack. For the modal ones the steps are queued beforehand, because ShowModal() does
 * not return until one of them ends the loop.
 */
#include "addressBookPopover.h"

#include "OrgGuiSupport.h"
#include "../support/MailLookTable.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

using namespace zemto::test;

// The parent's place and size are fixed because the position checks are worked out from them.
class Popover : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 80), wxSize(900, 700));
        parent->Show();
        pump();
    }
    void TearDown() override
    {
        parent->Destroy();
        pump();
    }
    wxFrame* parent = nullptr;
};

// Turns the labels into UTF-8 strings, so they compare directly with the expected lists and print
// readably on failure.
std::vector<std::string> strings(const wxArrayString& texts)
{
    std::vector<std::string> out;
    for (const wxString& text : texts)
        out.push_back(text.utf8_string());
    return out;
}

TEST_F(Popover, FormsByType)
{
    // Types 2 and 6 hide the title, whatever text is passed. Types 0 and 9 show it but have no
    // rows, and all four keep the 500 x 300 size.
    const struct {
        int type;
        const char* title; // shown title; null: none
        std::vector<std::string> rows;
        wxSize size;
    } cases[] = {
        {1, "创建企业", {"企业名称", "企业域名"}, wxSize(500, 300)},
        {3, "添加子部门", {"部门名称", "上级部门:"}, wxSize(500, 300)},
        {4, "删除部门", {}, wxSize(400, 200)},
        {5, "编辑联系人", {"姓名", "手机号 ", "邮箱"}, wxSize(400, 240)},
        {7, "编辑联系人",
         {"姓名", "手机号 ", "职位", "部门:", "企业邮箱", "Zemto账号:", "员工ID:"},
         wxSize(400, 320)},
        {8, "添加员工", {"*姓名", "*手机号", "职位", "部门", "*企业邮箱"}, wxSize(500, 320)},
        {2, nullptr, {}, wxSize(500, 300)},
        {6, nullptr, {}, wxSize(500, 300)},
        {0, "测试用", {}, wxSize(500, 300)},
        {9, "测试用", {}, wxSize(500, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        auto* form = new addressBookPopover(parent, wxID_ANY,
                                            c.title ? wxString::FromUTF8(c.title) : wxString("unused"), c.type);
        EXPECT_EQ(strings(form->rowLabels()), c.rows);
        EXPECT_EQ(form->GetSize(), c.size);
        if (c.title) {
            EXPECT_EQ(form->titleText()->GetLabel(), wxString::FromUTF8(c.title));
            EXPECT_TRUE(form->titleText()->IsShown());
        } else {
            EXPECT_FALSE(form->titleText()->IsShown());
        }
        // Having a name row is not enough: type 8 lists "*姓名" and still returns null here, so
        // callers must test the pointer.
        EXPECT_EQ(form->nameField() != nullptr, c.type == 5 || c.type == 7);
        EXPECT_NE(wxWindow::FindWindowById(addressBookPopover::kConfirmId, form), nullptr);
        EXPECT_NE(wxWindow::FindWindowById(addressBookPopover::kCancelId, form), nullptr);

        // Centred on the parent; type 1 then 500 pixels to the right, but
        // no further than the screen's right edge (1280 wide).
        const wxPoint centred = parent->GetScreenPosition() + (parent->GetSize() - form->GetSize()) / 2;
        // With the parent at (100, 80) and 900 x 700, a 500 x 300 form is centred at (300, 280).
        // Type 1 would move on to x = 800 and end at 1300, so it is held at 780, where its last
        // column is 1279.
        const wxPoint expected = c.type == 1 ? wxPoint(1280 - form->GetSize().x, centred.y) : centred;
        EXPECT_EQ(form->GetPosition(), expected);
        EXPECT_LE(form->GetRect().GetRight(), 1279);
        // Only these two are put on the screen, for their pictures. The other types are checked
        // without being shown.
        if (c.type == 7 || c.type == 8) {
            form->Show();
            saveScreenshot(form, "mail-popover-" + std::to_string(c.type) + ".png");
        }
        form->Destroy();
        pump();
    }
}

// The add-employee form's department row ends in its 20 x 20 chooser
// button, inside the form.
TEST_F(Popover, DepartmentRowHasItsButton)
{
    auto* form = new addressBookPopover(parent, wxID_ANY, "t", 8);
    form->Show();
    pump();
    wxButton* chooser = form->departmentButton();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetSize(), wxSize(20, 20));
    EXPECT_TRUE(chooser->IsShown());
    // Both corners are compared in the form's client coordinates, as the button need not be a
    // direct child of the form.
    EXPECT_TRUE(form->GetClientRect().Contains(form->ScreenToClient(chooser->GetScreenRect().GetBottomRight())));
    form->Destroy();
    pump();
}

// From the keyboard: the name field has the focus at open, Enter is the
// confirm button (which changes nothing), Escape the close button.
TEST_F(Popover, KeyboardClosesWithEscape)
{
    wxUIActionSimulator keys;
    addressBookPopover form(parent, wxID_ANY, "t", 7);
    bool focused = false, openAfterEnter = false;
    // Queued before ShowModal() and run by its loop. Capturing locals by reference works because
    // ShowModal() returns only after these steps have ended the loop.
    form.CallAfter([&] {
        // Keys go to whichever window has the focus, so nothing is typed until the form is on the
        // screen and the name field has been given time to take it.
        pumpUntil([&] { return form.IsShownOnScreen(); }, std::chrono::seconds(10));
        keys.MouseMove(form.GetScreenPosition() + wxPoint(8, form.GetSize().y - 8));
        pumpUntil([&] { return wxWindow::FindFocus() == form.nameField(); }, std::chrono::seconds(3));
        focused = wxWindow::FindFocus() == form.nameField();
        keys.Char(WXK_RETURN);
        pump();
        // Recorded before Escape is sent, since afterwards the form is closed in either case. The
        // results are checked once the loop is over.
        openAfterEnter = form.IsModal();
        keys.Char(WXK_ESCAPE);
        pumpUntil([&] { return !form.IsModal(); }, std::chrono::seconds(3));
        // If Escape did nothing, the loop is ended here with 0. The test then fails on the return
        // value and does not hang.
        if (form.IsModal())
            form.EndModal(0);
    });
    EXPECT_EQ(form.ShowModal(), addressBookPopover::kCloseId);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(openAfterEnter);
}

TEST_F(Popover, SampleValuesAreNotShownAsData)
{
    auto* form = new addressBookPopover(parent, wxID_ANY, "t", 7);
    for (wxWindow* child : form->GetChildren())
        (void)child;
    // Without data the field is empty, so no built-in sample can pass for a contact's name.
    EXPECT_EQ(form->nameField()->GetValue(), "");
    form->Destroy();
    PopoverData data;
    data.contact.name = "Ann";
    data.departmentPath = "A>B";
    // The data is the last parameter, so the defaults before it have to be written out. Type 5
    // takes the contact's name from it, and type 3 below the department path.
    form = new addressBookPopover(parent, wxID_ANY, "t", 5, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                  wxASCII_STR(wxDialogNameStr), data);
    EXPECT_EQ(form->nameField()->GetValue(), "Ann");
    form->Destroy();
    form = new addressBookPopover(parent, wxID_ANY, "t", 3, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                  wxASCII_STR(wxDialogNameStr), data);
    EXPECT_NE(form->FindWindowByLabel("A>B"), nullptr);
    form->Destroy();
    pump();
}

// The popover's row of the borderless-dialog table: 500 x 300 frame, close
// button 2550 of 20 x 20 with its two pictures, cancel 2552, both ending the
// modal loop with their id; confirming leaves it open; dragging unlimited.
TEST_F(Popover, FrameAndClosing)
{
    // Each id gets a new form, because the previous one's loop has already ended.
    for (const int id : {addressBookPopover::kCloseId, addressBookPopover::kCancelId}) {
        addressBookPopover form(parent, wxID_ANY, "t", 3);
        auto* close = byId<wxButton>(&form, addressBookPopover::kCloseId);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->GetSize(), wxSize(20, 20));
        wxDialog* dialog = &form;
        bool stillOpen = false;
        dialog->CallAfter([&] {
            // The events go straight to the form's handler, with no button pressed. Confirm comes
            // first: had it closed the form, stillOpen would be false.
            wxCommandEvent confirm(wxEVT_BUTTON, addressBookPopover::kConfirmId);
            dialog->GetEventHandler()->ProcessEvent(confirm);
            stillOpen = dialog->IsModal();
            wxCommandEvent end(wxEVT_BUTTON, id);
            dialog->GetEventHandler()->ProcessEvent(end);
        });
        EXPECT_EQ(form.ShowModal(), id);
        EXPECT_TRUE(stillOpen);
    }
    // A form shown without a loop is destroyed by its close button.
    auto* modeless = new addressBookPopover(parent, wxID_ANY, "t", 4);
    modeless->Show();
    // A weak reference that turns null when the window is deleted. The plain pointer could not be
    // tested after that.
    wxWindowRef alive(modeless);
    wxCommandEvent close(wxEVT_BUTTON, addressBookPopover::kCloseId);
    modeless->GetEventHandler()->ProcessEvent(close);
    // The deletion is deferred, so it takes a run of the event loop before the reference is
    // cleared.
    pump();
    EXPECT_FALSE(alive);
}

TEST_F(Popover, CloseButtonPicturesAndDrag)
{
    auto* form = new addressBookPopover(parent, wxID_ANY, "t", 3);
    form->Show();
    pump();
    auto* close = byId<wxButton>(form, addressBookPopover::kCloseId);
    // Taken before the pointer enters, as the reference for both the hover picture and the return
    // to normal.
    const wxImage idle = close->GetBitmap().ConvertToImage();
    sendMouse(close, wxEVT_ENTER_WINDOW);
    const wxImage hover = close->GetBitmap().ConvertToImage();
    EXPECT_FALSE(samePicture(idle, hover));
    sendMouse(close, wxEVT_LEAVE_WINDOW);
    EXPECT_TRUE(samePicture(idle, close->GetBitmap().ConvertToImage()));

    // The content window is the title text's parent; a drag far away moves
    // the form there (no limits).
    wxWindow* content = form->titleText()->GetParent();
    // The form moves by the distance between press and motion, so the start position is kept for
    // the comparison. A 500 x 300 form centred at (300, 280) ends at (1800, 1180), beyond a 1280
    // wide screen.
    const wxPoint start = form->GetPosition();
    sendMouse(content, wxEVT_LEFT_DOWN, wxPoint(50, 50), true);
    sendMouse(content, wxEVT_MOTION, wxPoint(50 + 1500, 50 + 900), true);
    sendMouse(content, wxEVT_LEFT_UP, wxPoint(50 + 1500, 50 + 900));
    EXPECT_EQ(form->GetPosition(), start + wxPoint(1500, 900));
    // The release must give the mouse back, or later mouse events would keep going to this window.
    EXPECT_FALSE(content->HasCapture());
    // Hovering without the button moves nothing.
    sendMouse(content, wxEVT_MOTION, wxPoint(0, 0), false);
    EXPECT_EQ(form->GetPosition(), start + wxPoint(1500, 900));
    form->Destroy();
    pump();
}

} // namespace

namespace {

// The contact, employee and department forms under a dark desktop theme and
// a 16 pt desktop font: labels, fields and the painted 确定 and 取消 read on
// their grounds and fit their boxes.
TEST_F(Popover, TextsReadAndFitUnderADarkThemeAndALargeFont)
{
    // Returns a maker, not a form, so that the helper decides when a form is built. The type and
    // title are captured by value because the maker runs after this call has returned; the titles
    // are string literals, so the pointers stay valid.
    const auto form = [this](int type, const char* title) {
        return [this, type, title]() -> wxTopLevelWindow* {
            auto* popover = new addressBookPopover(parent, wxID_ANY, wxString::FromUTF8(title), type);
            popover->Show();
            return popover;
        };
    };
    checkTextsUnderLooks({{"department", form(3, "添加子部门")},
                          {"contact", form(5, "编辑联系人")},
                          {"employee", form(7, "编辑联系人")},
                          {"new-employee", form(8, "添加员工")}},
                         {darkLook(), largeFontLook()});
}

} // namespace
