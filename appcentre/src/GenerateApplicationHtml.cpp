#include "GenerateApplicationHtml.h"

#include "AppCentreLog.h"
#include "PageText.h"

#include "database/CreateDB.h"
#include "encode/Base64.h"
#include "io/FileReplacement.h"
#include "io/IO.h"

#include <ctime>
#include <string_view>
#include <vector>

namespace {

using zemto::appcentre::escapeHtmlAttribute;
using zemto::appcentre::escapeHtmlText;
using zemto::appcentre::urlPathOf;

// The src value of an image: the file's path as an address path (a name may
// hold "#" or "?"), made safe for the attribute.
std::string imageSource(const std::string& path)
{
    // The path is encoded first and escaped last; the other way round, urlPathOf would take the
    // characters of the HTML entities for part of the file name.
    return escapeHtmlAttribute(urlPathOf(path));
}

// The page head: the template style sheets and scripts, relative to the page
// file in <data>/tmp, and the character set.
const char* const kHead =
    "<head>"
    "\t\t<link rel = \"stylesheet\" type =\"text/css\" href = \"../template/base.css\">"
    "\t\t<link rel = \"stylesheet\" type =\"text/css\" href = \"../template/style.css\">"
    "\t\t<script type = \"text/javascript\" src =\"../template/jquery-1.8.3.js\"></script>"
    "        <script charset=\"utf-8\" type = \"text/javascript\" src =\"../template/common.js\"></script>"
    "\t\t<meta http-equiv=\"content-type\" content=\"text/html;charset = utf-8\">";

// The elements of a list that can describe an application.
std::vector<const Json::Value*> applicationsOf(const Json::Value& list)
{
    // The pointers refer into `list`, nothing is copied, so they hold only while the caller's JSON
    // value lives unchanged.
    std::vector<const Json::Value*> elements;
    // Iterating a JSON object would walk its member values, so anything but an array counts as an
    // empty list.
    if (!list.isArray())
        return elements;
    for (const Json::Value& element : list)
        if (element.isObject())
            elements.push_back(&element);
    return elements;
}

// A member as text; numbers and truth values in their JSON form, anything
// else (missing, null, arrays, objects) as "".
std::string memberText(const Json::Value& object, const char* key)
{
    // find() accepts only an object or null and fails for other types; the callers pass elements
    // that applicationsOf has already checked.
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    if (!member)
        return std::string();
    // The type is tested first because asString() throws for arrays and objects. A number 42 comes
    // out as "42", true as "true".
    if (member->isString() || member->isNumeric() || member->isBool())
        return member->asString();
    return std::string();
}

// The list `key` of the application-list object; null when absent.
const Json::Value& listOf(const Json::Value& applicationLists, const char* key)
{
    // Static because a reference is returned: the null value must outlive the call. applicationsOf
    // then reads it as an empty list.
    static const Json::Value none;
    if (!applicationLists.isObject())
        return none;
    // Keeps the pointer form, so an absent key is told apart without adding it to the caller's
    // object.
    const Json::Value* list = applicationLists.find(key, key + std::char_traits<char>::length(key));
    return list ? *list : none;
}

} // namespace

GenerateApplicationHtml::GenerateApplicationHtml() : GenerateApplicationHtml(defaultIconFolder()) {}

// `iconFolder` decides only where SaveIcon writes the decoded icons. The two overlay pictures come
// from the default folder whichever folder is given.
GenerateApplicationHtml::GenerateApplicationHtml(const std::string& iconFolder)
    : m_iconFolder(iconFolder),
      m_privateIconPath(defaultIconFolder() + "/_private.png"),
      m_authorIconPath(defaultIconFolder() + "/author.png")
{
    // These four fragments are what splicingHtmlLabel wraps around a page body; the section
    // methods below do not use them.
    m_tags.m_head = kHead;
    m_tags.m_headEnd = "</head>";
    m_tags.m_bodyStart = "<body style=\"background-color: #f0f0f0;\">";
    m_tags.m_bodyEnd = "</body>";
}

// Reads g_basePath on each call, so it must be set before an object is constructed, as the
// constructors build their paths from it.
std::string GenerateApplicationHtml::defaultIconFolder()
{
    return g_basePath + "/image/applicationIcons";
}

// Tiles appear in the order default, installed, author. Only the author's applications are given
// an overlay picture; the other two lists pass an empty path.
std::string GenerateApplicationHtml::splicingInstalledApplications(const Json::Value& applicationLists) const
{
    const std::string title = m_tags.splicingDivLabel("title", "", m_tags.splicingSpanLabel("", "我的应用", ""));
    const std::string tiles = splicingInstalledApps(listOf(applicationLists, "defaultInstall"), "")
                              + splicingInstalledApps(listOf(applicationLists, "install"), "")
                              + splicingInstalledApps(listOf(applicationLists, "author"), m_authorIconPath);
    return m_tags.splicingDivLabel("installedApplications", "",
                                   title + m_tags.splicingDivLabel("content", "", tiles));
}

// Writes the icon of each application to disk while it builds the tiles; a failed icon leaves an
// empty path and the tile is still made.
std::string GenerateApplicationHtml::splicingInstalledApps(const Json::Value& list,
                                                           const std::string& overlayPath) const
{
    std::string tiles;
    for (const Json::Value* application : applicationsOf(list)) {
        const std::string name = memberText(*application, "name");
        const std::string iconPath = SaveIcon(memberText(*application, "icon"), name);
        // The order application, instance, owner is the one applicationIdsOf reads back, e.g.
        // "12,7,30". A missing member leaves "12,,30", which that function refuses because only
        // two pieces remain.
        const std::string idTriple = memberText(*application, "application_id") + ","
                                     + memberText(*application, "instance_id") + ","
                                     + memberText(*application, "owner_id");
        tiles += splicingInstalledApp(name, idTriple, iconPath, overlayPath);
    }
    return tiles;
}

// Expects the name, ids and paths unescaped and escapes them itself; escaping them in the caller
// as well would show entities in the page. The overlay element is written even when its path is
// empty.
std::string GenerateApplicationHtml::splicingInstalledApp(const std::string& name, const std::string& idTriple,
                                                          const std::string& iconPath,
                                                          const std::string& overlayPath) const
{
    // The first argument becomes the input's class, not its name or id, so many tiles can carry
    // the same one.
    const std::string hidden = m_tags.splicingInputLabel("application_id", "hidden", escapeHtmlAttribute(idTriple));
    const std::string overlay =
        m_tags.splicingDivLabel("min_img", "", m_tags.splicingImgLabel("", imageSource(overlayPath)));
    const std::string logo =
        m_tags.splicingDivLabel("logo_img", "", m_tags.splicingImgLabel("", imageSource(iconPath)) + overlay);
    const std::string label = m_tags.splicingDivLabel("name", "", m_tags.splicingSpanLabel("", escapeHtmlText(name), ""));
    return m_tags.splicingDivLabel("applications_list install_applications_list", "", hidden + logo + label);
}

// Lists the applications still to be installed first, then those of "install" and "defaultInstall"
// marked as installed. The "author" list is not shown in this section.
std::string GenerateApplicationHtml::splicingUninstallApps(const Json::Value& uninstalledList,
                                                           const Json::Value& applicationLists) const
{
    const std::string title = m_tags.splicingDivLabel("title", "", m_tags.splicingSpanLabel("", "全部应用", ""));
    std::string rows;
    for (const Json::Value* application : applicationsOf(uninstalledList)) {
        const std::string name = memberText(*application, "name");
        // The id is called "id" in this list but "application_id" in the installed lists, which is
        // why splicingAllinstallApp reads another key.
        rows += splicingUninstallApp(name, SaveIcon(memberText(*application, "icon"), name),
                                     memberText(*application, "id"), false);
    }
    rows += splicingAllinstallApp(listOf(applicationLists, "install"));
    rows += splicingAllinstallApp(listOf(applicationLists, "defaultInstall"));
    return m_tags.splicingDivLabel("uninstalledApplications", "",
                                   title + m_tags.splicingDivLabel("content", "", rows));
}

// Shared by both kinds of row: `installed` changes only the action label and its class, the rest
// of the markup is the same.
std::string GenerateApplicationHtml::splicingUninstallApp(const std::string& name, const std::string& iconPath,
                                                          const std::string& applicationId, bool installed) const
{
    const std::string hidden =
        m_tags.splicingInputLabel("uninstall_application_ids", "hidden", escapeHtmlAttribute(applicationId));
    const std::string left = m_tags.splicingDivLabel(
        "list_left", "",
        m_tags.splicingImgLabel("", imageSource(iconPath)) + m_tags.splicingSpanLabel("", escapeHtmlText(name), ""));
    const std::string action = installed ? m_tags.splicingSpanLabel("install_app has_install", "已安装", "")
                                         : m_tags.splicingSpanLabel("install_app", "安装", "");
    const std::string right = m_tags.splicingDivLabel(
        "list_right", "", action + m_tags.splicingILabel("", "|") + m_tags.splicingSpanLabel("install_detail", "详情", ""));
    return m_tags.splicingDivLabel("applications_list", "", hidden + left + right);
}

// Rows for applications that are already installed, without the heading or the surrounding
// element, so the caller can append several lists to one section.
std::string GenerateApplicationHtml::splicingAllinstallApp(const Json::Value& list) const
{
    std::string rows;
    for (const Json::Value* application : applicationsOf(list)) {
        const std::string name = memberText(*application, "name");
        rows += splicingUninstallApp(name, SaveIcon(memberText(*application, "icon"), name),
                                     memberText(*application, "application_id"), true);
    }
    return rows;
}

std::string GenerateApplicationHtml::splicingCopyright() const
{
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local structure instead of the static buffer that localtime shares
    // between callers.
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 125 gives 2025.
    const std::string year = std::to_string(local.tm_year + 1900);
    return m_tags.splicingDivLabel("copyright", "",
                                   m_tags.splicingSpanLabel("", "Copyright © " + year + " Zemto云 版权所有", ""));
}

// Decodes the Base64 text of an icon and stores it as <icon folder>/icons/<name>.png. Returns the
// plain file path, still to be encoded for an address, or "" when no file could be written. The
// path depends on the name alone, so a later build replaces the icon in place.
std::string GenerateApplicationHtml::SaveIcon(const std::string& icon, const std::string& name) const
{
    // Base64 turns four characters into at most three bytes, so a buffer as long as the text is
    // large enough; `count` tells how much of it is used.
    std::vector<unsigned char> bytes(icon.size());
    const uint64_t count = mivat::encode::Base64::decode(icon, bytes.data());

    // Names may hold "/": the icon stays a file of the icons folder.
    std::string fileName = name;
    // "a/b" becomes "a_b.png", and "../x" becomes ".._x.png", which no longer climbs out of the
    // folder.
    for (char& c : fileName)
        if (c == '/')
            c = '_';
    const std::string folder = m_iconFolder + "/icons";
    const std::string path = folder + "/" + fileName + ".png";

    // The folder has to exist before replaceFile can put a file into it.
    mivat::io::createDirectories(folder);
    // c_str() would silently cut a name at an embedded NUL byte and write
    // another file; such a name gets no icon.
    if (fileName.find('\0') != std::string::npos) {
        zemto::appcentre::logWarning("file open error! " + path);
        return std::string();
    }
    // A tile without an icon beats one with a cut picture: the path is
    // handed out only when the whole icon is in place.
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(count));
    // `content` only borrows from `bytes`, which stays alive to the end of the method, and carries
    // its own length, so zero bytes inside the picture do not end it.
    const mivat::io::ReplaceResult written = mivat::io::replaceFile(path, content);
    if (written != mivat::io::ReplaceResult::Ok) {
        // CannotCreate alone is logged as an open error; every other failure counts as a write
        // error.
        const bool opened = written != mivat::io::ReplaceResult::CannotCreate;
        zemto::appcentre::logWarning(std::string(opened ? "file write error! " : "file open error! ") + path);
        return std::string();
    }
    return path;
}
