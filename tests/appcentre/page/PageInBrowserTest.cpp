// The generated page in a real browser engine: a headless Chromium loads the
// document with the page's own template files and prints the DOM it built.
// Names from the server must show as text; none may add an element.
#include "ApplicationPage.h"
#include "GenerateApplicationHtml.h"

#include "../../business/support/DbTestSupport.h"
#include "../../support/RunCommand.h"

#include "database/CreateDB.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace t = zemto::test;

size_t occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

Json::Value json(const std::string& text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

TEST(PageInBrowser, HostileNamesStayText)
{
    const std::string chromium = ZEMTO_CHROMIUM;
    if (chromium.empty() || !std::filesystem::exists(chromium))
        GTEST_SKIP() << "chromium is not installed (apt-get install chromium): the page is not loaded in a browser";

    t::TempFolder base;
    g_basePath = base.path();
    std::filesystem::copy(std::string(ZEMTO_SOURCE_DIR) + "/resources/template", base / "template");

    // Each name would add an element if it reached the page as markup; the
    // ids try to leave their attribute.
    const Json::Value lists = json(R"({
        "install": [{"name": "<script>document.title='pwned'</script>", "icon": "QUJD",
                     "application_id": "1\"><b id=\"x1\">", "instance_id": "2", "owner_id": "3"}],
        "author": [{"name": "<img src=x onerror=\"document.title='pwned'\">", "icon": "",
                    "application_id": "4", "instance_id": "5", "owner_id": "6"}],
        "defaultInstall": null
    })");
    const Json::Value uninstalled = json(R"([
        {"id": "7\" onclick=\"x", "name": "Tom & \"Jerry\" <b id=\"x2\">", "icon": ""},
        {"id": "8", "name": "</div></div><div class=\"installedApplications\">", "icon": ""}
    ])");
    const GenerateApplicationHtml generator;
    const std::string body = generator.tags().splicingDivLabel(
        "cs_containter", "",
        generator.splicingInstalledApplications(lists) + generator.splicingUninstallApps(uninstalled, lists)
            + generator.splicingCopyright());
    const std::string document = generator.tags().splicingHtmlLabel(body, zemto::appcentre::pageTokenMeta("t"));
    std::filesystem::create_directories(zemto::appcentre::pageFolder());
    t::writeText(zemto::appcentre::applicationPagePath(), document);

    const std::string command = "HOME='" + base.path() + "' timeout 60 '" + chromium
                                + "' --headless --no-sandbox --disable-gpu --disable-background-networking"
                                  " --disable-component-update --disable-sync --no-first-run --user-data-dir='"
                                + base.path() + "/profile' --dump-dom '" + zemto::appcentre::applicationPageUrl()
                                + "' 2>/dev/null";
    int status = 0;
    const std::string dom = t::runCommand(command, status);
    g_basePath.clear();
    ASSERT_EQ(status, 0) << dom;
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;

    // The serializer escapes every "<" of a text or attribute value, so each
    // "<" of the dump starts a real element. The page's own elements, and no
    // other: two scripts, an icon and an overlay image per tile, an icon per
    // row, one container per section, no title set by a script.
    EXPECT_EQ(occurrences(dom, "<script"), 2u) << dom;
    EXPECT_EQ(occurrences(dom, "<img"), 7u) << dom;
    EXPECT_EQ(occurrences(dom, "<b "), 0u) << dom;
    EXPECT_EQ(occurrences(dom, "<title"), 0u) << dom;
    EXPECT_EQ(occurrences(dom, "<div class=\"installedApplications\""), 1u) << dom;
    EXPECT_EQ(occurrences(dom, "<div class=\"uninstalledApplications\""), 1u) << dom;
    EXPECT_EQ(occurrences(dom, "<input"), 5u) << dom;

    // The names are shown as the server sent them.
    EXPECT_NE(dom.find("&lt;script&gt;document.title='pwned'&lt;/script&gt; </span>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("&lt;img src=x onerror=\"document.title='pwned'\"&gt; </span>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("Tom &amp; \"Jerry\" &lt;b id=\"x2\"&gt; </span>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("value=\"1&quot;&gt;&lt;b id=&quot;x1&quot;&gt;,2,3\""), std::string::npos) << dom;
    EXPECT_NE(dom.find("value=\"7&quot; onclick=&quot;x\""), std::string::npos) << dom;
}

} // namespace
