#pragma once

#include <string>

// Folders and version of the running client. The client runs from a
// bundle-shaped tree: <bundle>/Contents/MacOS/<executable>, with
// Contents/Resources and Contents/Info.plist beside it.

// The user's data folder, ${XDG_DATA_HOME:-$HOME/.local/share}/zemto, created
// with mode 0700 when missing; no trailing "/".
std::string GetSandboxPath();

// The bundle's Contents folder, from the executable's path.
std::string GetCurrentAppContentsPath();

// CFBundleShortVersionString of Contents/Info.plist; "" when the file or the
// key is missing.
std::string GetAppVersion();

// The same text as GetAppVersion: the client has no other source.
std::string GetAppOnStoreVersion();

namespace zemto::business {

// The executable path without its last two components (name, then MacOS
// folder); a path without "/" comes back unchanged.
std::string contentsPathOf(const std::string& exePath);

// CFBundleShortVersionString of the property list at `plistPath`, or "".
std::string bundleShortVersion(const std::string& plistPath);

} // namespace zemto::business
