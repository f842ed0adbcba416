#pragma once

#include <wx/gdicmn.h>

#include <string>

// What the main window decides, as plain functions that need no display.
namespace zemto::app {

// The local file name of a head image downloaded from `address`: the text
// after its last "/" (all of it when there is none). The address comes from
// server data, so a name that would not stay inside the download folder
// ("", "." or "..", or one holding a NUL byte) gives "" and nothing is saved.
std::string headImageFileName(const std::string& address);

// Where the settings menu pops up, in window coordinates, for the settings
// button at `button` (window coordinates) that is `buttonHeight` pixels high.
wxPoint settingsMenuPosition(const wxPoint& button, int buttonHeight);

// The screen position of a dialog opened from the main window at `mainWindow`
// (screen coordinates); `wideMode` selects the larger offset.
wxPoint dialogPosition(const wxPoint& mainWindow, bool wideMode);

// The screen position of the personal-information popup for the main window
// at `mainWindow` (screen coordinates): just below the head image.
wxPoint personalPopupPosition(const wxPoint& mainWindow);

// A script that gives the keyboard to the first (`first`) or the last
// control of a web page that Tab stops at: links, form controls and elements
// with a tab index of 0 or more that are enabled and laid out, in document
// order. A page without one keeps the keyboard on the page itself.
std::string pageFocusScript(bool first);

// The tray icon's tooltip for the signed-in user id (UTF-8).
std::string trayTooltip(const std::string& zemtoId);

// What a close request does to the main window.
enum class CloseAction {
    Nothing,  // the window is hidden already
    Hide,     // hidden; the tray icon brings it back
    Minimise, // no tray to bring it back: the window stays reachable
};
CloseAction closeActionFor(bool shown, bool trayAvailable);

} // namespace zemto::app
