// The text and placement rules the mail dialogs share, without a display:
// questions broken into lines that fit (Latin words whole, Chinese and words
// wider than the line anywhere) with nothing left out, and windows kept
// inside the screen.
#include "MailDialogLook.h"

#include <gtest/gtest.h>

namespace {

using zemto::mail::keepInside;
using zemto::mail::utf8;
using zemto::mail::wrapLines;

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
        const char* lines;
    } cases[] = {
        {"short", 100, "short"},
        {"abc def ghi", 70, "abc def\nghi"},
        {"abcdefghij", 40, "abcd\nefgh\nij"},
        {"一二三四五六七八九十", 40, "一二三四\n五六七八\n九十"},
        // An address wider than the line breaks anywhere, after the blank
        // that lets it start a line of its own.
        {"删除 li.wei@example.com 吗？", 60, "删除\nli.wei\n@examp\nle.com\n吗？"},
        {"ab\ncd", 100, "ab\ncd"},
        {"ab\n\ncd", 100, "ab\n\ncd"},
        {"abc", 5, "a\nb\nc"},
        {"", 40, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrapLines(utf8(c.text), c.width, tenEach).utf8_string(), c.lines);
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
