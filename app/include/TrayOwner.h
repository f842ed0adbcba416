#pragma once

// What the tray icon asks of the window it belongs to. The icon knows the
// window only through this, so the tray code does not depend on the main
// window's and either can change without the other.
class TrayOwner {
public:
    // "恢复窗口": brings back a window that a close request put away; does
    // nothing for a window the user did not close.
    virtual void restoreFromTray() = 0;
    // A click on the icon: shows the window, whatever put it away, and
    // raises it.
    virtual void raiseFromTray() = 0;
    // "退出": closes the window before the client quits.
    virtual void closeFromTray() = 0;
    // The icon's menu has closed and its PopupMenu call returned.
    virtual void trayMenuReturned() = 0;

protected:
    // The window owns the icon, never the other way round.
    ~TrayOwner() = default;
};
