#pragma once

#include <string>

// The settings dialog's three switches and the file that keeps them: one
// section per switch, each holding one key valued "true" or "false".
namespace zemto::app {

struct SettingsSwitch {
    int id;              // the check box's control id
    const char* label;   // its text (UTF-8)
    const char* section; // its section in the settings file
    const char* key;     // its key there
};

inline constexpr SettingsSwitch kSettingsSwitches[3] = {
    {1005, "开机启动Zemto云", "firstLine", "box1"},
    {1006, "最小化在任务栏显示", "secondLine", "box2"},
    {1007, "关闭主窗口时，退出程序", "thirdLine", "box3"},
};

// The settings file below the data folder: <basePath>/config/systemset.ini.
std::string settingsFilePath(const std::string& basePath);

// Whether the switch is on in the file: its value is exactly "true". A
// missing file, section or key, any other value (also "TRUE"), and a value
// too long for the 50-byte value buffer read as off.
bool readSettingsSwitch(const std::string& file, const SettingsSwitch& setting);

// What the settings dialog tells the user when a switch could not be stored.
inline constexpr const char* kSettingNotSavedNotice = "设置无法保存，请稍后再试!";

// Stores the switch as "true" or "false", creating the file's folder (mode
// 0700, the settings are the user's own) when it is missing. Returns the ini
// routines' code: 0 on success.
int storeSettingsSwitch(const std::string& file, const SettingsSwitch& setting, bool on);

} // namespace zemto::app
