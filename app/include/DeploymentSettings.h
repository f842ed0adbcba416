#pragma once

// Where the login window finds its configuration and which optional
// deployment settings (web addresses) it reads. The settings come from the
// file the business start-up loaded (zemto::business::deploymentSetting); a
// missing one reads as "" and the feature that needs it fails on its own.
namespace zemto::app {

// The folder handed to the business start-up: its "zemto.client.conf" is read
// when none lies beside the executable.
inline constexpr const char* kConfigFolder = "../tmp";

inline constexpr const char* kAccountCenterHostKey = "web.account.host"; // platform 1
inline constexpr const char* kSecondBrandHostKey = "web.wexla.host";     // platform 2
inline constexpr const char* kScanCodeLoginUrlKey = "web.scancode.url";  // login page of scan codes

} // namespace zemto::app
