/*
 * Works out the client's data folder from the environment, and its Contents folder and version
 * from the path of the running executable. The version is looked up in the property list on each
 * call; nothing is cached.
 */
#include "common/BundlePaths.h"

#include "common/PrivateFiles.h"
#include "io/IO.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace {

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    // getpwuid_r puts the entry's texts into `buffer`, so the folder is copied into the returned
    // string before the buffer goes. A result of 0 with `found` still null means that the user has
    // no entry.
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_dir)
        return found->pw_dir;
    return "";
}

std::string cutLastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

} // namespace

std::string GetSandboxPath()
{
    // XDG: a relative or empty XDG_DATA_HOME is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : homeFolder() + "/.local/share";
    // Drops trailing slashes, "/data//" becoming "/data", but keeps the last character so that a
    // base of "/" is not emptied.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string path = base + "/zemto";
    zemto::business::makePrivateDirectories(path);
    return path;
}

std::string GetCurrentAppContentsPath()
{
    return zemto::business::contentsPathOf(mivat::io::thisExePath());
}

std::string GetAppVersion()
{
    const std::string plistPath = GetCurrentAppContentsPath() + "/Info.plist";
    syslog(LOG_INFO, "plistPath:%s", plistPath.c_str());
    return zemto::business::bundleShortVersion(plistPath);
}

std::string GetAppOnStoreVersion()
{
    return GetAppVersion();
}

namespace zemto::business {

std::string contentsPathOf(const std::string& exePath)
{
    // The first cut turns "/opt/App/Contents/MacOS/client" into "/opt/App/Contents/MacOS", the
    // second into "/opt/App/Contents".
    return cutLastComponent(cutLastComponent(exePath));
}

std::string bundleShortVersion(const std::string& plistPath)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(plistPath.c_str()) != tinyxml2::XML_SUCCESS)
        return "";
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!dict)
        return "";
    // A dict is a flat run of <key> elements, each followed by its value.
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        // GetText gives null for an empty <key/>, which strcmp must not receive. Only direct
        // children of the outer dict are visited, so the same key inside a nested dict does not
        // match.
        const char* name = key->GetText();
        if (!name || std::strcmp(name, "CFBundleShortVersionString") != 0)
            continue;
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value || std::strcmp(value->Name(), "string") != 0)
            return "";
        // The text belongs to `doc` and is copied into the result before `doc` is destroyed; an
        // empty <string/> gives null and so "".
        const char* text = value->GetText();
        return text ? text : "";
    }
    return "";
}

} // namespace zemto::business
