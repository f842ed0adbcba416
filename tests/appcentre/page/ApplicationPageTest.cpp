#include "ApplicationPage.h"
#include "GenerateApplicationHtml.h"
#include "PageText.h"

#include "../../business/queries/QueryFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zemto::appcentre;

class ApplicationPage : public zemto::test::QueryDatabases {};

// The position of each piece, searched from the end of the one before.
void expectInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << piece;
        at = found + piece.size();
    }
}

TEST_F(ApplicationPage, TheDocumentHoldsBothSectionsOfTheUsersMirror)
{
    fillApplications();
    const std::string token = "0123456789abcdef0123456789abcdef";
    const std::string document = applicationPageDocument("1001", token);
    const std::string head = GenerateApplicationHtml().tags().m_head;

    EXPECT_EQ(document.substr(0, 23), "<!DOCTYPE html> <html> ");
    expectInOrder(document,
                  {head + "<meta name=\"zemto-page-token\" content=\"" + token + "\"></head>",
                   "<body style=\"background-color: #f0f0f0;\"><div class=\"cs_containter\">",
                   "<div class=\"installedApplications\">", "<span>我的应用 </span>",
                   // automatic installs, the user's installs, then authorisations
                   "value=\"2,53,900\"",
                   "<img src=\"" + urlPathOf(g_basePath) + "/image/applicationIcons/icons/%E8%80%83%E5%8B%A4.png\"/>",
                   "<div class=\"min_img\"><img/></div>", "<span>考勤 </span>",
                   "value=\"1,50,900\"", "<span>审批 </span>",
                   "value=\"2,53,900\"",
                   "<img src=\"" + urlPathOf(g_basePath) + "/image/applicationIcons/author.png\"/>",
                   "<div class=\"uninstalledApplications\">", "<span>全部应用 </span>",
                   "value=\"6\"", "<span>公开未装 </span>", "<span class=\"install_app\">安装 </span>",
                   "value=\"4\"", "<span>私有应用 </span>", "<span class=\"install_app\">安装 </span>",
                   "value=\"1\"", "<span>审批 </span>", "has_install",
                   "value=\"2\"", "<span>考勤 </span>", "has_install",
                   "<div class=\"copyright\">", "</div></body> </html>"});
    EXPECT_EQ(document.find("旧应用"), std::string::npos);
    EXPECT_EQ(zemto::test::readText(g_basePath + "/image/applicationIcons/icons/审批.png"),
              std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ApplicationPage, AFailingQueryLeavesItsSectionOut)
{
    fillApplications();
    // A folder is no database: both list queries fail.
    g_privateDatabasePath = folder.path();
    const std::string document = applicationPageDocument("1001", "t");
    EXPECT_EQ(document.find("installedApplications"), std::string::npos);
    EXPECT_EQ(document.find("uninstalledApplications"), std::string::npos);
    EXPECT_NE(document.find("<div class=\"cs_containter\"><div class=\"copyright\">"), std::string::npos);
}

TEST_F(ApplicationPage, ThePageLiesInTheDataFoldersTmpFolder)
{
    EXPECT_EQ(pageFolder(), g_basePath + "/tmp");
    EXPECT_EQ(applicationPagePath(), g_basePath + "/tmp/application.html");
    // An absolute data folder gives four slashes after the scheme name.
    EXPECT_EQ(applicationPageUrl(), "file:////" + g_basePath.substr(1) + "/tmp/application.html");

    // The first build makes the folder.
    ASSERT_FALSE(zemto::test::exists(pageFolder()));
    EXPECT_TRUE(writeApplicationPage("<p>page</p>"));
    EXPECT_EQ(zemto::test::readText(applicationPagePath()), "<p>page</p>");
}

} // namespace
