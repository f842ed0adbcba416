#include "DialogRules.h"

namespace zemto::app {

std::string aboutVersionText(const std::string& version)
{
    return "Zemto云 " + version;
}

std::string rightsText(const std::string& makerName)
{
    return makerName.empty() ? std::string("版权所有") : "版权所有 © " + makerName;
}

std::string hotlineText(const std::string& number)
{
    return "客服热线：" + number;
}

std::string updateNotice(const std::string& installedVersion, const std::string& storeVersion)
{
    // std::string compares as unsigned bytes: a plain lexicographic order.
    return installedVersion < storeVersion ? "有新版本可以更新!" : "当前版本已经是最新!";
}

bool dragAllowed(const wxPoint& base, const wxPoint& candidate, bool wideBounds)
{
    const int x = candidate.x;
    const int y = candidate.y;
    if (wideBounds)
        return base.x - 80 < x && x < base.x + 1070 && base.y - 58 < y && y < base.y + 570;
    return base.x - 73 < x && x < base.x + 458 && base.y - 50 < y && y < base.y + 412;
}

} // namespace zemto::app
