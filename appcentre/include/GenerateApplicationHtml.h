#pragma once

#include "GenerateHtml.h"

#include <json/value.h>

#include <string>

// The application page from the two application lists of the local mirror:
// the section of the user's applications ("我的应用") as tiles, the section of
// all applications ("全部应用") as rows, and a footer. Icons arrive as Base64
// text and are stored as PNG files that the page names by path.
//
// Lists are read leniently: a missing or non-array list has no element, a
// non-object element is skipped, and a missing or non-text member reads as "".
// Every text from the lists is escaped where it enters the page (names as
// element text, ids as attribute values, icon paths as address paths in
// attribute values), so a server-side name can never add markup nor cut the
// address of its icon.
class GenerateApplicationHtml {
public:
    // Icons below the default icon folder.
    GenerateApplicationHtml();
    // Icons below `iconFolder`; the overlay paths still come from the default folder.
    explicit GenerateApplicationHtml(const std::string& iconFolder);

    // The tag builder, with the page's head and body tags set.
    const GenerateHtml& tags() const { return m_tags; }

    // div.installedApplications: title, then the tiles of "defaultInstall",
    // "install" (no overlay) and "author" (the author overlay).
    std::string splicingInstalledApplications(const Json::Value& applicationLists) const;
    // The tiles of one list, concatenated.
    std::string splicingInstalledApps(const Json::Value& list, const std::string& overlayPath) const;
    // One tile; `idTriple` is "application_id,instance_id,owner_id".
    std::string splicingInstalledApp(const std::string& name, const std::string& idTriple,
                                     const std::string& iconPath, const std::string& overlayPath) const;

    // div.uninstalledApplications: title, then a row for each not-installed
    // application, then the rows of "install" and of "defaultInstall",
    // marked installed.
    std::string splicingUninstallApps(const Json::Value& uninstalledList, const Json::Value& applicationLists) const;
    // One row; the hidden value is the application id.
    std::string splicingUninstallApp(const std::string& name, const std::string& iconPath,
                                     const std::string& applicationId, bool installed) const;
    // The rows of one list of the application-list object, marked installed.
    std::string splicingAllinstallApp(const Json::Value& list) const;

    // The footer, with the local year at the time of the call.
    std::string splicingCopyright() const;

    // Writes the decoded icon to <icon folder>/icons/<name with "/" as "_">.png
    // (replacing the old file only once the new one is whole) and returns that
    // path; "" (and a warning) when the icon could not be written whole.
    std::string SaveIcon(const std::string& icon, const std::string& name) const;

    // The folder of the page's icon images: g_basePath + "/image/applicationIcons".
    static std::string defaultIconFolder();

private:
    GenerateHtml m_tags;
    std::string m_iconFolder;
    std::string m_privateIconPath;
    std::string m_authorIconPath;
};
