/*
 * Keeps on/off switches as ini text through the CFG routines, whose shared line globals bind both
 * reading and storing to one thread.
 */
#include "SystemSettings.h"

#include "IniFile.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace zemto::app {

std::string settingsFilePath(const std::string& basePath)
{
    return basePath + "/config/systemset.ini";
}

bool readSettingsSwitch(const std::string& file, const SettingsSwitch& setting)
{
    char value[50];
    std::memset(value, 0, sizeof value);
    return CFG_GetKey(file.c_str(), setting.section, setting.key, value, sizeof value) == kIniOk &&
           std::strcmp(value, "true") == 0;
}

int storeSettingsSwitch(const std::string& file, const SettingsSwitch& setting, bool on)
{
    const size_t slash = file.rfind('/');
    // A bare name, or a file directly under "/", has no folder to create.
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = file.substr(0, slash);
        // Only the last folder is made: for "/d/config/systemset.ini", "/d" must already exist.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return kIniCannotWrite;
    }
    return CFG_SetKey(file.c_str(), setting.section, setting.key, on ? "true" : "false");
}

} // namespace zemto::app
