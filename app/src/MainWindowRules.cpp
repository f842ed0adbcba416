/*
 * Small stateless rules that turn plain values into a file name, window positions, a script, a
 * tooltip or a close action; the caller applies the results.
 */
#include "MainWindowRules.h"

namespace zemto::app {

std::string headImageFileName(const std::string& address)
{
    const size_t slash = address.rfind('/');
    std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    // No usable file name is reported as an empty string: "a/b/" leaves nothing after the last
    // slash, and "a/.." leaves "..".
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return std::string();
    return name;
}

wxPoint settingsMenuPosition(const wxPoint& button, int buttonHeight)
{
    // A button at (100, 20) with height 30 gives (51, 61).
    return wxPoint(button.x - 49, button.y + buttonHeight + 11);
}

wxPoint dialogPosition(const wxPoint& mainWindow, bool wideMode)
{
    return mainWindow + (wideMode ? wxPoint(550, 300) : wxPoint(270, 230));
}

wxPoint personalPopupPosition(const wxPoint& mainWindow)
{
    return mainWindow + wxPoint(15, 45);
}

std::string pageFocusScript(bool first)
{
    // Stops are taken in document order. On a page without any, the index 0 or -1 yields
    // undefined, which the final test skips.
    return std::string("(function () {"
                       " var stops = Array.prototype.filter.call(document.querySelectorAll("
                       "'a[href], area[href], button, input, select, textarea, iframe, summary, [tabindex], "
                       "[contenteditable]'),"
                       " function (e) { return e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0; });"
                       " var stop = stops[") +
           (first ? "0" : "stops.length - 1") +
           "];"
           " if (stop) stop.focus();"
           " })();";
}

std::string trayTooltip(const std::string& zemtoId)
{
    return "Zemto云 - " + zemtoId;
}

CloseAction closeActionFor(bool shown, bool trayAvailable)
{
    // A window that is not shown needs no action, whatever the tray offers.
    if (!shown)
        return CloseAction::Nothing;
    return trayAvailable ? CloseAction::Hide : CloseAction::Minimise;
}

} // namespace zemto::app
