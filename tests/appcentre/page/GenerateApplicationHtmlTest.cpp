/*
 * Compares the markup that GenerateApplicationHtml builds with strings put together by hand, and
 * checks the icon files it writes on the way. The fixture points the global g_basePath at a
 * temporary folder, so icons saved by a default-built generator land there and their paths can be
 * predicted. The helpers tile, row and section spell out the expected elements and escape nothing
 * themselves; a test passes them text that is already in its escaped form. Larger tests feed
 * parsed JSON lists through the section builders, then read the icon files back from disk.
 */
#include "GenerateApplicationHtml.h"
#include "PageText.h"

#include "../../business/support/DbTestSupport.h"

#include "database/CreateDB.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <ctime>
#include <memory>
#include <string>

namespace {

namespace t = zemto::test;

// A parse error fails the test but does not stop it, because a fatal ASSERT cannot be used in a
// function that returns a value. The caller then goes on with whatever the reader left in the
// value.
Json::Value json(const std::string& text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// The temporary folder is a member, so it exists before SetUp runs and outlives TearDown; the
// global path therefore never names a folder that is already gone. gtest builds a new fixture for
// each test, so icons saved by one test are not seen by the next.
class PageGenerator : public ::testing::Test {
protected:
    void SetUp() override { g_basePath = base.path(); }
    void TearDown() override { g_basePath.clear(); }

    // Ends in a slash, so a file name can be appended directly. This is the path on disk, with
    // names unencoded; iconSource gives the form used in a src attribute.
    std::string icons() const { return base.path() + "/image/applicationIcons/icons/"; }
    // The src of an icon file, given as its address form: the folder is the
    // test's own temporary one.
    std::string iconSource(const std::string& encodedFile) const
    {
        // Only the folder goes through urlPathOf. The file name is written out encoded by the
        // test, so the generator's encoding of names is checked against a literal and not against
        // the same function.
        return zemto::appcentre::urlPathOf(icons()) + encodedFile;
    }
    std::string overlay() const
    {
        return zemto::appcentre::urlPathOf(base.path() + "/image/applicationIcons/author.png");
    }

    t::TempFolder base;
};

// One tile: the id triple is the value that the open command takes.
std::string tile(const std::string& name, const std::string& triple, const std::string& icon,
                 const std::string& overlay)
{
    // An empty icon or overlay stands for an img element with no src at all, not one with an empty
    // src. The parentheses around each choice are needed, since + binds tighter than ?: and would
    // otherwise pull the preceding text into the condition.
    return "<div class=\"applications_list install_applications_list\">"
           "<input class=\"application_id\" type=\"hidden\" value=\"" + triple + "\">"
           "<div class=\"logo_img\">" + (icon.empty() ? "<img/>" : "<img src=\"" + icon + "\"/>")
           + "<div class=\"min_img\">" + (overlay.empty() ? "<img/>" : "<img src=\"" + overlay + "\"/>") + "</div></div>"
           "<div class=\"name\"><span>" + name + " </span></div></div>";
}

std::string row(const std::string& name, const std::string& icon, const std::string& id, bool installed)
{
    // Unlike a tile, a row carries one id instead of a triple, and has no overlay. The installed
    // flag changes both the class and the label of the first span on the right.
    return "<div class=\"applications_list\">"
           "<input class=\"uninstall_application_ids\" type=\"hidden\" value=\"" + id + "\">"
           "<div class=\"list_left\">" + (icon.empty() ? "<img/>" : "<img src=\"" + icon + "\"/>")
           + "<span>" + name + " </span></div>"
           "<div class=\"list_right\">"
           + (installed ? "<span class=\"install_app has_install\">已安装 </span>" : "<span class=\"install_app\">安装 </span>")
           + "<i>| </i><span class=\"install_detail\">详情 </span></div></div>";
}

std::string section(const std::string& className, const std::string& title, const std::string& content)
{
    return "<div class=\"" + className + "\"><div class=\"title\"><span>" + title + " </span></div>"
           "<div class=\"content\">" + content + "</div></div>";
}

TEST_F(PageGenerator, TilesAndRowsEscapeWhatComesFromTheServer)
{
    const GenerateApplicationHtml generator;
    // Three contexts, three encodings: in the name, angle brackets and ampersands become entities;
    // in the id attribute the double quote becomes &quot;; in an address special characters are
    // percent-encoded, so "a&b.png" turns into "a%26b.png".
    EXPECT_EQ(generator.splicingInstalledApp("<script>alert(1)</script>", "1,2,\"3", "/p/a&b.png", ""),
              tile("&lt;script&gt;alert(1)&lt;/script&gt;", "1,2,&quot;3", "/p/a%26b.png", ""));
    // Double quotes stay as they are in the name, where they cannot end anything; in the overlay's
    // address the quote becomes %22.
    EXPECT_EQ(generator.splicingInstalledApp("A & \"B\"", "1,2,3", "", "/o\".png"),
              tile("A &amp; \"B\"", "1,2,3", "", "/o%22.png"));
    // The id 7" onclick="x would end the value attribute and add a handler if its quotes were
    // kept. Escaped, the whole text remains the value.
    EXPECT_EQ(generator.splicingUninstallApp("<b>x</b>", "/i/\"><b>.png", "7\" onclick=\"x", false),
              row("&lt;b&gt;x&lt;/b&gt;", "/i/%22%3E%3Cb%3E.png", "7&quot; onclick=&quot;x", false));
    EXPECT_EQ(generator.splicingUninstallApp("审批", "", "1", true), row("审批", "", "1", true));
    // An icon's address holds the whole name: "#" and "?" would end its path.
    EXPECT_EQ(generator.splicingInstalledApp("C#1", "1,2,3", "/p/C#1.png", "/p/a?b.png"),
              tile("C#1", "1,2,3", "/p/C%231.png", "/p/a%3Fb.png"));
    EXPECT_EQ(generator.splicingUninstallApp("C#1", "/p/C#1.png", "1", false), row("C#1", "/p/C%231.png", "1", false));
}

TEST_F(PageGenerator, SectionsListTheApplicationsInTheirOrder)
{
    // 审批 is both installed and installed automatically: it shows twice in
    // each section. The authorised application shows only among the tiles.
    const Json::Value lists = json(R"({
        "author": [{"name": "授权<应用>", "icon": "", "application_id": "9", "instance_id": "90", "owner_id": "900"}],
        "install": [{"name": "审批", "icon": "iVBORw==", "application_id": "1", "instance_id": "50", "owner_id": "900"}],
        "defaultInstall": [{"name": "审批", "icon": "iVBORw==", "application_id": "1", "instance_id": "51", "owner_id": "900"},
                           "not an application"]
    })");
    // The entries cover a name with a slash, a numeric id that must come out as the text "8", an
    // entry without an icon, and a name whose "#" and "?" have to be encoded in the address.
    const Json::Value uninstalled = json(R"([{"id": "6", "name": "a/b", "icon": "QUJD"},
                                             {"id": 8, "name": "数字id"},
                                             {"id": "10", "name": "C#1?", "icon": "WFla"}])");
    const GenerateApplicationHtml generator;

    const std::string approval = iconSource("%E5%AE%A1%E6%89%B9.png");
    // The tiles come in the order defaultInstall, install, author, which the instance ids show: 51
    // before 50, then 90. The triple is application, instance and owner id. Only the author tile
    // has the overlay, and the plain string among the defaultInstall entries is skipped without
    // disturbing the others.
    EXPECT_EQ(generator.splicingInstalledApplications(lists),
              section("installedApplications", "我的应用",
                      tile("审批", "1,51,900", approval, "") + tile("审批", "1,50,900", approval, "")
                          + tile("授权&lt;应用&gt;", "9,90,900",
                                 iconSource("%E6%8E%88%E6%9D%83%3C%E5%BA%94%E7%94%A8%3E.png"), overlay())));
    // Applications not yet installed come first, in list order, followed by the installed ones.
    // The two 审批 rows are identical because a row holds the application id alone, so this check
    // does not tell which of the two lists is read first.
    EXPECT_EQ(generator.splicingUninstallApps(uninstalled, lists),
              section("uninstalledApplications", "全部应用",
                      row("a/b", iconSource("a_b.png"), "6", false)
                          + row("数字id", iconSource("%E6%95%B0%E5%AD%97id.png"), "8", false)
                          + row("C#1?", iconSource("C%231%3F.png"), "10", false) + row("审批", approval, "1", true)
                          + row("审批", approval, "1", true)));

    // Icons hold exactly the decoded bytes; "/" in a name stays in the icons folder.
    EXPECT_EQ(t::readText(icons() + "审批.png"), "\x89PNG");
    EXPECT_EQ(t::readText(icons() + "a_b.png"), "ABC");
    EXPECT_EQ(t::readText(icons() + "授权<应用>.png"), "");
    // On disk the file keeps "#" and "?" in its name; only the address in the page has them as %23
    // and %3F.
    EXPECT_EQ(t::readText(icons() + "C#1?.png"), "XYZ");
}

TEST_F(PageGenerator, MissingListsGiveEmptySections)
{
    // Null, an object without the members, members of the wrong type, and an array in place of the
    // object. The last needs a type check before any lookup, since jsoncpp throws when a member is
    // asked for by name on an array.
    const char* const texts[] = {"null", "{}", R"({"author": null, "install": 3, "defaultInstall": {}})", "[1, 2]"};
    const GenerateApplicationHtml generator;
    for (const char* text : texts) {
        const Json::Value value = json(text);
        EXPECT_EQ(generator.splicingInstalledApplications(value), section("installedApplications", "我的应用", ""))
            << text;
        // A default-built Json::Value is null, so here both arguments are without usable entries;
        // the section's frame is still written.
        EXPECT_EQ(generator.splicingUninstallApps(Json::Value(), value),
                  section("uninstalledApplications", "全部应用", ""))
            << text;
    }
}

TEST_F(PageGenerator, SaveIconWritesTheDecodedBytes)
{
    const GenerateApplicationHtml generator;
    // The field file is the expected name on disk, which differs from name where slashes are
    // replaced.
    struct Case {
        const char* icon;
        const char* name;
        const char* file;
        std::string bytes;
    };
    // Four characters carry three bytes. "QUJDRA" lacks its padding, yet its last two characters
    // hold 12 bits, enough for one more byte, so "ABCD" comes out. In "x/../../y" each slash
    // becomes an underscore, which leaves one plain file name and no way up the folders.
    const Case cases[] = {
        {"QUJD", "abc", "abc.png", "ABC"},
        {"QUI=", "two", "two.png", "AB"},
        {"QUJDRA", "cut", "cut.png", "ABCD"},
        // The decoder stops at the first character outside the alphabet.
        {"QUJD\nRA==", "stop", "stop.png", "ABC"},
        {"", "empty", "empty.png", ""},
        {"QUJD", "x/../../y", "x_.._.._y.png", "ABC"},
    };
    for (const Case& c : cases) {
        const std::string path = generator.SaveIcon(c.icon, c.name);
        // An empty icon also gives a path, so a path shows that the file was opened and not that
        // it has content.
        EXPECT_EQ(path, icons() + c.file) << c.name;
        EXPECT_EQ(t::readText(path), c.bytes) << c.name;
    }

    // Two applications of one name share the file: the last one written wins.
    generator.SaveIcon("QUJD", "same");
    generator.SaveIcon("WFla", "same");
    EXPECT_EQ(t::readText(icons() + "same.png"), "XYZ");

    // A file that cannot be opened gives no path; the tile is still written.
    const std::string tooLong(300, 'n');
    // 300 bytes exceed the 255 that common Linux file systems allow for one name, so the open
    // fails.
    EXPECT_EQ(generator.SaveIcon("QUJD", tooLong), "");
    // The explicit length 8 keeps the zero byte and what follows it in the string; built from the
    // literal alone, the name would end at "nul".
    EXPECT_EQ(generator.SaveIcon("QUJD", std::string("nul\0byte", 8)), "");
    // A path handed to the system as a C string would be cut at the zero byte and create this file
    // instead.
    EXPECT_FALSE(t::exists(icons() + "nul"));
    const Json::Value lists = json("{\"install\": [{\"name\": \"" + tooLong + "\", \"application_id\": \"3\"}]}");
    // The missing instance and owner ids leave their places empty but keep the commas, hence
    // "3,,". The failed save leaves the img without a src.
    EXPECT_EQ(generator.splicingInstalledApplications(lists),
              section("installedApplications", "我的应用", tile(tooLong, "3,,", "", "")));
}

TEST_F(PageGenerator, AnIconFolderOfItsOwnKeepsTheDefaultOverlay)
{
    // The test only names this folder and does not create it, so the save below also depends on
    // the generator making the folders it needs.
    const std::string folder = base / "elsewhere";
    const GenerateApplicationHtml generator(folder);
    EXPECT_EQ(generator.SaveIcon("QUJD", "a"), folder + "/icons/a.png");
    const Json::Value lists = json(R"({"author": [{"name": "a", "icon": "QUJD", "application_id": "1",
                                                   "instance_id": "2", "owner_id": "3"}]})");
    // The icon's address follows the folder given to the constructor, while the author overlay
    // still comes from below g_basePath.
    EXPECT_EQ(generator.splicingInstalledApplications(lists),
              section("installedApplications", "我的应用",
                      tile("a", "1,2,3", zemto::appcentre::urlPathOf(folder + "/icons/a.png"), overlay())));
}

TEST_F(PageGenerator, TheHeadAndFooterAreFixed)
{
    const GenerateApplicationHtml generator;
    const std::string head = generator.tags().m_head;
    // The size pins the whole text to 399 bytes; the checks after it pin places where tabs and
    // blanks are easily changed by an edit.
    EXPECT_EQ(head.size(), 399u);
    EXPECT_EQ(head.substr(0, 8), "<head>\t\t");
    EXPECT_NE(head.find("href = \"../template/base.css\">\t\t<link"), std::string::npos);
    EXPECT_NE(head.find("jquery-1.8.3.js\"></script>        <script charset=\"utf-8\""), std::string::npos);
    const std::string meta = "\t\t<meta http-equiv=\"content-type\" content=\"text/html;charset = utf-8\">";
    EXPECT_EQ(head.substr(head.size() - meta.size()), meta);
    // The stored head stops before its closing tag, which leaves room for extra head content; with
    // none given, "</head>" follows at once.
    EXPECT_EQ(generator.tags().splicingHtmlLabel("B", ""),
              "<!DOCTYPE html> <html> " + head + "</head><body style=\"background-color: #f0f0f0;\">B</body> </html>");

    // Taken before the footer is built, so the footer's year can be this one or the next, but not
    // an earlier one.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string footer = generator.splicingCopyright();
    // The year is read at each build; a build across New Year's midnight may see either year.
    const std::string year = std::to_string(local.tm_year + 1900);
    // tm_year counts from 1900, so a value of 125 gives 2025 above and 2026 here.
    const std::string nextYear = std::to_string(local.tm_year + 1901);
    EXPECT_TRUE(footer == "<div class=\"copyright\"><span>Copyright © " + year + " Zemto云 版权所有 </span></div>"
                || footer == "<div class=\"copyright\"><span>Copyright © " + nextYear + " Zemto云 版权所有 </span></div>")
        << footer;
}

} // namespace
