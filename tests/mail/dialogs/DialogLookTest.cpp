// The text and placement rules the mail dialogs share, without a display:
// questions broken into lines that fit (Latin words whole, Chinese anywhere)
// and cut with "…" when too many, and windows kept inside the screen.
#include "MailDialogLook.h"

#include <gtest/gtest.h>

namespace {

using zemto::mail::fitLines;
using zemto::mail::keepInside;
using zemto::mail::utf8;

// Ten pixels a character.
int tenEach(const wxString& text)
{
    return static_cast<int>(text.length()) * 10;
}

TEST(DialogLook, LinesFitTheWidth)
{
    const struct {
        const char* text;
        int width;
        int maxLines;
        const char* lines;
    } cases[] = {
        {"short", 100, 3, "short"},
        {"abc def ghi", 70, 3, "abc def\nghi"},
        {"abcdefghij", 40, 5, "abcd\nefgh\nij"},
        {"一二三四五六七八九十", 40, 5, "一二三四\n五六七八\n九十"},
        {"一二三四五六七八九十", 40, 2, "一二三四\n五六七…"},
        {"ab\ncd", 100, 3, "ab\ncd"},
        {"abc", 5, 5, "a\nb\nc"},
        {"", 40, 2, ""},
        {"abc", 40, 0, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fitLines(utf8(c.text), c.width, c.maxLines, tenEach).utf8_string(), c.lines);
    }
}

TEST(DialogLook, WindowsStayInsideTheArea)
{
    const wxRect screen(0, 0, 1280, 1024);
    const struct {
        wxRect window;
        wxPoint place;
    } cases[] = {
        {wxRect(800, 100, 500, 300), wxPoint(780, 100)},
        {wxRect(-20, -10, 100, 100), wxPoint(0, 0)},
        {wxRect(100, 900, 400, 200), wxPoint(100, 824)},
        {wxRect(300, 200, 400, 200), wxPoint(300, 200)},
        {wxRect(100, 100, 1400, 1100), wxPoint(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepInside(c.window, screen), c.place) << c.window.x << "," << c.window.y;
}

} // namespace
