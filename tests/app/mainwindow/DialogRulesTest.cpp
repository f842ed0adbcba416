#include "DialogRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AppDialogRules, AboutTexts)
{
    EXPECT_EQ(zemto::app::aboutVersionText("1.0.0"), "Zemto云 1.0.0");
    EXPECT_EQ(zemto::app::aboutVersionText(""), "Zemto云 ");
    EXPECT_EQ(zemto::app::hotlineText("400-000-0000"), "客服热线：400-000-0000");
    EXPECT_EQ(zemto::app::rightsText("示例科技有限公司"), "版权所有 © 示例科技有限公司");
    EXPECT_EQ(zemto::app::rightsText(""), "版权所有");
}

TEST(AppDialogRules, VersionCheckComparesBytesNotNumbers)
{
    const std::string newer = "有新版本可以更新!";
    const std::string latest = "当前版本已经是最新!";
    struct Case {
        const char* installed;
        const char* store;
        const std::string& notice;
    };
    const Case cases[] = {
        {"1.0.0", "1.0.0", latest},
        {"1.0.0", "1.0.1", newer},
        {"1.0.1", "1.0.0", latest},
        {"1.0.10", "1.0.9", newer}, // "1" < "9" at the fifth byte
        {"1.0.9", "1.0.10", latest},
        {"1.0", "1.0.0", newer},    // a proper prefix is less
        {"", "1.0.0", newer},
        {"", "", latest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::app::updateNotice(c.installed, c.store), c.notice) << c.installed << " vs " << c.store;
}

TEST(AppDialogRules, DragBoundsAreStrict)
{
    const wxPoint base(100, 100);
    struct Case {
        wxPoint candidate;
        bool narrow;
        bool wide;
    };
    const Case cases[] = {
        {{27, 300}, false, true},   // narrow: 27 < x < 558
        {{28, 300}, true, true},
        {{557, 300}, true, true},
        {{558, 300}, false, true},
        {{300, 50}, false, true},   // narrow: 50 < y < 512
        {{300, 51}, true, true},
        {{300, 511}, true, true},
        {{300, 512}, false, true},
        {{20, 300}, false, false},  // wide: 20 < x < 1170
        {{21, 300}, false, true},
        {{1169, 300}, false, true},
        {{1170, 300}, false, false},
        {{300, 42}, false, false},  // wide: 42 < y < 670
        {{300, 43}, false, true},
        {{300, 669}, false, true},
        {{300, 670}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zemto::app::dragAllowed(base, c.candidate, false), c.narrow)
            << c.candidate.x << "," << c.candidate.y;
        EXPECT_EQ(zemto::app::dragAllowed(base, c.candidate, true), c.wide) << c.candidate.x << "," << c.candidate.y;
    }
}

TEST(AppDialogRules, DragFollowsThePointerFromItsOwnPress)
{
    // Steps of one drag after another; `to` is where the dialog goes for
    // the step's pointer, or none.
    enum Act { Press, Move, Release };
    struct Step {
        Act act;
        wxPoint pointer;
        wxPoint dialog; // the dialog's corner at a press
        std::optional<wxPoint> to;
    };
    const Step steps[] = {
        {Move, {150, 150}, {}, std::nullopt}, // no press yet: nothing moves
        {Press, {110, 120}, {100, 100}, std::nullopt},
        {Move, {160, 150}, {}, wxPoint(150, 130)},
        {Move, {100, 100}, {}, wxPoint(90, 80)},
        {Release, {100, 100}, {}, std::nullopt},
        {Move, {300, 300}, {}, std::nullopt}, // after the release: nothing
        // A second drag grips the dialog elsewhere: it keeps that grip, not
        // the first one's, and moves exactly as far as the pointer.
        {Press, {130, 90}, {90, 80}, std::nullopt},
        {Move, {190, 120}, {}, wxPoint(150, 110)},
        {Release, {190, 120}, {}, std::nullopt},
    };
    zemto::app::DialogDrag drag;
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        if (step.act == Press)
            drag.press(step.pointer, step.dialog);
        else if (step.act == Release)
            drag.release();
        EXPECT_EQ(drag.active(), step.act == Press || (step.act == Move && step.to));
        EXPECT_EQ(drag.follow(step.pointer), step.act == Press ? std::optional<wxPoint>(step.dialog) : step.to);
    }
}

} // namespace
