#include "PageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zemto::appcentre;

TEST(PageText, HtmlEscapesDependOnWhereTheTextGoes)
{
    struct Case {
        std::string text;
        const char* asText;
        const char* asAttribute;
    };
    const Case cases[] = {
        {"plain 审批", "plain 审批", "plain 审批"},
        {"<script>", "&lt;script&gt;", "&lt;script&gt;"},
        {"a & b", "a &amp; b", "a &amp; b"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"say \"hi\" 'x'", "say \"hi\" 'x'", "say &quot;hi&quot; 'x'"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeHtmlText(c.text), c.asText) << c.text;
        EXPECT_EQ(escapeHtmlAttribute(c.text), c.asAttribute) << c.text;
    }
}

TEST(PageText, FilePathsBecomeAddressPathsThatNameTheSameFile)
{
    struct Case {
        std::string path;
        const char* address;
    };
    const Case cases[] = {
        {"/home/u/.local/share/zemto_1/icons/a-b~c.png", "/home/u/.local/share/zemto_1/icons/a-b~c.png"},
        // What would end the path, start a query or an escape, or break the attribute.
        {"/i/C#1.png", "/i/C%231.png"},
        {"/i/why?.png", "/i/why%3F.png"},
        {"/i/50%.png", "/i/50%25.png"},
        {"/i/%41.png", "/i/%2541.png"},
        {"/i/a b&c;d=e.png", "/i/a%20b%26c%3Bd%3De.png"},
        {"/i/\"><b>'.png", "/i/%22%3E%3Cb%3E%27.png"},
        {"/i/a\\b:c@d.png", "/i/a%5Cb%3Ac%40d.png"},
        // Names in any script, and bytes that are no UTF-8, as their bytes.
        {"/i/审批.png", "/i/%E5%AE%A1%E6%89%B9.png"},
        {"/i/\xFF\x01.png", "/i/%FF%01.png"},
        // Every piece is a segment of its own, folders included.
        {"/data #2/icons/x.png", "/data%20%232/icons/x.png"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(urlPathOf(c.path), c.address) << c.path;
}

TEST(PageText, ScriptStringsCannotEndTheirLiteral)
{
    struct Case {
        std::string text;
        const char* literal;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"http://h/a?b=1&c=2", "\"http://h/a?b=1\\u0026c=2\""},
        {"\"); alert(1); (\"", "\"\\\"); alert(1); (\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"</script><b>", "\"\\u003c/script\\u003e\\u003cb\\u003e\""},
        {"a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
        {std::string("nul\0x\x1f\x7f", 7), "\"nul\\u0000x\\u001f\\u007f\""},
        {"安装失败", "\"安装失败\""},
        {"line\xe2\x80\xa8para\xe2\x80\xa9", "\"line\\u2028para\\u2029\""},
        {"emoji \xf0\x9f\x98\x80", "\"emoji \xf0\x9f\x98\x80\""},
        // Bytes that are not UTF-8 become U+FFFD, one per byte.
        {"bad \xff\xfe end", "\"bad \xef\xbf\xbd\xef\xbf\xbd end\""},
        {"cut \xe5\xae", "\"cut \xef\xbf\xbd\xef\xbf\xbd\""},
        {"overlong \xc0\xaf", "\"overlong \xef\xbf\xbd\xef\xbf\xbd\""},
        {"surrogate \xed\xa0\x80", "\"surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"too big \xf4\x90\x80\x80", "\"too big \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptString(c.text), c.literal) << c.text;

    EXPECT_EQ(scriptCall("jumpUrl", "a\"b"), "jumpUrl(\"a\\\"b\")");
    EXPECT_EQ(scriptCall("errorMessage", ""), "errorMessage(\"\")");
}

} // namespace
