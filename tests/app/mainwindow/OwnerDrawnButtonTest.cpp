// The self-painted buttons on a virtual display: what each look puts on the
// screen (read back from the X server), that a click is an ordinary button
// event, and what the keyboard does: Tab shows where it is with a mark that
// stands out, Enter and Space press. Screenshots are saved under
// <build>/screenshots.
#include "AnyButtonMain.h"
#include "ButtonGeometry.h"
#include "myButton.h"
#include "myFocusButton.h"

#include "StyleProviders.h"

#include "../support/AppTestSupport.h"
#include "../support/GuiSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include <map>

namespace {

namespace t = zemto::test;

const wxColour kBackground(250, 251, 252);

wxString utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

// Pixels of `rect` (within `shot`) that are near the colour.
int countNear(const wxImage& shot, const wxRect& rect, unsigned char r, unsigned char g, unsigned char b,
              int tolerance)
{
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            if (t::near(t::pixel(shot, x, y), r, g, b, tolerance))
                ++count;
    return count;
}

class OwnerDrawnButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(20, 20), wxSize(420, 160));
        frame_->SetBackgroundColour(kBackground);
        orange_ = make(1100, wxPoint(10, 10), wxSize(70, 25), 1, "确定", *wxWHITE);
        grey_ = make(1101, wxPoint(100, 10), wxSize(70, 25), 0, "取消", wxColour(82, 82, 82));
        large_ = make(1102, wxPoint(190, 10), wxSize(100, 40), 1, "确定", *wxWHITE);
        picture_ = make(1103, wxPoint(10, 70), wxSize(100, 40), 2, "服务", wxColour(51, 51, 51));
        wxImage blue(20, 20);
        blue.SetRGB(wxRect(0, 0, 20, 20), 20, 60, 200);
        picture_->m_image = wxBitmap(blue);
        blank_ = make(1104, wxPoint(130, 70), wxSize(70, 25), 3, "确定", *wxWHITE);
        round_ = new AnyButton(frame_, 1105, "native", wxPoint(300, 60), wxSize(64, 64));
        round_->SetBackgroundColour(kBackground);
        frame_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
        frame_->Show();
        t::pumpUntil([this] { return frame_->IsShownOnScreen(); });
        t::pump();
        // Whatever ran before, the pictures are taken with the mouse in use.
        takeKeyboard();
    }

    void TearDown() override
    {
        frame_->Destroy();
        t::pumpUntil([] { return wxTopLevelWindows.empty() || !t::topLevel<wxFrame>() ||
                                 t::topLevel<wxFrame>()->GetTitle() != "buttons"; });
    }

    myButton* make(int id, const wxPoint& at, const wxSize& size, int look, const char* caption,
                   const wxColour& foreground)
    {
        auto* button = new myButton(frame_, id, wxEmptyString, at, size, 0, look);
        button->m_label = utf8(caption);
        button->SetForegroundColour(foreground);
        button->SetBackgroundColour(kBackground);
        return button;
    }

    // The button's pixels as the screen shows them.
    wxImage shotOf(wxWindow* button, const std::string& name = "")
    {
        const wxImage all = name.empty() ? t::saveScreenshot(frame_->GetScreenRect(), "buttons-scratch.png")
                                         : t::saveScreenshot(frame_, name);
        const wxPoint offset = button->GetScreenPosition() - frame_->GetScreenPosition();
        return all.GetSubImage(wxRect(offset, button->GetSize()));
    }

    // Gives the frame the keyboard with a click on its empty corner (without a
    // window manager the keyboard follows the pointer). The click also puts
    // the keyboard out of use: no mark shows before a key is pressed.
    void takeKeyboard()
    {
        user_.MouseMove(frame_->GetScreenRect().GetBottomRight() - wxPoint(20, 20));
        t::pump();
        user_.MouseClick();
        t::pumpUntil([this] { return frame_->IsActive(); }, std::chrono::seconds(15));
        t::pump();
    }

    wxUIActionSimulator user_;
    wxFrame* frame_ = nullptr;
    myButton* orange_ = nullptr;
    myButton* grey_ = nullptr;
    myButton* large_ = nullptr;
    myButton* picture_ = nullptr;
    myButton* blank_ = nullptr;
    AnyButton* round_ = nullptr;
    std::vector<int> clicks_;
};

TEST_F(OwnerDrawnButton, EachLookShowsItsShapeAndCaption)
{
    const wxImage orange = shotOf(orange_, "owner-drawn-buttons.png");
    ASSERT_TRUE(orange.IsOk());
    EXPECT_TRUE(t::near(t::pixel(orange, 4, 12), 255, 102, 0));
    // The white caption sits in the orange shape, from x = 23.
    EXPECT_GT(countNear(orange, wxRect(23, 3, 40, 19), 255, 255, 255, 60), 15);
    EXPECT_EQ(countNear(orange, wxRect(3, 3, 18, 19), 255, 255, 255, 60), 0);

    const wxImage grey = shotOf(grey_);
    EXPECT_TRUE(t::near(t::pixel(grey, 4, 12), 228, 232, 236));
    EXPECT_GT(countNear(grey, wxRect(23, 3, 40, 19), 82, 82, 82, 60), 15);

    // Any size gets the fixed 70 x 25 shape at its top-left corner.
    const wxImage large = shotOf(large_);
    EXPECT_TRUE(t::near(t::pixel(large, 60, 20), 255, 102, 0));
    EXPECT_EQ(countNear(large, wxRect(72, 0, 28, 40), 250, 251, 252, 0), 28 * 40);
    EXPECT_EQ(countNear(large, wxRect(0, 27, 100, 13), 250, 251, 252, 0), 100 * 13);

    // Image and caption side by side, centred.
    const wxImage picture = shotOf(picture_);
    EXPECT_EQ(countNear(picture, wxRect(0, 0, 100, 40), 20, 60, 200, 0), 20 * 20);
    EXPECT_GT(countNear(picture, wxRect(45, 5, 55, 30), 51, 51, 51, 60), 10);

    // An unknown look paints nothing, not even its caption.
    const wxImage blank = shotOf(blank_);
    EXPECT_EQ(countNear(blank, wxRect(0, 0, 70, 25), 250, 251, 252, 0), 70 * 25);

    // The round button strokes its green circle.
    const wxImage round = shotOf(round_);
    EXPECT_GT(countNear(round, wxRect(0, 0, 64, 64), 0, 120, 50, 40), 40);
}

TEST_F(OwnerDrawnButton, TheNativeLabelStaysEmpty)
{
    EXPECT_TRUE(orange_->GetLabel().empty());
    EXPECT_EQ(orange_->m_label, utf8("确定"));
    EXPECT_EQ(orange_->look(), 1);
    EXPECT_EQ(round_->GetLabel(), "native");
    EXPECT_TRUE(round_->m_label.empty());
}

TEST_F(OwnerDrawnButton, AClickIsAButtonEventAndPressingChangesNothingOnScreen)
{
    const wxImage before = shotOf(orange_);
    t::sendMouse(orange_, wxEVT_LEFT_DOWN, wxPoint(20, 10), true);
    orange_->Refresh();
    const wxImage pressed = shotOf(orange_);
    EXPECT_TRUE(t::samePicture(before, pressed));
    t::sendMouse(orange_, wxEVT_LEFT_UP, wxPoint(20, 10));
    EXPECT_EQ(clicks_, std::vector<int>{1100});

    // A release away from the button is no click.
    t::sendMouse(grey_, wxEVT_LEFT_DOWN, wxPoint(20, 10), true);
    t::sendMouse(grey_, wxEVT_LEFT_UP, wxPoint(200, 10));
    // Nor is a release without a press on the button.
    t::sendMouse(grey_, wxEVT_LEFT_UP, wxPoint(20, 10));
    EXPECT_EQ(clicks_, std::vector<int>{1100});
    EXPECT_FALSE(grey_->HasCapture());
}

// The weaker contrast of the mark's pixels against the fill inside the mark
// and against the window around the control; 0 when the mark is not one
// solid colour. `shot` is the frame's picture.
double markContrast(const wxImage& shot, const wxPoint& at, const wxRect& ring)
{
    const wxPoint marks[] = {{ring.x + ring.width * 3 / 4, ring.y},
                             {ring.x + ring.width * 3 / 4, ring.GetBottom()},
                             {ring.x, ring.y + ring.height * 3 / 4},
                             {ring.GetRight(), ring.y + ring.height * 3 / 4}};
    const wxColour mark = t::pixel(shot, at.x + marks[0].x, at.y + marks[0].y);
    for (const wxPoint& point : marks)
        if (t::pixel(shot, at.x + point.x, at.y + point.y) != mark)
            return 0;
    const wxColour fill = t::pixel(shot, at.x + ring.x + 3, at.y + ring.y + 3);
    const wxColour around = t::pixel(shot, at.x - 2, at.y + ring.y + ring.height / 2);
    return std::min(zemto::app::contrastRatio(mark, fill), zemto::app::contrastRatio(mark, around));
}

TEST_F(OwnerDrawnButton, TabMarksTheFocusedButtonAndEnterOrSpacePressIt)
{
    const std::vector<wxWindow*> painted = {orange_, grey_, large_, picture_, round_};
    std::map<wxWindow*, wxImage> plain;
    for (wxWindow* button : painted)
        plain[button] = shotOf(button);
    ASSERT_TRUE(plain[orange_].IsOk());
    // The keyboard on a button, as a window gives it when it opens: no mark
    // before a key is pressed.
    orange_->SetFocus();
    ASSERT_TRUE(t::pumpUntil([this] { return orange_->HasFocus(); }, std::chrono::seconds(15)));
    EXPECT_TRUE(t::samePicture(shotOf(orange_), plain[orange_]));

    // Tab goes round the buttons that paint something; the one that paints
    // nothing is passed by.
    std::vector<int> visited;
    for (size_t step = 0; step < painted.size() + 1; ++step) {
        user_.Char(WXK_TAB);
        wxWindow* expected = painted[(step + 1) % painted.size()];
        t::pumpUntil([&] { return wxWindow::FindFocus() == expected; }, std::chrono::seconds(15));
        wxWindow* focus = wxWindow::FindFocus();
        visited.push_back(focus ? focus->GetId() : -1);
        if (step >= painted.size())
            break;
        const std::string name = "owner-drawn-focus-" + std::to_string(step) + ".png";
        const auto ringOf = [&](wxWindow* button) {
            const int look = button == round_ ? 2 : static_cast<myButton*>(button)->look();
            return zemto::app::focusMarkRect(look, button->GetSize());
        };
        const auto placeOf = [&](wxWindow* button) { return button->GetScreenPosition() - frame_->GetScreenPosition(); };
        // Taken again until the mark is painted, for a while.
        wxImage shot;
        t::pumpUntil([&] {
            shot = t::saveScreenshot(frame_, name);
            return shot.IsOk() && focus && markContrast(shot, placeOf(focus), ringOf(focus)) >= 3.0;
        }, std::chrono::seconds(5));
        ASSERT_TRUE(shot.IsOk());
        for (wxWindow* button : painted) {
            SCOPED_TRACE(name + ": button " + std::to_string(button->GetId()));
            const wxPoint at = placeOf(button);
            if (button == focus) {
                EXPECT_GE(markContrast(shot, at, ringOf(button)), 3.0);
            } else {
                EXPECT_TRUE(t::samePicture(shot.GetSubImage(wxRect(at, button->GetSize())), plain[button]))
                    << "no mark without the keyboard";
            }
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{1101, 1102, 1103, 1105, 1100, 1101}));

    // Enter and Space on the focused button press it.
    ASSERT_TRUE(grey_->HasFocus());
    user_.Char(WXK_RETURN);
    user_.Char(WXK_SPACE);
    t::pumpUntil([this] { return clicks_.size() >= 2; }, std::chrono::seconds(15));
    EXPECT_EQ(clicks_, (std::vector<int>{1101, 1101}));

    // A click puts the keyboard out of use: the mark goes, the focus stays.
    user_.MouseMove(grey_->GetScreenPosition() + wxPoint(35, 12));
    user_.MouseClick();
    t::pumpUntil([this] { return clicks_.size() >= 3; }, std::chrono::seconds(15));
    EXPECT_TRUE(grey_->HasFocus());
    const wxImage clicked = shotOf(grey_);
    EXPECT_TRUE(t::samePicture(clicked, plain[grey_]));
}

// A native button with a ring of its own keeps one style sheet for it, however
// often the user turns from the keyboard to the mouse and back; the sheet
// still shows the ring with the keyboard in use, and hides it after a click.
TEST_F(OwnerDrawnButton, TheNativeButtonsRingKeepsOneStyleSheet)
{
    auto* button = new myFocusButton(frame_, 1106, "ring", wxPoint(220, 120), wxSize(60, 24), wxBORDER_NONE);
    button->SetBackgroundColour(wxColour(213, 83, 82));
    button->setFocusRing(*wxBLACK, 1);
    button->SetFocus();
    ASSERT_TRUE(t::pumpUntil([button] { return button->HasFocus(); }, std::chrono::seconds(15)));

    // Key presses and mouse presses on the button, as the user makes them.
    const auto keyboard = [button] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_SHIFT;
        key.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(key);
    };
    const auto mouse = [button] { t::sendMouse(button, wxEVT_LEFT_DOWN, wxPoint(5, 5), true); };
    keyboard();
    mouse();
    const size_t sheets = t::styleProvidersOf(button);
    EXPECT_GE(sheets, 1u);
    for (int round = 0; round < 50; ++round) {
        keyboard();
        mouse();
    }
    EXPECT_EQ(t::styleProvidersOf(button), sheets) << "one sheet, loaded anew at each change";

    // Two and three pixels out from the middle of the button's top edge.
    const auto ringShows = [&](const std::string& name) {
        const wxImage shot = t::saveScreenshot(frame_, name);
        const wxPoint top = button->GetScreenPosition() - frame_->GetScreenPosition() + wxPoint(30, 0);
        return shot.IsOk() && t::near(t::pixel(shot, top.x, top.y - 2), 0, 0, 0, 40) &&
               t::near(t::pixel(shot, top.x, top.y - 3), 0, 0, 0, 40);
    };
    // A real key: GTK rings the focus only after one.
    user_.Char('a');
    EXPECT_TRUE(t::pumpUntil([&] { return ringShows("native-ring-keyboard.png"); }, std::chrono::seconds(15)));
    mouse();
    EXPECT_TRUE(t::pumpUntil([&] { return !ringShows("native-ring-mouse.png"); }, std::chrono::seconds(15)));
}

} // namespace
