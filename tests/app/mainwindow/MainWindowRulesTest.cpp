/*
 * Checks the main window's small decisions on plain values, with no window or tray: the file name
 * for a head image, the places of menus and dialogs, the tray's tooltip and the answer to a close
 * request.
 */
#include "MainWindowRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zemto::app::CloseAction;

TEST(AppMainWindowRules, HeadImageIsSavedUnderTheLastPathPiece)
{
    struct Case {
        std::string address;
        std::string name;
    };
    // Only the text after the last "/" counts; a query stays in the name and percent escapes are
    // not decoded. An empty result means there is no usable name. The explicit length 26 keeps the
    // NUL byte in the last address, which a plain literal would end at.
    const Case cases[] = {
        {"http://img.example/heads/42/face.png", "face.png"},
        {"face.png", "face.png"},                       // no "/": the whole address
        {"http://img.example/a.jpg?size=36", "a.jpg?size=36"},
        {"http://img.example/..%2f..%2fpasswd", "..%2f..%2fpasswd"}, // encoded: still one name
        {"...", "..."},                                 // an ordinary file name
        // Names that would not be a file inside the download folder.
        {"http://img.example/heads/", ""},
        {"http://img.example/heads/..", ""},
        {"http://img.example/heads/.", ""},
        {"..", ""},
        {"", ""},
        {std::string("http://img.example/a\0b.png", 26), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::app::headImageFileName(c.address), c.name) << c.address;
}

TEST(AppMainWindowRules, PopupMenuAndDialogPlaces)
{
    // The settings button at (1128, 16), 14 pixels high.
    EXPECT_EQ(zemto::app::settingsMenuPosition({1128, 16}, 14), wxPoint(1079, 41));
    // The menu opens 49 left of the button and 11 below its bottom edge, and a negative x is not
    // clamped.
    EXPECT_EQ(zemto::app::settingsMenuPosition({10, 0}, 0), wxPoint(-39, 11));

    // The flag changes the offset from the window's corner: (270, 230) without it, (550, 300) with
    // it.
    EXPECT_EQ(zemto::app::dialogPosition({60, 24}, false), wxPoint(330, 254));
    EXPECT_EQ(zemto::app::dialogPosition({60, 24}, true), wxPoint(610, 324));
    EXPECT_EQ(zemto::app::personalPopupPosition({60, 24}), wxPoint(75, 69));
}

TEST(AppMainWindowRules, TrayTooltipNamesTheUser)
{
    EXPECT_EQ(zemto::app::trayTooltip("100001"), "Zemto云 - 100001");
    EXPECT_EQ(zemto::app::trayTooltip(""), "Zemto云 - ");
}

TEST(AppMainWindowRules, CloseHidesOnlyWhereATrayCanBringTheWindowBack)
{
    EXPECT_EQ(zemto::app::closeActionFor(true, true), CloseAction::Hide);
    EXPECT_EQ(zemto::app::closeActionFor(true, false), CloseAction::Minimise);
    EXPECT_EQ(zemto::app::closeActionFor(false, true), CloseAction::Nothing);
    EXPECT_EQ(zemto::app::closeActionFor(false, false), CloseAction::Nothing);
}

} // namespace
