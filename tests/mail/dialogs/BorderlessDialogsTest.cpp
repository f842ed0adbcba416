// The seven borderless dialogs of the mail client against one table: size,
// close button, the ids that end each and the modal results they give, the
// first move and the drag area, the close button's picture under the
// pointer, Escape, and the mouse capture. Every modal ending ends the loop
// once and leaves the dialog to its opener, who deletes it; a dialog shown
// without a loop destroys itself. Screenshots: mail-<dialog>.png.
#include "ButtonGeometry.h"
#include "ChangeMapMain.h"
#include "DeleteContactMain.h"
#include "DeleteGroupMain.h"
#include "EditGroupMain.h"
#include "MailDialogLook.h"
#include "MailEditMain.h"
#include "NewGroupMain.h"
#include "WarningMain.h"
#include "myButton.h"

#include "MailGuiSupport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

namespace t = zemto::test;
using zemto::app::DragBounds;
using zemto::app::DragLimits;

// A modal result that stands for the dialog's own id.
constexpr int kOwnId = -7;
constexpr int kDialogId = 4711;

struct Ending {
    int id;       // a button id, or 0 for a close request
    int result;   // the modal result, kOwnId for the dialog's id
};

struct DialogCase {
    const char* name;
    std::function<wxDialog*(wxWindow* parent, const wxPoint& at)> make;
    std::function<const BorderlessFrame&(wxDialog*)> frame;
    std::function<bool*(wxDialog*)> wideFlag; // null: the dialog has no drag area
    wxSize size;
    int closeId;
    std::vector<Ending> endings;
    int escapeResult;
    wxPoint firstMove;
    std::optional<DragLimits> limits;
    std::vector<int> otherHoverButtons; // buttons that share the picture handlers
    bool centres = false;                // placed in the middle of its parent, not moved
    bool outerLineDrags = true;          // a press on the dialog's own outer line starts a drag
    // The controls Tab visits, from the one that has the focus when the
    // dialog opens (kTextBox: the dialog's text box), and the result of
    // Enter pressed there.
    std::vector<int> tabOrder = {};
    int enterResult = 0;
};

constexpr int kTextBox = 0;

template <class D>
std::function<const BorderlessFrame&(wxDialog*)> frameOf()
{
    return [](wxDialog* d) -> const BorderlessFrame& { return static_cast<D*>(d)->frame(); };
}

template <class D>
std::function<bool*(wxDialog*)> wideOf()
{
    return [](wxDialog* d) { return &static_cast<D*>(d)->m_wideDragArea; };
}

std::vector<DialogCase> dialogCases()
{
    const wxString title = "title";
    return {
        {"change-map",
         [=](wxWindow* p, const wxPoint& at) { return new ChangeMapDialog(p, kDialogId, title, at); },
         frameOf<ChangeMapDialog>(), nullptr, wxSize(340, 200), 1002,
         {{1002, 1002}, {1000, 1000}, {1003, 1003}, {wxID_CANCEL, wxID_CANCEL}, {0, kOwnId}}, wxID_CANCEL,
         wxPoint(0, 0), std::nullopt, {}, false, true, {1004, 1003, wxID_CANCEL, 1002}, 1003},
        {"delete-contact",
         [=](wxWindow* p, const wxPoint& at) { return new DeleteContactDialog(p, kDialogId, title, at); },
         frameOf<DeleteContactDialog>(), wideOf<DeleteContactDialog>(), wxSize(400, 200), 1002,
         {{1002, 1002}, {1003, 1003}, {1004, 1004}, {0, kOwnId}}, 1002, wxPoint(0, 0),
         DragLimits{{-73, 535, -50, 462}, {-80, 1140, -50, 620}}, {}, false, true, {1003, 1004, 1002}, 1003},
        {"delete-group",
         [=](wxWindow* p, const wxPoint& at) { return new DeleteGroupDialog(p, kDialogId, title, at); },
         frameOf<DeleteGroupDialog>(), wideOf<DeleteGroupDialog>(), wxSize(400, 200), 1002,
         {{1002, 1002}, {1000, 1000}, {wxID_OK, wxID_OK}, {wxID_CANCEL, wxID_CANCEL}, {0, kOwnId}}, wxID_CANCEL,
         wxPoint(230, 180), DragLimits{{-73, 535, -50, 462}, {-80, 1140, -50, 620}}, {}, false, true,
         {wxID_OK, wxID_CANCEL, 1002}, wxID_OK},
        {"edit-group",
         [=](wxWindow* p, const wxPoint& at) { return new EditGroupDialog(p, kDialogId, title, at); },
         frameOf<EditGroupDialog>(), wideOf<EditGroupDialog>(), wxSize(400, 250), 1002,
         {{1002, 1002}, {1000, 1000}, {wxID_OK, wxID_OK}, {wxID_CANCEL, wxID_CANCEL}, {0, kOwnId}}, wxID_CANCEL,
         wxPoint(230, 180), DragLimits{{-73, 535, -50, 412}, {-80, 1140, -50, 570}}, {}, false, true,
         {kTextBox, wxID_OK, wxID_CANCEL, 1002}, wxID_OK},
        {"new-group",
         [=](wxWindow* p, const wxPoint& at) { return new NewGroupDialog(p, kDialogId, title, at); },
         frameOf<NewGroupDialog>(), wideOf<NewGroupDialog>(), wxSize(400, 250), 3000,
         {{3000, 3000}, {wxID_CANCEL, wxID_CANCEL}, {0, kOwnId}}, wxID_CANCEL, wxPoint(230, 180),
         DragLimits{{-73, 535, -50, 412}, {-80, 1140, -50, 570}}, {}, false, true,
         // Enter on the empty box is the add button: refused, open.
         {kTextBox, 3004, wxID_CANCEL, 3000}, t::kLoopLeftOpen},
        {"hint",
         [=](wxWindow* p, const wxPoint& at) {
             return new HintDialog(p, kDialogId, title, at, wxSize(482, 217));
         },
         frameOf<HintDialog>(), nullptr, wxSize(482, 217), 1802,
         {{1802, 1802}, {1800, 1800}, {1801, 1801}, {0, wxID_CANCEL}}, 1802, wxPoint(0, 0), std::nullopt,
         {1800, 1801}, true, false, {1800, 1801, 1802}, 1800},
        {"warning",
         [=](wxWindow* p, const wxPoint& at) { return new WarningDialog(p, kDialogId, title, at); },
         frameOf<WarningDialog>(), nullptr, wxSize(300, 150), 1002, {{1002, 1002}, {1000, 1000}, {0, wxID_CANCEL}},
         1002, wxPoint(0, 0), std::nullopt, {}, false, false, {1002}, 1002},
    };
}

class BorderlessDialogs : public t::OwnerFrameSuite {
protected:
    static wxBitmap closePicture(wxDialog* dialog, int closeId)
    {
        auto* button = t::byId<wxButton>(dialog, closeId);
        return button ? button->GetBitmap() : wxBitmap();
    }
};

TEST_F(BorderlessDialogs, FrameSizesAndTheCloseButtonsPicture)
{
    const wxImage normal = t::pictureFile("image/mainInterFace/1.png");
    const wxImage lit = t::pictureFile("image/mainInterFace/2.png");
    ASSERT_TRUE(normal.IsOk() && lit.IsOk());
    for (const DialogCase& c : dialogCases()) {
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.make(owner_, wxPoint(100, 100));
        EXPECT_EQ(dialog->GetSize(), c.size);
        EXPECT_EQ(dialog->GetBackgroundColour(), wxColour(225, 225, 225));
        const BorderlessFrame& frame = c.frame(dialog);
        EXPECT_EQ(frame.closeButton()->GetId(), c.closeId);
        EXPECT_EQ(frame.content()->GetBackgroundColour(), wxColour(250, 251, 252));

        EXPECT_TRUE(t::samePicture(closePicture(dialog, c.closeId).ConvertToImage(), normal));
        for (int other : c.otherHoverButtons) {
            t::sendMouse(wxWindow::FindWindowById(other, dialog), wxEVT_ENTER_WINDOW);
            EXPECT_TRUE(t::samePicture(closePicture(dialog, c.closeId).ConvertToImage(), normal)) << other;
        }
        t::sendMouse(frame.closeButton(), wxEVT_ENTER_WINDOW);
        EXPECT_TRUE(t::samePicture(closePicture(dialog, c.closeId).ConvertToImage(), lit));
        for (int other : c.otherHoverButtons) {
            t::sendMouse(wxWindow::FindWindowById(other, dialog), wxEVT_LEAVE_WINDOW);
            EXPECT_TRUE(t::samePicture(closePicture(dialog, c.closeId).ConvertToImage(), lit)) << other;
        }
        t::sendMouse(frame.closeButton(), wxEVT_LEAVE_WINDOW);
        EXPECT_TRUE(t::samePicture(closePicture(dialog, c.closeId).ConvertToImage(), normal));

        dialog->Show();
        t::pumpUntil([&] { return dialog->IsShownOnScreen(); });
        t::pump();
        EXPECT_EQ(dialog->GetSize(), c.size);
        EXPECT_EQ(frame.closeButton()->GetSize(), wxSize(20, 20));
        // Three one-pixel lines around the content.
        EXPECT_EQ(frame.content()->GetPosition() + frame.content()->GetParent()->GetPosition() +
                      frame.content()->GetParent()->GetParent()->GetPosition(),
                  wxPoint(3, 3));
        t::saveScreenshot(dialog, std::string("mail-") + c.name + ".png");
        delete dialog;
    }
}

TEST_F(BorderlessDialogs, EveryEndingEndsTheLoopOnceAndTheOpenerDeletes)
{
    for (const DialogCase& c : dialogCases()) {
        std::vector<Ending> endings = c.endings;
        endings.push_back({-1, 0}); // Escape
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(c.name) + " ending " + std::to_string(ending.id));
            wxDialog* dialog = c.make(owner_, wxPoint(100, 100));
            wxWeakRef<wxDialog> alive(dialog);
            wxWindow* content = c.frame(dialog).content();
            int endedInside = 0;
            const int result = t::runModal(dialog, [&](wxDialog* d) {
                // A drag under way when the dialog ends.
                t::sendMouse(content, wxEVT_LEFT_DOWN, wxPoint(5, 60), true);
                EXPECT_TRUE(content->HasCapture());
                if (ending.id == -1)
                    t::pressEscape(d);
                else if (ending.id == 0)
                    t::closeRequest(d);
                else
                    t::click(d, ending.id);
                endedInside = d->IsModal() ? 0 : 1;
                if (endedInside) // a second ending event changes nothing
                    t::click(d, c.closeId);
            });
            if (ending.id == -1) {
                EXPECT_EQ(endedInside, 1);
                EXPECT_EQ(result, c.escapeResult);
            } else {
                EXPECT_EQ(endedInside, 1);
                EXPECT_EQ(result, ending.result == kOwnId ? kDialogId : ending.result);
            }
            t::pump();
            EXPECT_TRUE(alive) << "the opener deletes a modal dialog";
            delete dialog;
            EXPECT_FALSE(wxWindow::GetCapture());
        }
    }
}

// Real key presses, as the X server delivers them to the dialog that has the
// keyboard: the first control has the focus at open, Tab goes round the
// controls (the close button last), Enter presses the default button (or the
// focused one) and Escape ends the dialog.
TEST_F(BorderlessDialogs, UsableFromTheKeyboard)
{
    wxUIActionSimulator keys;
    const auto idOf = [](wxDialog* dialog, int id) {
        if (id != kTextBox)
            return id;
        auto* box = dynamic_cast<wxTextCtrl*>(
            wxWindow::FindWindowByName(wxASCII_STR(wxTextCtrlNameStr), dialog));
        return box ? box->GetId() : -1;
    };
    const auto focusId = [] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus ? focus->GetId() : -1;
    };
    // Without a window manager the keyboard follows the pointer.
    const auto pointAt = [&](wxDialog* d) {
        keys.MouseMove(d->GetScreenPosition() + wxPoint(8, d->GetSize().y - 8));
        t::pump();
    };
    for (const DialogCase& c : dialogCases()) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"tab", "enter", "escape"}) {
            SCOPED_TRACE(key);
            wxDialog* dialog = c.make(owner_, wxPoint(100, 100));
            std::vector<int> visited;
            const int result = t::runModal(dialog, [&](wxDialog* d) {
                pointAt(d);
                t::pumpUntil([&] { return focusId() == idOf(d, c.tabOrder.front()); }, std::chrono::seconds(3));
                EXPECT_EQ(focusId(), idOf(d, c.tabOrder.front())) << "focus at open";
                if (std::string(key) == "tab") {
                    for (size_t k = 0; k <= c.tabOrder.size(); ++k) {
                        visited.push_back(focusId());
                        keys.Char(WXK_TAB);
                        t::pump();
                    }
                } else {
                    keys.Char(std::string(key) == "enter" ? WXK_RETURN : WXK_ESCAPE);
                    t::pumpUntil([&] { return !d->IsModal(); }, std::chrono::seconds(3));
                    auto* group = dynamic_cast<NewGroupDialog*>(d);
                    if (group && std::string(key) == "enter") {
                        EXPECT_TRUE(group->errorText()->IsShown()) << "Enter offered the empty name";
                    }
                }
            });
            if (std::string(key) == "tab") {
                std::vector<int> expected;
                for (int id : c.tabOrder)
                    expected.push_back(idOf(dialog, id));
                expected.push_back(expected.front()); // and round again
                EXPECT_EQ(visited, expected);
            } else {
                EXPECT_EQ(result, std::string(key) == "enter" ? c.enterResult : c.escapeResult);
            }
            delete dialog;
        }
    }
}

// The painted buttons of a dialog, one of each look (the hint dialog's
// orange confirm and grey cancel button), under real key presses: a button
// shows a ring that stands out at 3:1 or more from its fill and from the
// dialog around it while Tab has put the keyboard on it, and nothing before
// the first key or after the keyboard moved on.
TEST_F(BorderlessDialogs, TabRingsThePaintedButtonThatHoldsTheKeyboard)
{
    wxUIActionSimulator keys;
    auto* hint = new HintDialog(owner_, kDialogId, "title", wxPoint(100, 100), wxSize(482, 217));
    t::runModal(hint, [&](wxDialog* d) {
        // A click on the dialog's bare content: the mouse in use, no key yet.
        keys.MouseMove(d->GetScreenPosition() + wxPoint(8, d->GetSize().y - 8));
        t::pump();
        keys.MouseClick();
        t::pump();
        auto* sure = t::byId<myButton>(d, 1800);
        auto* cancel = t::byId<myButton>(d, 1801);
        ASSERT_TRUE(sure && cancel);
        sure->SetFocus();
        ASSERT_TRUE(t::pumpUntil([&] { return sure->HasFocus(); }, std::chrono::seconds(5)));
        const auto shotOf = [&](myButton* button, const std::string& name) {
            const wxImage all = t::saveScreenshot(d, name);
            return all.GetSubImage(wxRect(button->GetScreenPosition() - d->GetScreenPosition() - wxPoint(3, 3),
                                          button->GetSize() + wxSize(6, 6)));
        };
        // The keyboard on the confirm button, as the dialog opened: unmarked.
        const wxImage plainSure = shotOf(sure, "mail-hint-keys-open.png");
        const wxImage plainCancel = shotOf(cancel, "mail-hint-keys-open.png");
        struct Step {
            myButton* focused;
            myButton* other;
            const wxImage& otherPlain;
            const char* shot;
        } const steps[] = {{cancel, sure, plainSure, "mail-hint-keys-cancel.png"},
                           {sure, cancel, plainCancel, "mail-hint-keys-sure.png"}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.shot);
            keys.Char(WXK_TAB);
            if (step.focused == sure) // past the close button
                keys.Char(WXK_TAB);
            ASSERT_TRUE(t::pumpUntil([&] { return step.focused->HasFocus(); }, std::chrono::seconds(5)));
            // The ring, in the button's coordinates, and the same pixels three
            // further out in the picture, which is taken again until it shows
            // something other than the fill there, for a while.
            const wxRect ring = zemto::app::focusMarkRect(step.focused->look(), step.focused->GetSize());
            const wxPoint o(3, 3);
            wxImage shot;
            t::pumpUntil([&] {
                shot = shotOf(step.focused, step.shot);
                return t::pixel(shot, o.x + ring.x + ring.width / 2, o.y + ring.y) !=
                       t::pixel(shot, o.x + ring.x + 3, o.y + ring.y + 3);
            }, std::chrono::seconds(5));
            const wxColour mark = t::pixel(shot, o.x + ring.x + ring.width / 2, o.y + ring.y);
            const wxColour fill = t::pixel(shot, o.x + ring.x + 3, o.y + ring.y + 3);
            const wxColour around = t::pixel(shot, 0, o.y + ring.height / 2);
            for (const wxPoint& bar : {wxPoint(ring.x + ring.width * 3 / 4, ring.GetBottom()),
                                       wxPoint(ring.x, ring.y + ring.height / 2),
                                       wxPoint(ring.GetRight() - 1, ring.y + ring.height / 2)})
                EXPECT_EQ(t::pixel(shot, o.x + bar.x, o.y + bar.y), mark) << "one solid ring";
            EXPECT_GE(zemto::app::contrastRatio(mark, fill), 3.0);
            EXPECT_GE(zemto::app::contrastRatio(mark, around), 3.0);
            EXPECT_TRUE(t::samePicture(shotOf(step.other, "mail-hint-keys-scratch.png"), step.otherPlain))
                << "no ring on the button without the keyboard";
        }
        keys.Char(WXK_ESCAPE);
    });
    delete hint;
}

TEST_F(BorderlessDialogs, WithoutALoopTheirOwnButtonsDestroyThem)
{
    for (const DialogCase& c : dialogCases()) {
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.make(owner_, wxPoint(100, 100));
        wxWeakRef<wxDialog> alive(dialog);
        dialog->Show();
        t::pumpUntil([&] { return dialog->IsShownOnScreen(); });
        t::click(dialog, c.closeId);
        EXPECT_TRUE(t::pumpUntil([&] { return !alive; }));
    }
}

TEST_F(BorderlessDialogs, FirstMoveAndDragArea)
{
    for (const DialogCase& c : dialogCases()) {
        SCOPED_TRACE(c.name);
        const wxPoint made(100, 100);
        wxDialog* dialog = c.make(owner_, made);
        const wxPoint shown = c.centres ? dialog->GetPosition() : made + c.firstMove;
        dialog->Show();
        ASSERT_TRUE(t::waitMapped(dialog));
        wxWindow* content = c.frame(dialog).content();
        // A window manager may report an interim place while it maps the
        // dialog: the place that counts is the one it settles at.
        t::pumpUntil([&] {
            return dialog->GetPosition() == shown && content->ClientToScreen(wxPoint(0, 0)) == shown + wxPoint(3, 3);
        }, std::chrono::seconds(3));
        EXPECT_EQ(dialog->GetPosition(), shown);

        // The pointer grips the content 10 pixels inside; `to` drags the
        // dialog's corner to `corner`. Pointer positions go through the
        // toolkit's own screen conversion, as the events of a real pointer.
        const wxPoint grip(10, 10);
        // Under a window manager a move reaches the screen a little later:
        // the next pointer position is taken once the dialog is where it was
        // moved to, as a real pointer's would be.
        const auto settle = [&] {
            t::pumpUntil([&] { return content->ClientToScreen(wxPoint(0, 0)) == dialog->GetPosition() + wxPoint(3, 3); },
                         std::chrono::seconds(2));
        };
        settle();
        const wxPoint gripOffset = content->ClientToScreen(grip) - dialog->GetPosition();
        // Where the dialog is once a window manager has placed it, if it
        // comes to `expected` within a moment.
        const auto at = [&](const wxPoint& expected) {
            t::pumpUntil([&] { return dialog->GetPosition() == expected; }, std::chrono::seconds(2));
            return dialog->GetPosition();
        };
        auto to = [&](const wxPoint& corner) {
            t::sendMouse(content, wxEVT_MOTION, content->ScreenToClient(corner + gripOffset), true);
            settle();
        };
        t::sendMouse(content, wxEVT_MOTION, grip, false); // hovering moves nothing
        EXPECT_EQ(at(shown), shown);
        t::sendMouse(content, wxEVT_LEFT_DOWN, grip, true);
        EXPECT_TRUE(content->HasCapture());

        // A window manager keeps windows on the screen: the corners it
        // cannot show are checked without one.
        const char* wm = std::getenv("ZEMTO_TEST_WM");
        const bool managed = wm && std::string(wm) == "openbox";
        if (!c.limits) {
            const std::vector<wxPoint> corners = managed
                ? std::vector<wxPoint>{wxPoint(20, 30), wxPoint(700, 600), wxPoint(40, 40)}
                : std::vector<wxPoint>{wxPoint(-500, -300), wxPoint(1500, 1200), wxPoint(40, 40)};
            for (const wxPoint corner : corners) {
                to(corner);
                EXPECT_EQ(at(corner), corner);
            }
        } else {
            for (bool wide : {false, true}) {
                if (wide && managed)
                    continue; // its far corner lies off the screen
                *c.wideFlag(dialog) = wide;
                const DragBounds b = wide ? c.limits->wide : c.limits->normal;
                SCOPED_TRACE(wide ? "wide area" : "normal area");
                const wxPoint inside = made + wxPoint(b.left + 1, b.top + 1);
                to(inside);
                ASSERT_EQ(at(inside), inside);
                to(made + wxPoint(b.right - 1, b.bottom - 1));
                EXPECT_EQ(at(made + wxPoint(b.right - 1, b.bottom - 1)), made + wxPoint(b.right - 1, b.bottom - 1));
                // Every bound is exclusive: the dialog stays where it was.
                const wxPoint last = dialog->GetPosition();
                for (const wxPoint outside : {made + wxPoint(b.right, 0), made + wxPoint(b.left, 0),
                                              made + wxPoint(0, b.bottom), made + wxPoint(0, b.top)}) {
                    to(outside);
                    EXPECT_EQ(at(last), last) << outside.x << "," << outside.y;
                }
                to(made);
                EXPECT_EQ(at(made), made) << "follows again once back inside";
            }
        }
        t::sendMouse(content, wxEVT_LEFT_UP, grip);
        EXPECT_FALSE(content->HasCapture());
        t::sendMouse(content, wxEVT_LEFT_UP, grip); // a release without a press changes nothing
        EXPECT_FALSE(content->HasCapture());

        // A press on the one-pixel line of the dialog's own window.
        const wxPoint lineOffset = dialog->ClientToScreen(wxPoint(0, 0)) - dialog->GetPosition();
        t::sendMouse(dialog, wxEVT_LEFT_DOWN, wxPoint(0, 0), true);
        EXPECT_EQ(content->HasCapture(), c.outerLineDrags);
        if (c.outerLineDrags) {
            const wxPoint corner = made + wxPoint(2, 2);
            t::sendMouse(content, wxEVT_MOTION, content->ScreenToClient(corner + lineOffset), true);
            EXPECT_EQ(at(corner), corner);
            t::sendMouse(content, wxEVT_LEFT_UP, grip);
            EXPECT_FALSE(content->HasCapture());
        }
        delete dialog;
    }
}

TEST_F(BorderlessDialogs, TheGroupDeletionExampleMovesOnlyBetween27And635)
{
    auto* dialog = new DeleteGroupDialog(owner_, wxID_ANY, "t", wxPoint(100, 100));
    dialog->Show();
    ASSERT_TRUE(t::waitMapped(dialog));
    wxWindow* content = dialog->frame().content();
    t::pumpUntil([&] { return dialog->GetPosition() == wxPoint(330, 280); }, std::chrono::seconds(3));
    const auto settle = [&] {
        t::pumpUntil([&] { return content->ClientToScreen(wxPoint(0, 0)) == dialog->GetPosition() + wxPoint(3, 3); },
                     std::chrono::seconds(2));
    };
    settle();
    // Where the dialog is once a window manager has placed it, if it comes
    // to `expected` within a moment.
    const auto at = [&](const wxPoint& expected) {
        t::pumpUntil([&] { return dialog->GetPosition() == expected; }, std::chrono::seconds(2));
        return dialog->GetPosition();
    };
    EXPECT_EQ(dialog->GetPosition(), wxPoint(330, 280));
    EXPECT_EQ(dialog->frame().anchor(), wxPoint(100, 100));
    const wxPoint gripOffset = content->ClientToScreen(wxPoint(10, 10)) - dialog->GetPosition();
    auto pointerAt = [&](int x, int y) { return content->ScreenToClient(wxPoint(x, y) + gripOffset); };
    t::sendMouse(content, wxEVT_LEFT_DOWN, wxPoint(10, 10), true);
    for (const int x : {28, 634}) {
        t::sendMouse(content, wxEVT_MOTION, pointerAt(x, 300), true);
        settle();
        EXPECT_EQ(at(wxPoint(x, 300)), wxPoint(x, 300));
    }
    t::sendMouse(content, wxEVT_MOTION, pointerAt(635, 300), true);
    settle();
    EXPECT_EQ(dialog->GetPosition(), wxPoint(634, 300));
    t::sendMouse(content, wxEVT_MOTION, pointerAt(27, 300), true);
    settle();
    EXPECT_EQ(dialog->GetPosition(), wxPoint(634, 300));
    t::sendMouse(content, wxEVT_LEFT_UP, wxPoint(10, 10));
    delete dialog;
}

TEST_F(BorderlessDialogs, HintDialogSettersAndConfirmationQuestions)
{
    auto* hint = new HintDialog(owner_, wxID_ANY, "t", wxDefaultPosition, wxSize(482, 217));
    auto* sure = t::byId<myButton>(hint, 1800);
    auto* cancel = t::byId<myButton>(hint, 1801);
    ASSERT_TRUE(sure && cancel);
    EXPECT_EQ(sure->m_label, zemto::mail::utf8("确认"));
    hint->setButtonLable(1802, "x");
    hint->setButtonLable(1800, zemto::mail::utf8("发送"));
    hint->setButtonLable(1801, zemto::mail::utf8("返回"));
    EXPECT_EQ(sure->m_label, zemto::mail::utf8("发送"));
    EXPECT_EQ(cancel->m_label, zemto::mail::utf8("返回"));
    EXPECT_TRUE(hint->frame().closeButton()->GetLabel().empty());
    const int cancelRight = cancel->GetRect().GetRight();
    hint->removeCancleButton();
    EXPECT_FALSE(cancel->IsShown());
    EXPECT_EQ(sure->GetRect().GetRight(), cancelRight) << "the confirm button moves to the right end";
    delete hint;

    auto* ask = new DeleteContactDialog(owner_, wxID_ANY, "t");
    EXPECT_EQ(ask->GetContent(), zemto::mail::utf8("您确定要删除该账号吗？ "));
    EXPECT_EQ(ask->m_answer, 0);
    const wxSize size = ask->GetSize();
    ask->SetContent(zemto::mail::utf8("一个比原来的问题长得多的问题，用来确认对话框的大小不会改变？"));
    EXPECT_EQ(ask->GetSize(), size);
    delete ask;
    ask = new DeleteContactDialog(owner_, wxID_ANY, "t", wxDefaultPosition, wxDefaultSize, 0, "n", true);
    EXPECT_EQ(ask->GetContent(), zemto::mail::utf8("邮件内容已经修改，是否需要保存？"));
    for (const auto& [id, answer] : {std::pair{1003, 3}, std::pair{1004, 1}, std::pair{1002, 2}}) {
        ask->m_answer = 0;
        EXPECT_EQ(t::runModal(ask, [&](wxDialog* d) { t::click(d, id); }), id);
        EXPECT_EQ(ask->m_answer, answer);
    }
    ask->m_answer = 3;
    t::runModal(ask, [](wxDialog* d) { t::closeRequest(d); });
    EXPECT_EQ(ask->m_answer, 3) << "a close request keeps the answer";
    delete ask;

    auto* warning = new WarningDialog(owner_, wxID_ANY, zemto::mail::utf8("警告"));
    EXPECT_EQ(warning->GetMessage(), zemto::mail::utf8(" 邮件发送成功 "));
    EXPECT_EQ(warning->GetParent(), owner_);
    warning->SetMessage(zemto::mail::utf8("请选择要导入的文件"));
    EXPECT_EQ(warning->GetMessage(), zemto::mail::utf8("请选择要导入的文件"));
    delete warning;
}

// The answer buttons of the hint and confirmation dialogs read at 4.5:1 or
// better against their fill, and a long question wraps inside the dialog
// with the buttons still in view.
double luminance(const wxColour& c)
{
    const auto channel = [](unsigned char v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
}

double contrast(const wxColour& a, const wxColour& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(BorderlessDialogs, AnswerButtonsReadAndLongQuestionsWrap)
{
    const wxString question = zemto::mail::utf8(
        "这封邮件的主题为空，而且收件人列表里有三个地址不在通讯录中，附件也超过了建议的大小，您是否仍然要继续发送这封邮件？");
    auto* hint = new HintDialog(owner_, wxID_ANY, "t", wxPoint(100, 100), wxSize(482, 217));
    hint->setNoticeContent(question);
    auto* ask = new DeleteContactDialog(owner_, wxID_ANY, "t", wxPoint(100, 400));
    const wxSize askSize = ask->GetSize();
    ask->SetContent(question);
    EXPECT_EQ(ask->GetSize(), askSize);
    struct Shown {
        wxDialog* dialog;
        const BorderlessFrame& frame;
        int answer;
        wxString label;
        const char* shot;
    } const shown[] = {{hint, hint->frame(), 1800, hint->noticeContent(), "mail-hint-long.png"},
                       {ask, ask->frame(), 1003, ask->GetContent(), "mail-delete-contact-long.png"}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.shot);
        EXPECT_GT(s.label.Freq('\n'), 0) << "wrapped";
        s.dialog->Show();
        ASSERT_TRUE(t::waitMapped(s.dialog));
        const wxImage shot = t::saveScreenshot(s.dialog, s.shot);
        ASSERT_TRUE(shot.IsOk());
        // Every control lies inside the content area.
        const wxRect area = s.frame.content()->GetScreenRect();
        for (wxWindow* control : s.frame.content()->GetChildren()) {
            if (!control->IsShown())
                continue;
            EXPECT_TRUE(area.Contains(control->GetScreenRect())) << control->GetId();
        }
        // The answer button: its fill at the rounded shape's left end, and
        // the pixel of its caption that stands out most from it.
        const wxRect button(s.dialog->ScreenToClient(wxWindow::FindWindowById(s.answer, s.dialog)->GetScreenPosition()),
                            wxSize(70, 25));
        const wxColour fill = t::pixel(shot, button.x + 6, button.y + 12);
        double best = 1;
        for (int y = button.y + 4; y < button.y + 21; ++y)
            for (int x = button.x + 10; x < button.x + 60; ++x)
                best = std::max(best, contrast(fill, t::pixel(shot, x, y)));
        EXPECT_GE(best, 4.5);
    }
    delete hint;
    delete ask;
}

TEST_F(BorderlessDialogs, TheFieldMappingDialogKeepsTheFieldOnlyWhenDone)
{
    struct Case {
        int pick; // -1: untouched
        int endWith;
        const char* field;
    } const cases[] = {
        {-1, 1003, "姓名"}, {1, 1003, "电子邮件地址"}, {7, 1003, "分组"},
        {1, 1002, ""},      {1, wxID_CANCEL, ""},      {1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endWith);
        auto* dialog = new ChangeMapDialog(owner_, wxID_ANY, "t");
        dialog->m_label->SetLabel(zemto::mail::utf8("将字段\"名\"导入到地址簿的："));
        EXPECT_EQ(dialog->choice()->GetCount(), 8u);
        t::runModal(dialog, [&](wxDialog* d) {
            if (c.pick >= 0)
                dialog->choice()->SetSelection(c.pick);
            if (c.endWith)
                t::click(d, c.endWith);
            else
                t::closeRequest(d);
        });
        EXPECT_EQ(dialog->GetChoiceValue(), zemto::mail::utf8(c.field));
        delete dialog;
    }
}

} // namespace
