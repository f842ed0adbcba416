#pragma once

#include <string>

// The application page as the application centre shows it, built from the
// local mirror of the signed-in user. Plain functions, so that the page can be
// built and checked without a display.
namespace zemto::appcentre {

// The "我的应用" section from GetApplicationLists_01; "" when the query fails.
std::string installedApplicationsSection(const std::string& userId);

// The "全部应用" section from GetUninstalledAppLists_01 and
// GetApplicationLists_01; "" when either query fails.
std::string allApplicationsSection(const std::string& userId);

// The head element that hands the page its token; the page's scripts send it
// with every command.
std::string pageTokenMeta(const std::string& token);

// The whole document: both sections and the footer in the page's container.
std::string applicationPageDocument(const std::string& userId, const std::string& token);

// g_basePath + "/tmp", the folder of the page and of files the page hands over.
std::string pageFolder();

// g_basePath + "/tmp/application.html".
std::string applicationPagePath();

// Writes `document` to applicationPagePath(), making the page folder when
// missing. The old page is replaced only by a whole new one: true when the
// new page is in place, false when it could not be written, and the file is
// then as it was (the previous build's whole page, or none).
bool writeApplicationPage(const std::string& document);

// The address the view loads: "file:///" followed by the absolute path.
std::string applicationPageUrl();

} // namespace zemto::appcentre
