#include "DialogRules.h"

#include <gtest/gtest.h>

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

} // namespace
