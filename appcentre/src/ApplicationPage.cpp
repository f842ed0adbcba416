/*
 * Builds the application page as one text from two list queries and puts it in a file whose
 * address the view can load. The document is put together first, then written, and its address is
 * of use only once the write has succeeded. The section functions turn query results into HTML
 * through GenerateApplicationHtml, while the token goes into the head.
 */
#include "ApplicationPage.h"

#include "GenerateApplicationHtml.h"
#include "PageText.h"

#include "database/AppQueries.h"
#include "database/CreateDB.h"
#include "io/FileReplacement.h"
#include "io/IO.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>

namespace zemto::appcentre {

namespace {

// A text that does not parse gives a null value, which reads as no list.
Json::Value parsed(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        return Json::Value();
    return value;
}

} // namespace

std::string installedApplicationsSection(const std::string& userId)
{
    std::string lists;
    // Any result but 0 counts as failure and gives an empty section, whereas a list that does not
    // parse still gives the section, without tiles.
    if (zemto::business::GetApplicationLists_01(userId, lists) != 0)
        return std::string();
    return GenerateApplicationHtml().splicingInstalledApplications(parsed(lists));
}

std::string allApplicationsSection(const std::string& userId)
{
    std::string uninstalled;
    if (zemto::business::GetUninstalledAppLists_01(userId, uninstalled) != 0)
        return std::string();
    const Json::Value uninstalledList = parsed(uninstalled);
    std::string lists;
    if (zemto::business::GetApplicationLists_01(userId, lists) != 0)
        return std::string();
    return GenerateApplicationHtml().splicingUninstallApps(uninstalledList, parsed(lists));
}

std::string pageTokenMeta(const std::string& token)
{
    return "<meta name=\"zemto-page-token\" content=\"" + escapeHtmlAttribute(token) + "\">";
}

std::string applicationPageDocument(const std::string& userId, const std::string& token)
{
    const GenerateApplicationHtml generator(GenerateApplicationHtml::defaultIconFolder());
    // A failed query only leaves its section out; the footer is still added, so the document is
    // never empty. The application lists are queried once for each section.
    const std::string content =
        installedApplicationsSection(userId) + allApplicationsSection(userId) + generator.splicingCopyright();
    const std::string body = generator.tags().splicingDivLabel("cs_containter", "", content);
    return generator.tags().splicingHtmlLabel(body, pageTokenMeta(token));
}

std::string pageFolder()
{
    return g_basePath + "/tmp";
}

std::string applicationPagePath()
{
    return pageFolder() + "/application.html";
}

bool writeApplicationPage(const std::string& document)
{
    mivat::io::createDirectory(pageFolder());
    // Success is judged by the replacement alone; the result of making the folder is not looked
    // at.
    return mivat::io::replaceFile(applicationPagePath(), document) == mivat::io::ReplaceResult::Ok;
}

std::string applicationPageUrl()
{
    // A path that itself starts with a slash gives four slashes after "file:"; isGeneratedPageUrl
    // counts a run of leading slashes as one.
    return "file:///" + applicationPagePath();
}

} // namespace zemto::appcentre
