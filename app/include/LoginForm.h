#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the login window decides, as plain functions that need no display.
namespace zemto::app {

// The error-line text for the typed account and password, checked in this
// order: "账号为空!", "密码为空!", "账号格式错误!" (the account must be one
// or more ASCII digits and nothing else); "" when both are acceptable.
std::string loginInputError(const std::string& account, const std::string& password);

// True for an account the login sends: one or more ASCII digits and nothing else.
bool isAccountNumber(const std::string& account);

// The account box's hint for a platform id: the brand's account name.
std::string accountHint(unsigned long long platform);

// The banner image below the resource root for a platform id; "" (no image)
// for an unknown platform.
std::string bannerImageFile(unsigned long long platform);

enum class AccountPage { Register, ResetPassword };

// The registration or password-reset page: for platform 1 on the account
// centre's host, for platform 2 on the second brand's host; "" for any other
// platform.
std::string accountPageAddress(unsigned long long platform, AccountPage page, const std::string& accountCenterHost,
                               const std::string& secondBrandHost);

// The part of `path` after its last "/" (the whole path when it has none).
std::string fileNameOf(const std::string& path);

// Copies each file into `destination` under its own name, flat: files from
// subfolders land directly in the destination, and of several files with one
// name the last listed wins. The destination is created with its parents
// first; when that fails, or the list is empty, nothing is copied. A path
// ending in "/" (no name) is skipped; one failed copy does not stop the rest.
void copyFilesFlat(const std::vector<std::string>& files, const std::string& destination);

// A scan code: the MAC text, "-", and the time in milliseconds.
std::string scanCodeOf(const std::string& mac, uint64_t millis);

// The text of the scan-code QR image: the login page address + "?code=" + code.
std::string scanCodeAddress(const std::string& loginUrl, const std::string& code);

// The largest point size, counting down from `startSize`, at which the text
// extent that `extentAt` reports is smaller than `box` in both directions.
// Stops at 1 point when even that does not fit.
int fittingPointSize(int startSize, int boxWidth, int boxHeight,
                     const std::function<std::pair<int, int>(int pointSize)>& extentAt);

// The two pages of the login window.
enum class LoginPage { Password, ScanCode };

// The places of the login window that the keyboard can reach: every control
// a user can act on.
enum class KeyStop {
    ScanCodeTab,
    PasswordTab,
    AccountBox,
    PasswordBox,
    LoginButton,
    ScanCodeImage,
    RegisterLink,
    ResetLink,
    RememberBox,
};

// The stops of a page in the order Tab visits them, which is reading order:
// the two tabs, the page's own controls, then the bottom row.
std::vector<KeyStop> tabOrder(LoginPage page);

// Where Tab (`forward`) or Shift+Tab moves the keyboard from `current`: the
// next stop of `order` in that direction that `reachable` accepts (a hidden
// or disabled control is passed over), going round at either end. From a
// place outside the order (or none), Tab goes to the first reachable stop and
// Shift+Tab to the last. Empty when no stop is reachable.
std::optional<KeyStop> nextTabStop(const std::vector<KeyStop>& order, const std::function<bool(KeyStop)>& reachable,
                                   std::optional<KeyStop> current, bool forward);

// How far down the notice line (a failed sign-in, a session taken over) moves
// on the scan-code page so that it covers no part of the code's picture, whose
// rows, the white quiet zone around the code included, run from `pictureTop`
// to just before `pictureBottom`: a phone may fail to read a code with
// anything drawn over it or over its quiet zone. The line, `lineHeight` tall,
// stands at `lineTop` where the password page has it; it stays there (0) when
// it is `gap` pixels clear of the picture above or below, else it moves to
// `gap` pixels below the picture.
int noticeShiftClearOfPicture(int lineTop, int lineHeight, int pictureTop, int pictureBottom, int gap);

} // namespace zemto::app

namespace zemto::app {

// Shown in the password box in place of a remembered password; never sent
// to a server and never stored.
inline constexpr char PasswordPlaceholder[] = "~~remembered-pwd~~";
static_assert(sizeof(PasswordPlaceholder) == 19, "the placeholder has 18 characters");

} // namespace zemto::app
