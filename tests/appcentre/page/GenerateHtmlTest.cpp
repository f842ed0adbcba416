/*
 * Pins the exact text of the basic tag builders and of the document they are finally put into. The
 * builders take class, content and attributes as plain strings and return markup without changing
 * them, so escaping is left to the caller. The document builder additionally reads the head and
 * body tags stored in the object's public fields.
 */
#include "GenerateHtml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// An empty class, source, type or value leaves its attribute out entirely, while a class of one
// blank is not empty and is written. Content goes in unchanged, which is what lets the result of
// one builder be passed to another, as with the list item inside the ul.
TEST(GenerateHtml, BuildersWriteTheirTagsAndAttributesAsGiven)
{
    const GenerateHtml b;
    // The strings are built while the table is set up, so the loop below only compares.
    struct Case {
        std::string built;
        const char* expected;
    };
    const Case cases[] = {
        {b.splicingPLabel("title", "x"), "<p class=\"title\">x</p>"},
        {b.splicingPLabel("", ""), "<p></p>"},
        {b.splicingLiLabel("a", "1"), "<li class=\"a\">1</li>"},
        {b.splicingUlLabel("", "<li>1</li>"), "<ul><li>1</li></ul>"},
        {b.splicingButtonLabel("go", "Go"), "<button class=\"go\">Go</button>"},
        // A span's text is followed by one blank; attributes come unspaced.
        {b.splicingSpanLabel("", "我的应用", ""), "<span>我的应用 </span>"},
        {b.splicingSpanLabel("", "", ""), "<span></span>"},
        {b.splicingSpanLabel("c", "t", "data-x=\"1\""), "<span class=\"c\"data-x=\"1\">t </span>"},
        {b.splicingSpanLabel("", "t", " id=\"s\""), "<span id=\"s\">t </span>"},
        {b.splicingILabel("", "|"), "<i>| </i>"},
        {b.splicingILabel("sep", ""), "<i class=\"sep\"></i>"},
        {b.splicingImgLabel("", ""), "<img/>"},
        {b.splicingImgLabel("", "/a/b.png"), "<img src=\"/a/b.png\"/>"},
        {b.splicingImgLabel("logo", "x"), "<img class=\"logo\" src=\"x\"/>"},
        // The id goes with a class only, after it.
        {b.splicingDivLabel("", "main", "c"), "<div>c</div>"},
        {b.splicingDivLabel("box", "main", "c"), "<div class=\"box\" id=\"main\">c</div>"},
        {b.splicingDivLabel("box", "", ""), "<div class=\"box\"></div>"},
        {b.splicingDivLabel(" ", "", "c"), "<div class=\" \">c</div>"},
        {b.splicingInputLabel("", "", ""), "<input>"},
        {b.splicingInputLabel("k", "hidden", "1,2,3"), "<input class=\"k\" type=\"hidden\" value=\"1,2,3\">"},
        {b.splicingInputLabel("", "", "v"), "<input value=\"v\">"},
        {b.splicingBodyLabel("", "x"), "<body>x</body>"},
        {b.splicingBodyLabel("id=\"b\"", "x"), "<body id=\"b\">x</body>"},
        // Nothing is escaped at this level.
        {b.splicingPLabel("", "<b>\"&"), "<p><b>\"&</p>"},
        {b.splicingInputLabel("", "", "a\"b"), "<input value=\"a\"b\">"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

// The object is not const here because the test fills the four stored tags itself, which makes the
// expected text independent of any defaults.
TEST(GenerateHtml, TheDocumentJoinsTheStoredTags)
{
    GenerateHtml b;
    b.m_head = "<head><title>t</title>";
    b.m_headEnd = "</head>";
    b.m_bodyStart = "<body style=\"background-color: #f0f0f0;\">";
    b.m_bodyEnd = "</body>";

    // With both arguments empty the stored tags still appear, in the order head, head end, body
    // start, body end.
    EXPECT_EQ(b.splicingHtmlLabel("", ""),
              "<!DOCTYPE html> <html> <head><title>t</title></head>"
              "<body style=\"background-color: #f0f0f0;\"></body> </html>");
    // The second argument lands just before the stored "</head>", after everything in m_head; the
    // first is placed between the body tags.
    EXPECT_EQ(b.splicingHtmlLabel("<div>x</div>", "<meta name=\"k\" content=\"v\">"),
              "<!DOCTYPE html> <html> <head><title>t</title><meta name=\"k\" content=\"v\"></head>"
              "<body style=\"background-color: #f0f0f0;\"><div>x</div></body> </html>");
}

} // namespace
