#pragma once

#include "TrayOwner.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/frame.h>

#include <atomic>
#include <vector>

class MainWindowApp;
class MainWindowFrame;
class MyAddressBookTreeCtrlItemClickEvent;
class PersonalInfoDialog;
class myTaskBarIcon;
class wxBoxSizer;
class wxButton;
class wxDataViewEvent;
class wxMenu;
class wxPanel;
class wxSplitterEvent;
class wxSplitterWindow;
class CloudServer;
class myFocusButton;
class myHeadImage;

// The current main window, or null: written only on the GUI thread (by the
// login window and the return after a login elsewhere) and read by the
// heartbeat thread as the target of its thread event.
extern std::atomic<MainWindowFrame*> mainFrame;

// Control and menu ids of the main window.
enum MainWindowControlId : int {
    kMenuQuitId = 1000,
    kAddressBookButtonId = 1005,
    kAppCentreButtonId = 1006,
    kSettingsButtonId = 1008,
    kMenuAccountsId = 1020,
    kMenuSettingsId = 1021,
    kMenuImportContactsId = 1022,
    kMenuExportContactsId = 1023,
    kMenuCheckUpdateId = 1024,
    kMenuAboutId = 1025,
    kMenuContactId = 1026,
    kAddressTreeItemId = 1036,
    kHeadImageId = 5025,
};

// The window the user works in after signing in: a red top bar with the
// user's round head image, the application-centre button "服务" and the
// settings button, and below it the application centre. The head image opens
// the personal-information popup; the settings button opens a menu with the
// About box and "退出". The window owns its tray icon and, once per
// construction, makes sure the mail-account table exists.
//
// Tab goes from the head image to the top bar's buttons and on into the
// application page, whose own controls it walks before it comes back; the
// control that holds the keyboard is ringed in white.
//
// A close request never destroys the window: it is hidden, and the tray icon
// brings it back; where the desktop has no tray it is minimised instead, so
// the user can always reach it. Quitting goes through "退出".
//
// The address-book page (button 1005, its menu and its splitter) is part of
// the window but unreachable: its button is hidden for good, and the page has
// no address-list view, so its splitter shows only the left pane.
class MainWindowFrame : public wxFrame, public TrayOwner {
public:
    MainWindowFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                    const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~MainWindowFrame() override;

    void setApplication(MainWindowApp* app) { m_app = app; }

    // Selects the application-centre page and rebuilds its application page.
    void OnCloudServer(wxCommandEvent& event);

    myTaskBarIcon* taskBarIcon() const { return m_taskBarIcon; }
    PersonalInfoDialog* personalInfo() const { return m_personalInfo; }
    wxMenu* mainMenu() const { return m_mainMenu; }
    wxMenu* addressMenu() const { return m_addressMenu; }
    const wxBitmap& headBitmap() const { return m_headBitmap; }
    CloudServer* cloudServer() const { return m_cloudServer; }

    // Set when a close request put the window away; cleared when the tray
    // brings it back.
    bool hiddenByClose() const { return m_hiddenByClose; }
    // Shows the window again wherever a close request or a minimise put it,
    // and raises it: a click on the tray icon, or a second start of the
    // client on the same data folder.
    void bringBack();
    bool wideMode() const { return m_wideMode; }

    // The light bar under a page button (1005 or 1006), or null.
    wxPanel* lightBar(int buttonId) const;

    // The session of this window was taken over on another terminal: the
    // window goes for good. It is hidden and its tray icon removed at once,
    // and whatever it has open (a dialog with its message box, the file
    // dialog of the application centre with the toolkit's question whether
    // to replace a file, the web view's print dialog, the popup, the gear's
    // or the tray icon's menu) is ended. The window is destroyed once
    // control is back in the toolkit's main loop, never inside another loop:
    // the code that runs one still uses the dialog, the menu, the web view
    // and the window when it returns. Nothing of it opens any more: its
    // page's requests, a command queued before as much as a print on the
    // page's own timer, are refused from the start.
    void retire();

private:
    // The tray icon's requests.
    void restoreFromTray() override;
    void raiseFromTray() override;
    void closeFromTray() override;
    void trayMenuReturned() override;

    void buttonBitmapInit();
    void LoadHeadImage();
    void initAll();
    void initMenu();
    void initAddressMenu();
    void ConnectEvents();
    // A page button (1005, 1006) with its light bar below it in `column`.
    // The tray icon, where the desktop has a tray.
    void createTrayIcon();
    myFocusButton* createPageButton(int id, const char* label, const wxBitmap& idle, wxPanel*& light);
    // The keyboard's way through the window (see the class comment).
    void setUpKeyboard();
    // The top bar's controls that Tab stops at, left to right.
    std::vector<wxWindow*> topBarStops() const;
    void showPersonalInfo();
    // Opens a dialog of this window modally at its usual place, deletes it
    // when its modal loop returns and gives the keyboard back to `opener`.
    template <class Dialog>
    void openDialog(wxWindow* opener);
    // After a dialog or popup of this window closed, whatever closed it: the
    // window comes to the front, active, with the keyboard on `opener`, the
    // control that opened it. Left alone, a window manager may leave no
    // window active once the dialog is gone.
    void handKeyboardBack(wxWindow* opener);
    // The pointed-at look of a top-bar button (1005, 1006, 1008) on or off;
    // a page button that shows the current page stays lit.
    void showHover(int id, bool on);
    // Drops the pointed-at look of each top-bar button the pointer is not
    // over: a menu or dialog that held the pointer may have kept the
    // button from hearing that the pointer left.
    void dropStaleHover();
    void OnActivate(wxActivateEvent& event);
    // Keeps m_lastKeyboard.
    void OnChildFocus(wxChildFocusEvent& event);
    // Raises the window, which presents it to be activated, and gives the
    // keyboard back to the control that last held it: GTK forgets it when
    // the window is hidden.
    void presentWithKeyboard();
    void setButtonImage(wxButton* button, const wxBitmap& bitmap);
    void SetSelectLight(int id, bool on);
    void MyRefresh();
    void SwitchWorkDirectory();

    void ShortcutKeyClose(wxCloseEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAddressBook(wxCommandEvent& event);
    void OnSystemSet(wxCommandEvent& event);
    void OnMenuSetUI(wxCommandEvent& event);
    void OnMenuSetAboutCloud(wxCommandEvent& event);
    void OnMenuSetCheckUpdate(wxCommandEvent& event);
    void OnMenuSetContact(wxCommandEvent& event);
    void OnSizeEvt(wxSizeEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnAddressListDataViewItemClicked(MyAddressBookTreeCtrlItemClickEvent& event);
    void OnSelectChanged(wxDataViewEvent& event);
    void OnHeadimageLeftDown(wxMouseEvent& event);
    // Enter and Space on the head image do what a click does.
    void OnHeadimageChar(wxKeyEvent& event);
    // Draws the head image's focus mark around it.
    void OnPaint(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnMouseEnterButtons(wxMouseEvent& event);
    void OnMouseLeaveButtons(wxMouseEvent& event);
    void systemSetButtonDown(wxMouseEvent& event);
    void systemSetButtonUp(wxMouseEvent& event);
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnSplitterSashChanged(wxSplitterEvent& event);

    bool m_mainMenuMode = true;
    wxMenu* m_addressMenu = nullptr;
    MainWindowApp* m_app = nullptr;
    bool m_hiddenByClose = false;
    bool m_wideMode = false;
    myTaskBarIcon* m_taskBarIcon = nullptr;
    int m_appCentreSashPosition = 220;
    int m_addressSashPosition = 250;
    myHeadImage* m_headImage = nullptr;
    myFocusButton* m_addressButton = nullptr;
    myFocusButton* m_appCentreButton = nullptr;
    wxPanel* m_addressLight = nullptr;
    wxPanel* m_appCentreLight = nullptr;
    wxColour m_highlightColour{249, 187, 18};
    wxColour m_baseColour{220, 48, 60};
    wxColour m_buttonBackground{m_baseColour};
    wxColour m_idleTextColour{249, 187, 191};
    wxColour m_activeTextColour{255, 255, 255};
    bool m_addressPageShown = false;
    bool m_appCentrePageShown = false;
    myFocusButton* m_settingsButton = nullptr;
    wxBoxSizer* m_topBarSizer = nullptr;
    wxMenu* m_mainMenu = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    wxWindow* m_leftPane = nullptr;
    int m_paneSize = 240;
    wxWindow* m_appCentrePanel = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;
    wxBitmap m_addressIdle;
    wxBitmap m_addressActive;
    wxBitmap m_appCentreIdle;
    wxBitmap m_appCentreActive;
    wxBitmap m_settingsIdle;
    wxBitmap m_settingsActive;
    wxBitmap m_headBitmap;
    wxString m_iconPath;
    CloudServer* m_cloudServer = nullptr;
    wxSize m_headSize{36, 36};
    wxSize m_buttonUnit{28, 28};
    int m_pageMode = 0;
    wxPoint m_dragOffset;
    PersonalInfoDialog* m_personalInfo = nullptr;
    bool m_dragSuppressed = false;
    // The control of this window that last held the keyboard, or null.
    wxWindow* m_lastKeyboard = nullptr;
    // The menu whose PopupMenu call runs, or null.
    wxMenu* m_openMenu = nullptr;
    bool m_retired = false;

    wxDECLARE_EVENT_TABLE();
};
