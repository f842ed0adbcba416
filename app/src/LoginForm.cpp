/*
 * Holds the rules of the login form apart from any widget code: input checks, per-platform texts
 * and addresses, layout arithmetic and keyboard order. Measurements and reachability come in
 * through callbacks, so results depend on the arguments alone. The exception is the flat file
 * copy, which writes to disk. An unknown platform number yields an empty string from each platform
 * lookup.
 */
#include "LoginForm.h"

#include "io/IO.h"

#include <algorithm>

namespace zemto::app {

// Returns the first problem found, or an empty string when the input may be submitted. The
// emptiness test comes first because isAccountNumber also rejects an empty account, which would
// otherwise be reported as a format error.
std::string loginInputError(const std::string& account, const std::string& password)
{
    if (account.empty())
        return "账号为空!";
    if (password.empty())
        return "密码为空!";
    if (!isAccountNumber(account))
        return "账号格式错误!";
    return "";
}

bool isAccountNumber(const std::string& account)
{
    // all_of is true for an empty range, hence the separate emptiness test.
    return !account.empty()
           && std::all_of(account.begin(), account.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string accountHint(unsigned long long platform)
{
    if (platform == 1)
        return "Zemto账号/手机号";
    if (platform == 2)
        return "Wexla账号/手机号";
    return "";
}

std::string bannerImageFile(unsigned long long platform)
{
    if (platform == 1)
        return "image/login.png";
    if (platform == 2)
        return "image/wexla/login.png";
    return "";
}

std::string accountPageAddress(unsigned long long platform, AccountPage page, const std::string& accountCenterHost,
                               const std::string& secondBrandHost)
{
    const bool registering = page == AccountPage::Register;
    if (platform == 1)
        return accountCenterHost
            + (registering ? "/Public/AccountCenter/Register.aspx" : "/Public/AccountCenter/ForgetPsw.aspx");
    if (platform == 2)
        return secondBrandHost + (registering ? "/home/register.html" : "/home/resetPwd.html");
    return "";
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a/b.png" gives "b.png"; a path ending in a slash gives an empty name, which copyFilesFlat
    // skips.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void copyFilesFlat(const std::vector<std::string>& files, const std::string& destination)
{
    // The directory is created even when the list is empty, since that call is evaluated first.
    if (mivat::io::createDirectories(destination) != 0 || files.empty())
        return;
    for (const std::string& file : files) {
        const std::string name = fileNameOf(file);
        if (!name.empty())
            mivat::io::copyFile(file, destination + "/" + name);
    }
}

std::string scanCodeOf(const std::string& mac, uint64_t millis)
{
    return mac + "-" + std::to_string(millis);
}

std::string scanCodeAddress(const std::string& loginUrl, const std::string& code)
{
    return loginUrl + "?code=" + code;
}

// Steps down one point at a time until the text is strictly smaller than the box both ways. If the
// width is ten times the size and the box is 100 wide, 12 shrinks to 9, because 100 at size 10
// does not fit. Size 1 is returned unmeasured.
int fittingPointSize(int startSize, int boxWidth, int boxHeight,
                     const std::function<std::pair<int, int>(int pointSize)>& extentAt)
{
    int size = startSize;
    while (size > 1) {
        const auto extent = extentAt(size);
        if (extent.first < boxWidth && extent.second < boxHeight)
            break;
        --size;
    }
    return size;
}

int noticeShiftClearOfPicture(int lineTop, int lineHeight, int pictureTop, int pictureBottom, int gap)
{
    const bool clearAbove = lineTop + lineHeight + gap <= pictureTop;
    const bool clearBelow = lineTop >= pictureBottom + gap;
    if (clearAbove || clearBelow)
        return 0;
    // A line at 90, 20 high, with a picture from 100 to 200 and gap 10, moves by 120 to 210, where
    // clearBelow holds.
    return pictureBottom + gap - lineTop;
}

std::vector<KeyStop> tabOrder(LoginPage page)
{
    if (page == LoginPage::ScanCode)
        return {KeyStop::ScanCodeTab, KeyStop::PasswordTab, KeyStop::ScanCodeImage, KeyStop::RegisterLink};
    return {KeyStop::ScanCodeTab, KeyStop::PasswordTab,  KeyStop::AccountBox, KeyStop::PasswordBox,
            KeyStop::LoginButton, KeyStop::RegisterLink, KeyStop::ResetLink,  KeyStop::RememberBox};
}

std::optional<KeyStop> nextTabStop(const std::vector<KeyStop>& order, const std::function<bool(KeyStop)>& reachable,
                                   std::optional<KeyStop> current, bool forward)
{
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    if (count == 0)
        return std::nullopt;
    const std::ptrdiff_t step = forward ? 1 : -1;
    // From outside the order the walk starts just before the first stop
    // (or just after the last one, going back).
    std::ptrdiff_t at = forward ? -1 : count;
    if (current) {
        const auto found = std::find(order.begin(), order.end(), *current);
        if (found != order.end())
            at = found - order.begin();
    }
    // Visits each position at most once, ending on the current stop, so that stop is returned if
    // it alone is reachable.
    for (std::ptrdiff_t walked = 0; walked < count; ++walked) {
        // Adding count before the second remainder keeps the index non-negative: going back from 0
        // of 4 gives -1, then 3.
        at = ((at + step) % count + count) % count;
        if (reachable(order[static_cast<size_t>(at)]))
            return order[static_cast<size_t>(at)];
    }
    return std::nullopt;
}

} // namespace zemto::app
