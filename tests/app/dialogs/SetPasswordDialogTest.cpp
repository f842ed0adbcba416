// The set-password dialog on a virtual display: its layout, the two standard
// buttons, and its close box, which ends the modal loop so that the opener
// deletes the dialog exactly once.
#include "dialogDialog.h"

#include "../support/AppTestSupport.h"
#include "../support/GuiSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace t = zemto::test;

wxString utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

template <class T>
std::vector<T*> childrenOf(wxWindow* parent)
{
    std::vector<T*> found;
    for (wxWindow* child : parent->GetChildren())
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
    return found;
}

// Shows a new dialog modally, runs `act` inside its loop, and returns the
// loop's result after deleting the dialog, as an opener does.
int runDialog(const std::function<void(dialogDialog*)>& act)
{
    auto* dialog = new dialogDialog(nullptr, utf8("设置密码"));
    dialog->CallAfter([dialog, act] { act(dialog); });
    const int result = dialog->ShowModal();
    delete dialog;
    t::pump();
    return result;
}

void click(wxWindow* dialog, int id)
{
    auto* button = t::byId<wxButton>(dialog, id);
    ASSERT_TRUE(button);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

TEST(SetPasswordDialog, LayoutAndHint)
{
    const int result = runDialog([](dialogDialog* dialog) {
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_EQ(dialog->GetTitle(), utf8("设置密码"));
        EXPECT_TRUE(dialog->HasFlag(wxCAPTION));
        EXPECT_TRUE(dialog->HasFlag(wxCLOSE_BOX));
        // Fitted to its contents, which is also its smallest size.
        EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());

        std::vector<std::string> labels;
        for (auto* label : childrenOf<wxStaticText>(dialog))
            labels.push_back(label->GetLabel().utf8_string());
        EXPECT_EQ(labels, (std::vector<std::string>{"设置密码:", "确认密码:"}));

        const auto boxes = childrenOf<wxTextCtrl>(dialog);
        ASSERT_EQ(boxes.size(), 2u);
        for (wxTextCtrl* box : boxes) {
            EXPECT_TRUE(box->HasFlag(wxTE_PASSWORD));
            EXPECT_TRUE(box->IsEmpty()); // nothing a user could submit unawares
            EXPECT_GE(box->GetSize().x, 230);
        }
        EXPECT_EQ(boxes[0]->GetHint(), utf8("6~18位数字或字母组合"));
        EXPECT_EQ(boxes[1]->GetHint(), wxString());
        // The first box sits right of its label, the second row below the first.
        EXPECT_GT(boxes[0]->GetPosition().x, childrenOf<wxStaticText>(dialog)[0]->GetPosition().x);
        EXPECT_GT(boxes[1]->GetPosition().y, boxes[0]->GetPosition().y);

        const auto lines = childrenOf<wxStaticLine>(dialog);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GE(lines[0]->GetSize().x, 300);
        EXPECT_GT(lines[0]->GetPosition().y, boxes[1]->GetPosition().y);

        auto* ok = t::byId<wxButton>(dialog, wxID_OK);
        auto* cancel = t::byId<wxButton>(dialog, wxID_CANCEL);
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->GetLabel(), "OK");
        EXPECT_EQ(cancel->GetLabel(), "Cancel");
        EXPECT_GT(ok->GetPosition().y, lines[0]->GetPosition().y);
        EXPECT_LT(ok->GetPosition().x, cancel->GetPosition().x);

        // GTK shows a hint only while its box has no focus.
        boxes[1]->SetFocus();
        t::saveScreenshot(dialog, "set-password-dialog.png");
        click(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST(SetPasswordDialog, OkEndsTheDialogWhateverWasTyped)
{
    std::string typed;
    const int result = runDialog([&typed](dialogDialog* dialog) {
        const auto boxes = childrenOf<wxTextCtrl>(dialog);
        ASSERT_EQ(boxes.size(), 2u);
        // Two different texts, one too short: nothing compares or checks them.
        boxes[0]->SetValue("abc");
        boxes[1]->SetValue("different");
        typed = boxes[0]->GetValue().utf8_string();
        click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(typed, "abc");
}

TEST(SetPasswordDialog, TheCloseBoxEndsTheLoopAndTheOpenerDeletesOnce)
{
    size_t before = wxTopLevelWindows.size();
    const int result = runDialog([](dialogDialog* dialog) { dialog->Close(); });
    EXPECT_EQ(result, wxID_CANCEL);
    // Deleted once by its opener, and nothing scheduled a second destruction.
    EXPECT_EQ(wxTopLevelWindows.size(), before);
    EXPECT_FALSE(t::topLevel<dialogDialog>());

    // Shown without a modal loop, the close box destroys it.
    auto* modeless = new dialogDialog(nullptr, utf8("设置密码"));
    modeless->Show();
    t::pump();
    modeless->Close();
    EXPECT_TRUE(t::pumpUntil([] { return !t::topLevel<dialogDialog>(); }));
}

} // namespace
