#pragma once

// What the window manager names as the active window (_NET_ACTIVE_WINDOW on
// the root window), compared with a window of this program.

class wxTopLevelWindow;

namespace zemto::test {

// Whether the window manager's active window is `window`. False without a
// window manager, which keeps no such record.
bool windowManagerActivated(wxTopLevelWindow* window);

} // namespace zemto::test
