// Long questions in the hint and confirmation dialogs, on the screen: a
// question of 200 characters (Chinese with an address that has no place to
// break) is shown whole above the buttons, in a dialog grown downwards where
// it needs the room, and a question taller than the screen scrolls in a
// dialog that fits the screen, its buttons in view; the keyboard works as
// with a short question, and the scroll keys move the question. Checked by
// geometry and by the pixels of the last line and of the frame. Screenshots:
// mail-<dialog>-question-<short|200|long>.png.
#include "DeleteContactMain.h"
#include "MailDialogLook.h"
#include "MailEditMain.h"

#include "MailGuiSupport.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace t = zemto::test;
using zemto::mail::utf8;

// 200 characters; the account deletion the confirmation dialog asks about.
const char* const kLongQuestion =
    "您正在删除邮件账号zhang.wei.finance-department@mail.example-enterprise.com.cn，删除后该账号在本机保存的全部"
    "邮件、草稿、附件、通讯录和联系人分组都将被永久清除且无法恢复；与该账号关联的自动回复、收信规则和转发设置也会"
    "一并失效。如果您只是暂时不想收取这个账号的邮件，可以先在账号设置里关闭自动收信，或者先导出需要保留的邮件再删"
    "除。是否仍要删除？";

const wxString kShortQuestion = utf8("您确定要删除该账号吗？");

// Far taller than the 1024-pixel screen of the suites.
wxString screenfulsOfQuestion()
{
    wxString text;
    for (int i = 0; i < 12; ++i)
        text += utf8(kLongQuestion);
    return text;
}

struct QuestionCase {
    const char* name;
    std::function<wxDialog*(wxWindow* owner)> make;
    std::function<void(wxDialog*, const wxString&)> ask;
    std::function<const BorderlessFrame&(wxDialog*)> frame;
    wxSize usual;
    // The answer buttons, the one with the focus at open first, then the
    // close button: the stops of Tab.
    std::vector<int> tabOrder;
};

std::vector<QuestionCase> questionCases()
{
    return {
        {"hint",
         [](wxWindow* owner) { return new HintDialog(owner, wxID_ANY, "t", wxPoint(100, 100), wxSize(482, 217)); },
         [](wxDialog* d, const wxString& q) { static_cast<HintDialog*>(d)->setNoticeContent(q); },
         [](wxDialog* d) -> const BorderlessFrame& { return static_cast<HintDialog*>(d)->frame(); },
         wxSize(482, 217), {1800, 1801, 1802}},
        {"delete-contact",
         [](wxWindow* owner) { return new DeleteContactDialog(owner, wxID_ANY, "t", wxPoint(100, 100)); },
         [](wxDialog* d, const wxString& q) { static_cast<DeleteContactDialog*>(d)->SetContent(q); },
         [](wxDialog* d) -> const BorderlessFrame& { return static_cast<DeleteContactDialog*>(d)->frame(); },
         wxSize(400, 200), {1003, 1004, 1002}},
    };
}

// The static text below `root` that shows `text` (line breaks aside).
wxStaticText* labelShowing(wxWindow* root, const wxString& text)
{
    for (wxWindow* child : root->GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        if (label) {
            wxString shown = label->GetLabel();
            shown.Replace("\n", "");
            if (shown == text)
                return label;
        }
        if (wxStaticText* found = labelShowing(child, text))
            return found;
    }
    return nullptr;
}

wxScrolledCanvas* scrollerIn(const BorderlessFrame& frame)
{
    for (wxWindow* child : frame.content()->GetChildren())
        if (auto* scroller = dynamic_cast<wxScrolledCanvas*>(child))
            return scroller;
    return nullptr;
}

// What the user sees of the content: the content window as far as the frame's
// windows around it and the dialog let it show, on the screen.
wxRect visibleContent(wxDialog* dialog, const BorderlessFrame& frame)
{
    wxRect area = frame.content()->GetScreenRect();
    for (wxWindow* around = frame.content()->GetParent(); around; around = around->GetParent()) {
        area.Intersect(around->GetScreenRect());
        if (around == dialog)
            break;
    }
    return area;
}

// The first and last columns of `band` (in `shot`'s pixels) where text is
// drawn: pixels darker than mid-grey; (-1, -1) where there are none.
std::pair<int, int> inkColumns(const wxImage& shot, const wxRect& band)
{
    int first = -1;
    int last = -1;
    const wxRect inside = band.Intersect(wxRect(shot.GetSize()));
    for (int x = inside.x; x < inside.GetRight() + 1; ++x)
        for (int y = inside.y; y < inside.GetBottom() + 1; ++y) {
            const wxColour c = t::pixel(shot, x, y);
            if (c.Red() + c.Green() + c.Blue() < 3 * 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}

// What is wrong, in `shot` (a picture of `dialog`), with the last line of
// `label`; empty when it is drawn from its first to its last character:
// centred in the label, its ink starts at the line's left end and reaches
// its last character.
std::string lastLineProblem(const wxImage& shot, wxDialog* dialog, wxStaticText* label)
{
    const wxString text = label->GetLabel();
    const wxString lastLine = text.AfterLast('\n');
    const int lines = static_cast<int>(text.Freq('\n')) + 1;
    // The picture is taken from the dialog's corner.
    const wxRect rect(label->GetScreenPosition() - dialog->GetScreenPosition(), label->GetSize());
    const int lineHeight = rect.height / lines;
    const int width = label->GetTextExtent(lastLine).x;
    const int left = rect.x + (rect.width - width) / 2;
    const int lastCharacter = label->GetTextExtent(lastLine.Right(1)).x;
    // The middle half of the line: clear of the line above's lowest strokes.
    const wxRect band(rect.x, rect.GetBottom() + 1 - lineHeight * 3 / 4, rect.width, lineHeight / 2);
    const auto [first, last] = inkColumns(shot, band);
    if (first < 0)
        return "no text drawn in the last line";
    if (std::abs(first - left) > 3 || last <= left + width - lastCharacter || last > left + width + 2)
        return "the last line is drawn from x " + std::to_string(first) + " to " + std::to_string(last) +
               ", not from " + std::to_string(left) + " to " + std::to_string(left + width);
    return {};
}

// Takes screenshots of `dialog` as `name` until the last line of `label`
// shows whole (the screen may lag behind a scroll), for a few seconds at
// most; what was wrong with the last one, or nothing.
std::string lastLineShown(wxDialog* dialog, wxStaticText* label, const std::string& name)
{
    std::string problem = "no screenshot";
    t::pumpUntil([&] {
        const wxImage shot = t::saveScreenshot(dialog, name);
        problem = shot.IsOk() ? lastLineProblem(shot, dialog, label) : "no screenshot";
        return problem.empty();
    }, std::chrono::seconds(5));
    return problem;
}

class LongQuestions : public t::OwnerFrameSuite {
protected:
    // Shows `dialog` and waits until it is on the screen where it stays:
    // a window manager may report an interim place while it maps it.
    static bool showSettled(wxDialog* dialog, const BorderlessFrame& frame)
    {
        dialog->Show();
        if (!t::waitMapped(dialog))
            return false;
        t::pumpUntil([&] { return frame.content()->GetScreenPosition() == dialog->GetScreenPosition() + wxPoint(3, 3); },
                     std::chrono::seconds(3));
        return true;
    }

    static wxRect screenArea(wxDialog* dialog)
    {
        const int index = wxDisplay::GetFromWindow(dialog);
        return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    }
};

TEST_F(LongQuestions, AreShownWholeAboveTheButtons)
{
    const wxString question = utf8(kLongQuestion);
    ASSERT_EQ(question.length(), 200u);
    for (const QuestionCase& c : questionCases()) {
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.make(owner_);
        const BorderlessFrame& frame = c.frame(dialog);
        c.ask(dialog, kShortQuestion);
        ASSERT_TRUE(showSettled(dialog, frame));
        EXPECT_EQ(dialog->GetSize(), c.usual);
        const wxImage usual = t::saveScreenshot(dialog, std::string("mail-") + c.name + "-question-short.png");
        ASSERT_TRUE(usual.IsOk());
        c.ask(dialog, question);
        t::pumpUntil([&] { return frame.content()->GetScreenPosition() == dialog->GetScreenPosition() + wxPoint(3, 3); },
                     std::chrono::seconds(3));

        wxStaticText* label = labelShowing(dialog, question);
        ASSERT_TRUE(label) << "the whole question, nothing left out";
        EXPECT_FALSE(label->GetLabel().Contains(utf8("…")));
        EXPECT_TRUE(label->GetLabel().EndsWith(utf8("是否仍要删除？")));
        EXPECT_EQ(scrollerIn(frame), nullptr) << "fits the screen: no scrolling";
        EXPECT_EQ(dialog->GetSize().x, c.usual.x);
        EXPECT_GE(dialog->GetSize().y, c.usual.y);
        EXPECT_TRUE(screenArea(dialog).Contains(dialog->GetScreenRect())) << "the dialog fits the screen";

        const wxRect visible = visibleContent(dialog, frame);
        const wxRect text = label->GetScreenRect();
        EXPECT_TRUE(visible.Contains(text)) << "the last line is in view";
        for (int id : c.tabOrder) {
            wxWindow* button = wxWindow::FindWindowById(id, dialog);
            ASSERT_TRUE(button);
            EXPECT_TRUE(visible.Contains(button->GetScreenRect())) << id;
            if (id != c.tabOrder.back()) {
                EXPECT_GT(button->GetScreenRect().y, text.GetBottom()) << id << " below the question";
            }
        }

        EXPECT_EQ(lastLineShown(dialog, label, std::string("mail-") + c.name + "-question-200.png"), "");
        // Grown downwards, the frame, the title and the close button are
        // drawn as at the usual size.
        const wxImage grown = t::saveScreenshot(dialog, std::string("mail-") + c.name + "-question-200.png");
        const wxRect titleBand(0, 0, c.usual.x, 35);
        EXPECT_TRUE(t::samePicture(grown.GetSubImage(titleBand), usual.GetSubImage(titleBand)));

        // The short question again: the usual size and look.
        c.ask(dialog, kShortQuestion);
        EXPECT_EQ(dialog->GetSize(), c.usual);
        EXPECT_TRUE(t::pumpUntil([&] {
            return t::samePicture(t::saveScreenshot(dialog, std::string("mail-") + c.name + "-question-short.png"),
                                  usual);
        }, std::chrono::seconds(5)));
        delete dialog;
    }
}

TEST_F(LongQuestions, TallerThanTheScreenScrollWithTheButtonsInView)
{
    const wxString question = screenfulsOfQuestion();
    for (const QuestionCase& c : questionCases()) {
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.make(owner_);
        const BorderlessFrame& frame = c.frame(dialog);
        c.ask(dialog, question);
        ASSERT_TRUE(showSettled(dialog, frame));

        wxStaticText* label = labelShowing(dialog, question);
        ASSERT_TRUE(label);
        wxScrolledCanvas* scroller = scrollerIn(frame);
        ASSERT_TRUE(scroller);
        EXPECT_EQ(label->GetParent(), scroller);
        EXPECT_EQ(dialog->GetSize().x, c.usual.x);
        const wxRect screen = screenArea(dialog);
        EXPECT_TRUE(screen.Contains(dialog->GetScreenRect())) << "the dialog fits the screen";
        EXPECT_GT(dialog->GetSize().y, screen.height / 2) << "as tall as the screen allows";
        EXPECT_GT(scroller->GetVirtualSize().y, scroller->GetClientSize().y) << "the question scrolls";

        const wxRect visible = visibleContent(dialog, frame);
        EXPECT_TRUE(visible.Contains(scroller->GetScreenRect()));
        for (int id : c.tabOrder) {
            wxWindow* button = wxWindow::FindWindowById(id, dialog);
            ASSERT_TRUE(button);
            EXPECT_TRUE(visible.Contains(button->GetScreenRect())) << id << " in view";
            if (id != c.tabOrder.back()) {
                EXPECT_GT(button->GetScreenRect().y, scroller->GetScreenRect().GetBottom()) << id;
            }
        }

        // Scrolled to the end, the last line shows in the scrolled window.
        scroller->Scroll(0, scroller->GetVirtualSize().y);
        t::pumpUntil([&] { return label->GetScreenRect().GetBottom() <= scroller->GetScreenRect().GetBottom(); },
                     std::chrono::seconds(2));
        EXPECT_TRUE(scroller->GetScreenRect().Contains(wxRect(label->GetScreenRect().GetBottomLeft(), wxSize(1, 1))));
        EXPECT_EQ(lastLineShown(dialog, label, std::string("mail-") + c.name + "-question-long.png"), "");

        c.ask(dialog, kShortQuestion);
        EXPECT_EQ(dialog->GetSize(), c.usual);
        EXPECT_EQ(scrollerIn(frame), nullptr);
        EXPECT_EQ(label->GetParent(), frame.content());
        delete dialog;
    }
}

// Real key presses, as in the short-question suite: the focus at open, Tab
// round the buttons, Enter and Escape, with the question grown or scrolling;
// the scroll keys move a scrolling question and leave the focus where it is.
TEST_F(LongQuestions, KeepTheKeyboard)
{
    wxUIActionSimulator keys;
    const auto focusId = [] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus ? focus->GetId() : -1;
    };
    for (const QuestionCase& c : questionCases()) {
        for (const wxString& question : {utf8(kLongQuestion), screenfulsOfQuestion()}) {
            const bool scrolls = question.length() > 200;
            for (const char* key : {"tab", "enter", "escape", "scroll", "click"}) {
                if (!scrolls && (std::string(key) == "scroll" || std::string(key) == "click"))
                    continue;
                SCOPED_TRACE(std::string(c.name) + (scrolls ? " scrolling, " : " grown, ") + key);
                wxDialog* dialog = c.make(owner_);
                c.ask(dialog, question);
                std::vector<int> visited;
                const int result = t::runModal(dialog, [&](wxDialog* d) {
                    // Without a window manager the keyboard follows the pointer.
                    keys.MouseMove(d->GetScreenPosition() + wxPoint(8, d->GetSize().y - 8));
                    t::pump();
                    t::pumpUntil([&] { return focusId() == c.tabOrder.front(); }, std::chrono::seconds(3));
                    EXPECT_EQ(focusId(), c.tabOrder.front()) << "focus at open";
                    const std::string k = key;
                    if (k == "tab") {
                        for (size_t i = 0; i <= c.tabOrder.size(); ++i) {
                            visited.push_back(focusId());
                            keys.Char(WXK_TAB);
                            t::pump();
                        }
                    } else if (k == "click") {
                        // A click on the question leaves the keyboard with
                        // the buttons: Enter still answers.
                        wxScrolledCanvas* scroller = scrollerIn(c.frame(d));
                        ASSERT_TRUE(scroller);
                        keys.MouseMove(scroller->GetScreenRect().GetPosition() + scroller->GetSize() / 2);
                        t::pump();
                        keys.MouseClick();
                        t::pump();
                        EXPECT_EQ(focusId(), c.tabOrder.front()) << "after a click on the question";
                        keys.Char(WXK_RETURN);
                        t::pumpUntil([&] { return !d->IsModal(); }, std::chrono::seconds(3));
                    } else if (k == "scroll") {
                        wxScrolledCanvas* scroller = scrollerIn(c.frame(d));
                        ASSERT_TRUE(scroller);
                        const auto top = [&] { return scroller->GetViewStart().y; };
                        keys.Char(WXK_DOWN);
                        EXPECT_TRUE(t::pumpUntil([&] { return top() == 1; }, std::chrono::seconds(3))) << "Down";
                        keys.Char(WXK_PAGEDOWN);
                        EXPECT_TRUE(t::pumpUntil([&] { return top() > 1; }, std::chrono::seconds(3))) << "Page Down";
                        keys.Char(WXK_END);
                        int unit = 0;
                        scroller->GetScrollPixelsPerUnit(nullptr, &unit);
                        EXPECT_TRUE(t::pumpUntil([&] {
                            return top() * unit + scroller->GetClientSize().y >= scroller->GetVirtualSize().y;
                        }, std::chrono::seconds(3))) << "End";
                        keys.Char(WXK_HOME);
                        EXPECT_TRUE(t::pumpUntil([&] { return top() == 0; }, std::chrono::seconds(3))) << "Home";
                        EXPECT_EQ(focusId(), c.tabOrder.front()) << "the focus stays with the button";
                        EXPECT_TRUE(d->IsModal());
                        keys.Char(WXK_RETURN);
                        t::pumpUntil([&] { return !d->IsModal(); }, std::chrono::seconds(3));
                    } else {
                        keys.Char(k == "enter" ? WXK_RETURN : WXK_ESCAPE);
                        t::pumpUntil([&] { return !d->IsModal(); }, std::chrono::seconds(3));
                    }
                });
                const std::string k = key;
                if (k == "tab") {
                    std::vector<int> expected = c.tabOrder;
                    expected.push_back(expected.front());
                    EXPECT_EQ(visited, expected);
                } else {
                    EXPECT_EQ(result, k == "escape" ? c.tabOrder.back() : c.tabOrder.front());
                }
                delete dialog;
            }
        }
    }
}

} // namespace
