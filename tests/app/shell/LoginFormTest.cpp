/*
 * Checks the login window's logic through free functions, without opening a window: input checks,
 * texts and addresses per platform, the scan code, the flat file copy, the keyboard order, the
 * font size and the place of the notice line. Most tests are tables of inputs and expected results
 * run through one loop, so a new case is usually a new row. The copy tests work on real files in a
 * temporary folder. The keyboard tests feed the lists from tabOrder into nextTabStop, with a
 * predicate standing for which controls can take the focus.
 */
#include "LoginForm.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace {

namespace t = zemto::test;
using zemto::app::AccountPage;

// The first failing check decides the message: empty account, then empty password, then an account
// that is not made of ASCII digits alone. An empty result means the input is accepted.
TEST(AppLoginForm, InputChecksInOrder)
{
    struct Case {
        std::string account;
        std::string password;
        std::string error;
    };
    // The last two rows fix what is allowed: a password of one character, and an account of 22
    // digits with leading zeros. Its value, 12345678901234567890, is beyond a signed 64-bit
    // integer, so the account has to be checked as text and not as such a number.
    const Case cases[] = {
        {"", "", "账号为空!"},
        {"", "secret", "账号为空!"},
        {"123", "", "密码为空!"},
        {"12a3", "", "密码为空!"}, // the password is checked before the account's form
        {"12a3", "secret", "账号格式错误!"},
        {"12 3", "secret", "账号格式错误!"},
        {"-123", "secret", "账号格式错误!"},
        {"1.5e3", "secret", "账号格式错误!"}, // what the numeric box filter lets through
        {"123\n", "secret", "账号格式错误!"},
        {"１２３", "secret", "账号格式错误!"}, // full-width digits are not ASCII digits
        {"0", "x", ""},
        {"0012345678901234567890", "secret", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::app::loginInputError(c.account, c.password), c.error) << c.account << "/" << c.password;
}

TEST(AppLoginForm, BrandDependentTexts)
{
    struct Case {
        unsigned long long platform;
        std::string hint;
        std::string banner;
        std::string registerPage;
        std::string resetPage;
    };
    // Platforms 1 and 2 have texts of their own; the numbers on either side, 0 and 3, stand for
    // unknown platforms and give empty strings rather than a default brand.
    const Case cases[] = {
        {1, "Zemto账号/手机号", "image/login.png", "http://a.test/Public/AccountCenter/Register.aspx",
         "http://a.test/Public/AccountCenter/ForgetPsw.aspx"},
        {2, "Wexla账号/手机号", "image/wexla/login.png", "http://b.test/home/register.html",
         "http://b.test/home/resetPwd.html"},
        {0, "", "", "", ""},
        {3, "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zemto::app::accountHint(c.platform), c.hint) << c.platform;
        EXPECT_EQ(zemto::app::bannerImageFile(c.platform), c.banner) << c.platform;
        // Both base addresses are passed each time, and the platform picks one: 1 takes the first,
        // 2 the second. The two hosts differ so that a mixed-up choice shows in the result.
        EXPECT_EQ(zemto::app::accountPageAddress(c.platform, AccountPage::Register, "http://a.test", "http://b.test"),
                  c.registerPage);
        EXPECT_EQ(
            zemto::app::accountPageAddress(c.platform, AccountPage::ResetPassword, "http://a.test", "http://b.test"),
            c.resetPage);
    }
}

TEST(AppLoginForm, ScanCodeTexts)
{
    // The device text and the number are joined by a hyphen. The hyphen stays when the device text
    // is empty, as the next case shows.
    EXPECT_EQ(zemto::app::scanCodeOf("a483e7112233", 1700000000123u), "a483e7112233-1700000000123");
    // A device without an Ethernet interface.
    EXPECT_EQ(zemto::app::scanCodeOf("", 1700000000123u), "-1700000000123");
    // The query is appended straight to the base address, with no slash put in between.
    EXPECT_EQ(zemto::app::scanCodeAddress("http://login.test", "ab-1"), "http://login.test?code=ab-1");
}

TEST(AppLoginForm, FilesAreCopiedFlatAndTheLastOfOneNameWins)
{
    t::TempFolder folder;
    t::writeText(folder / "bundle/template/base.css", "base");
    t::writeText(folder / "bundle/template/a/page.html", "first");
    t::writeText(folder / "bundle/template/b/page.html", "second");
    t::writeText(folder / "bundle/template/b/.hidden", "hidden");

    // Only the file name of each source survives, so a/page.html and b/page.html both land on
    // page.html and the later entry overwrites the earlier: list order matters. The last entry is
    // a folder and must leave nothing behind. The destination's missing parent folders are made on
    // the way.
    zemto::app::copyFilesFlat({folder / "bundle/template/base.css", folder / "bundle/template/a/page.html",
                               folder / "bundle/template/b/page.html", folder / "bundle/template/b/.hidden",
                               folder / "bundle/template/b/"},
                              folder / "data/deep/template");

    EXPECT_EQ(t::readText(folder / "data/deep/template/base.css"), "base");
    EXPECT_EQ(t::readText(folder / "data/deep/template/page.html"), "second");
    EXPECT_EQ(t::readText(folder / "data/deep/template/.hidden"), "hidden");
    // The source folders must not reappear below the destination, neither from the paths of their
    // files nor from the folder entry itself.
    EXPECT_FALSE(t::exists(folder / "data/deep/template/a"));
    EXPECT_FALSE(t::exists(folder / "data/deep/template/b"));
}

TEST(AppLoginForm, CopyGoesOnPastAMissingFileAndStopsAtAnUnmakeableFolder)
{
    t::TempFolder folder;
    t::writeText(folder / "src/one.txt", "1");
    t::writeText(folder / "src/two.txt", "2");

    // The missing file stands between two good ones, so that two.txt arrives only if the copy
    // carries on after the failure.
    zemto::app::copyFilesFlat({folder / "src/one.txt", folder / "src/gone.txt", folder / "src/two.txt"},
                              folder / "dst");
    EXPECT_EQ(t::readText(folder / "dst/one.txt"), "1");
    EXPECT_EQ(t::readText(folder / "dst/two.txt"), "2");

    // A destination below a plain file cannot be made: nothing is copied.
    t::writeText(folder / "plain", "x");
    // The call has to return normally here: an exception for the folder that cannot be made would
    // fail the test.
    zemto::app::copyFilesFlat({folder / "src/one.txt"}, folder / "plain/dst");
    EXPECT_FALSE(t::exists(folder / "plain/dst"));

    // An empty list still makes the destination, and copies nothing.
    zemto::app::copyFilesFlat({}, folder / "empty/dst");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "empty/dst"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "empty/dst"));
}

TEST(AppLoginForm, TabGoesRoundTheReachableStopsOfAPage)
{
    using zemto::app::KeyStop;
    using zemto::app::LoginPage;
    const std::vector<KeyStop> passwordPage = zemto::app::tabOrder(LoginPage::Password);
    const std::vector<KeyStop> scanCodePage = zemto::app::tabOrder(LoginPage::ScanCode);
    // Reading order: the tabs, the page's own controls, the bottom row.
    EXPECT_EQ(passwordPage, (std::vector<KeyStop>{KeyStop::ScanCodeTab, KeyStop::PasswordTab, KeyStop::AccountBox,
                                                  KeyStop::PasswordBox, KeyStop::LoginButton, KeyStop::RegisterLink,
                                                  KeyStop::ResetLink, KeyStop::RememberBox}));
    EXPECT_EQ(scanCodePage, (std::vector<KeyStop>{KeyStop::ScanCodeTab, KeyStop::PasswordTab, KeyStop::ScanCodeImage,
                                                  KeyStop::RegisterLink}));

    // The predicates stand in for the state of the window's controls: everything usable, the login
    // button disabled, or nothing usable.
    const auto all = [](KeyStop) { return true; };
    // The login button is disabled while a box is empty.
    const auto noButton = [](KeyStop stop) { return stop != KeyStop::LoginButton; };
    const auto none = [](KeyStop) { return false; };
    struct Case {
        const char* name;
        // Refers to one of the two lists above, which outlive the table.
        const std::vector<KeyStop>& order;
        std::function<bool(KeyStop)> reachable;
        // Empty when the focus is on none of the stops; going forward then starts at the first
        // stop and going back at the last.
        std::optional<KeyStop> from;
        bool forward;
        // Empty when no stop can be reached, so the caller must be ready for no answer.
        std::optional<KeyStop> to;
    };
    // In the password page's order PasswordBox is at index 3, LoginButton at 4 and RegisterLink at
    // 5. With the button refused, a step forward from 3 passes over 4 and gives 5. The search runs
    // a full round and includes its starting point, which is why a lone reachable stop leads back
    // to itself.
    const Case cases[] = {
        {"next", passwordPage, all, KeyStop::PasswordBox, true, KeyStop::LoginButton},
        {"previous", passwordPage, all, KeyStop::LoginButton, false, KeyStop::PasswordBox},
        {"past the disabled button", passwordPage, noButton, KeyStop::PasswordBox, true, KeyStop::RegisterLink},
        {"back past the disabled button", passwordPage, noButton, KeyStop::RegisterLink, false,
         KeyStop::PasswordBox},
        {"round from the last", passwordPage, all, KeyStop::RememberBox, true, KeyStop::ScanCodeTab},
        {"round from the first", passwordPage, all, KeyStop::ScanCodeTab, false, KeyStop::RememberBox},
        {"from outside the order", passwordPage, all, std::nullopt, true, KeyStop::ScanCodeTab},
        {"back from outside the order", passwordPage, all, std::nullopt, false, KeyStop::RememberBox},
        // A stop of the other page, which is hidden, counts as outside.
        {"from a hidden page's control", scanCodePage, all, KeyStop::LoginButton, true, KeyStop::ScanCodeTab},
        {"scan-code page", scanCodePage, all, KeyStop::PasswordTab, true, KeyStop::ScanCodeImage},
        {"scan-code page, round", scanCodePage, all, KeyStop::RegisterLink, true, KeyStop::ScanCodeTab},
        {"only itself", scanCodePage, [](KeyStop stop) { return stop == KeyStop::RegisterLink; },
         KeyStop::RegisterLink, true, KeyStop::RegisterLink},
        {"nothing reachable (busy)", passwordPage, none, KeyStop::PasswordBox, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::app::nextTabStop(c.order, c.reachable, c.from, c.forward), c.to) << c.name;

    // A whole round each way visits every stop once and comes back.
    for (const std::vector<KeyStop>* order : {&passwordPage, &scanCodePage}) {
        for (bool forward : {true, false}) {
            // The start is not recorded as visited, so the walk has to come back to it with its
            // last step.
            std::optional<KeyStop> at = order->front();
            std::vector<KeyStop> visited;
            // Takes as many steps as the page has stops: 8 on the password page, 4 on the
            // scan-code page.
            for (size_t i = 0; i < order->size(); ++i) {
                at = zemto::app::nextTabStop(*order, all, at, forward);
                ASSERT_TRUE(at);
                visited.push_back(*at);
            }
            EXPECT_EQ(visited.back(), order->front());
            std::sort(visited.begin(), visited.end());
            // After sorting, equal stops would be neighbours. As many steps as stops and no repeat
            // means that none was left out.
            EXPECT_EQ(std::adjacent_find(visited.begin(), visited.end()), visited.end());
        }
    }
}

TEST(AppLoginForm, FittingPointSizeCountsDownUntilTheTextFits)
{
    // A text extent that grows by 10 x 2 pixels per point.
    const auto extent = [](int points) { return std::make_pair(points * 10, points * 2); };
    EXPECT_EQ(zemto::app::fittingPointSize(11, 200, 100, extent), 11); // fits at once
    // Sizes 11 to 8 give widths 110, 100, 90 and 80. A width equal to the limit does not count as
    // fitting, so 7 is the first that does.
    EXPECT_EQ(zemto::app::fittingPointSize(11, 80, 100, extent), 7);   // 70 < 80
    // Here the height decides: 5 points are 10 high, which equals the limit, so the answer is 4.
    EXPECT_EQ(zemto::app::fittingPointSize(11, 200, 10, extent), 4);   // 8 < 10
    EXPECT_EQ(zemto::app::fittingPointSize(11, 70, 100, extent), 6);   // strictly smaller
    // Even 1 point is 10 wide against a limit of 5. The count stops at 1 regardless, so the result
    // is a usable size but no promise that the text fits.
    EXPECT_EQ(zemto::app::fittingPointSize(11, 5, 1, extent), 1);      // never fits: smallest size
}

// The notice line keeps its place when it stays clear of the scan code's
// picture by the gap, and otherwise goes the gap below the picture. The
// login window's own figures: the line 15 high at 36, the picture's rows
// 25 to 174, a gap of 4.
TEST(AppLoginForm, TheNoticeMovesBelowAPictureItWouldTouch)
{
    // A line that is too close moves to pictureBottom + gap, so the shift is that sum less
    // lineTop: 175 + 4 - 36 = 143. Above the picture, the line's end at 36 + 15 = 51 plus the gap
    // gives 55. A picture starting at 55 leaves the line alone, while one starting at 54 sends it
    // down by 204 + 4 - 36 = 172.
    const struct {
        const char* name;
        int lineTop;
        int pictureTop;
        // The first row below the picture, one past its last: 175 for rows 25 to 174.
        int pictureBottom;
        // How far the line moves down; 0 leaves it in place.
        int shift;
    } cases[] = {
        {"over the picture's top rows", 36, 25, 175, 143},
        {"over its middle", 100, 25, 175, 79},
        {"on its last row", 174, 25, 175, 5},
        {"within the gap below", 177, 25, 175, 2},
        {"the gap below", 179, 25, 175, 0},
        {"further below", 190, 25, 175, 0},
        {"the gap above", 36, 55, 205, 0},
        {"within the gap above", 36, 54, 204, 172},
        {"the picture's top row touching the line", 36, 51, 201, 169},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zemto::app::noticeShiftClearOfPicture(c.lineTop, 15, c.pictureTop, c.pictureBottom, 4), c.shift)
            << c.name;
}

} // namespace
