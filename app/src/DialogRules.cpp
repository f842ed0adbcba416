/*
 * Builds the texts for version, rights, hotline and update notices, and decides whether a dragged
 * window may take a candidate position. It keeps no state.
 */
#include "DialogRules.h"

namespace zemto::app {

std::string aboutVersionText(const std::string& version)
{
    return "Zemto云 " + version;
}

std::string rightsText(const std::string& makerName)
{
    // An empty maker name drops the © sign too.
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

bool dragAllowed(const wxPoint& base, const wxPoint& candidate, const DragBounds& bounds)
{
    const int x = candidate.x;
    const int y = candidate.y;
    // Bounds are offsets from base and exclusive: base 100 with left -10 and right 10 allows x
    // from 91 to 109.
    return base.x + bounds.left < x && x < base.x + bounds.right && base.y + bounds.top < y &&
           y < base.y + bounds.bottom;
}

bool dragAllowed(const wxPoint& base, const wxPoint& candidate, bool wideBounds)
{
    return dragAllowed(base, candidate, wideBounds ? kDialogDragLimits.wide : kDialogDragLimits.normal);
}

} // namespace zemto::app
