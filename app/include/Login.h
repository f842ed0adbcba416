#pragma once

#include "LoginForm.h"

#include <json/value.h>
#include <wx/arrstr.h>
#include <wx/font.h>
#include <wx/frame.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class MainWindowApp;
class wxAnimationCtrl;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxSizerItem;
class wxStaticBitmap;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;
class myClickLabel;

// Control ids of the login window.
enum LoginControlId : int {
    kAccountBoxId = 20000,
    kPasswordBoxId = 20001,
    kLoginButtonId = 20002,
    kRegisterLinkId = 20006,
    kResetLinkId = 20007,
    kRememberBoxId = 20008,
    kScanCodeTabId = 20010,
    kPasswordTabId = 20011,
};

// The first window of the client: a fixed-size frame with the brand banner,
// the scan-code and password pages, the account and password boxes, the
// login button, the remember-account box, the account-page links and a red
// error line. Building it also performs the client's data start-up: the data
// folder, the public and saved-login databases, the business layer, the MAC
// text, and the copy of the bundle's page templates and image folders into
// the data folder. The window lives for the whole process; closing it ends
// the process.
//
// Controls without an id carry a window name so that they can be found:
// "banner", "scanCodeImage", "busySpinner", "errorLine", "rememberLabel".
//
// The keyboard reaches every control a user can act on: Tab and Shift+Tab go
// round the controls of the page that shows, in reading order; the tabs, the
// links and the scan-code picture act on Enter or Space as on a click. The
// control that Tab brought the keyboard to is outlined (the text boxes show
// their own focus), so a keyboard user sees where the keyboard is while a
// mouse user sees the window as before.
class Login : public wxFrame {
public:
    Login(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
          const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~Login() override;

    // The application object, handed on to the main window.
    void setApplication(MainWindowApp* app);
    // Shows the window at start-up, centred, with the keyboard where the
    // user goes on: the account box, or with a remembered account the
    // password box, where Enter signs in.
    void showAtStart();
    // Puts the keyboard where the user types next after a login attempt that
    // did not sign in: on the password page the box to retype, its text
    // selected; on the scan-code page the scan-code tab, unless a control of
    // that page holds the keyboard already.
    void giveKeyboardBack();

    void SeterrorLabel(const wxString& text);
    // White background on the tabs, boxes, links, check box, form and frame.
    void SetControlsColour();
    // The password page: boxes, button, reset link and remember box shown,
    // scan-code image hidden, password tab red.
    void showPassword();
    // The scan-code page: the password controls hidden, the current scan code
    // shown as a QR image, scan-code tab red.
    void showScanCode();
    // Empties g_basePath + "/tmp".
    void ClearTmp();
    // Opens `address` in the default browser; a failure shows on the error line.
    void DefaultBrowserJumpUrl(const std::string& address);

    void moveTemplateToSandbox();
    void moveImageToSandbox();
    void moveResourcesToSandbox();
    void cpyFilesToDir(const wxArrayString& files, const std::string& destination);
    void setMenuBar();

    // Back to idle: the controls, button, boxes and check box enabled,
    // spinner hidden; the tray icon of a main window that is still around
    // goes inactive. Nothing changes while a password sign-in runs: its own
    // result brings the window back.
    void StarupControls();
    // The end of a successful login: hides this window and shows the main
    // window, building it when none exists (and storing it in mainFrame), or
    // refreshing its application page when it does. Nothing happens when this
    // window was hidden already.
    void ShowMainWindow();
    // The input checks of a password login, then the worker that signs in;
    // -10001 when a check failed, else the previous login's result. The
    // controls are disabled until the worker's result arrives; the frame is
    // not, so that its close box still ends the client.
    short userLogin();
    // Shows the text of a failed login result on the error line.
    void handleLoginFailure(short code);
    // The scan code shown before a session ended is dead: the next visit of
    // the scan-code page makes a new one, at once when that page is shown.
    void expireScanCode();

    // The saved row's user id, stored password, phone, name and auto-login
    // flag; the texts stay as they were when there is no row.
    void ReadDB(std::string& userId, std::string& password, std::string& phone, std::string& name,
                std::string& autoLogin);
    bool isAutoLogin();
    short AutoLogin();

    void setBasePathForDatabase(const std::string& folder);
    void ForbiddenControls();
    void LoginLayout();
    wxFont SetFontForScale(wxWindow* control);
    // Writes the bytes of a Base64 text to g_currentappPath + "tmp/hhh.jpg",
    // in the place of the picture there. A picture that cannot be written
    // whole leaves the old one as it was, and a warning is logged.
    void GetUserHeadImage(const std::string& base64, const std::string& unused);

private:
    void createControls();
    void layoutControls();
    void bindControls();
    // Undoes bindControls, the keyboard-use watcher first.
    void unbindControls();
    // The tabs and links, which show the hand pointer.
    std::vector<wxWindow*> links() const;
    // Every control that can hold the keyboard.
    std::vector<wxWindow*> keyStops() const;
    // The remembered account and the password box's first text.
    void RememberAccountAndPassword(std::string& account, std::string& passwordText);
    // Client area of the fixed size, with size hints that keep it so.
    void fixSize();
    void updateLoginButton();
    // On the scan-code page a notice goes below the scan code's picture
    // rather than over it; on the password page, and with no notice, it
    // stays under the tabs.
    void placeNotice();
    void showSpinner();
    zemto::app::LoginPage shownPage() const;
    wxWindow* windowOf(zemto::app::KeyStop stop) const;
    // A page switch that hid the control holding the keyboard leaves the
    // keyboard on the tab of the page now shown.
    void keepKeyboardOnPage(wxWindow* hadKeyboard, wxWindow* pageTab);
    // What the keyboard mark goes around, in the form panel's coordinates:
    // the control that holds the keyboard (its text or picture for a
    // myClickLabel); empty when no mark is shown.
    wxRect keyboardMarkRect() const;
    void refreshKeyboardMark();
    void buildScanCode();
    // The end of a successful login: the heartbeat, for a password login the
    // user's name and the remembered account, then the main window.
    void runAfterSuccess(bool passwordLogin);
    // A session that ended while its login was finishing gets no main window.
    void showSessionTakenOver();
    // A sign-in that ends without a main window leaves no session open, as a
    // sign-out leaves none.
    void endSessionWithoutWindow();
    // Stores the account of a successful password login on a thread of its own.
    void SaveLogininfo(const Json::Value& reply, const std::string& passwordBoxText);
    // Writes the picture of `code` to `file`; false when it could not be.
    bool loadScanCode(const std::string& code, const std::string& file);
    // Writes the bytes that the Base64 text encodes to `out`.
    void Base64_Encode(std::ofstream& out, const std::string& base64);

    void onOk(wxCommandEvent& event);
    void OnRememberPwd(wxCommandEvent& event);
    void OnAccountEdit(wxCommandEvent& event);
    void OnAccountEditEnter(wxCommandEvent& event);
    void OnPasswordEdit(wxCommandEvent& event);
    void OnPasswordEditEnter(wxCommandEvent& event);
    void OnLoginOver(wxThreadEvent& event);
    void OnSanCodeLoginOver(wxThreadEvent& event);
    void OnMyClose(wxCloseEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnSignUp(wxMouseEvent& event);
    void OnForgetPwd(wxMouseEvent& event);
    void onPasswordLogin(wxMouseEvent& event);
    void onScanCodeLogin(wxMouseEvent& event);
    // Tab and Shift+Tab anywhere in the window: the form's windows are plain
    // windows, which have no tab order of their own.
    void OnCharHook(wxKeyEvent& event);
    // The keyboard came to or left a control: the mark follows.
    void onKeyStopFocus(wxFocusEvent& event);
    // Draws the keyboard mark; the frame and the form panel each draw the
    // part of it that falls on them.
    void onPaintKeyboardMark(wxPaintEvent& event);
    void onMouseEnter(wxMouseEvent& event);
    void onMouseLeave(wxMouseEvent& event);
    void onScanCodedInvalidt(wxMouseEvent& event);

    std::string m_dataFolder;
    MainWindowApp* m_app = nullptr;
    wxWindow* m_topPanel = nullptr;
    wxWindow* m_formPanel = nullptr;
    wxBoxSizer* m_formSizer = nullptr;
    wxBoxSizer* m_column = nullptr;
    wxSizerItem* m_noticeShift = nullptr;
    wxStaticBitmap* m_banner = nullptr;
    myClickLabel* m_scanCodeImage = nullptr;
    wxStaticLine* m_verticalRule = nullptr;
    wxStaticLine* m_horizontalRule = nullptr;
    wxTextCtrl* m_accountBox = nullptr;
    wxTextCtrl* m_passwordBox = nullptr;
    wxButton* m_loginButton = nullptr;
    wxAnimationCtrl* m_spinner = nullptr;
    myClickLabel* m_scanCodeTab = nullptr;
    myClickLabel* m_passwordTab = nullptr;
    myClickLabel* m_registerLink = nullptr;
    myClickLabel* m_resetLink = nullptr;
    wxCheckBox* m_rememberBox = nullptr;
    wxStaticText* m_rememberLabel = nullptr;
    wxStaticText* m_errorLine = nullptr;
    // The error line's own font, from which each notice is fitted to the line.
    wxFont m_errorLineFont;
    std::string m_scanCode;
    std::string m_mac;
    uint64_t m_scanCodeTime = 0;
    bool m_autoLogin = false;
    std::string m_savedRowId;
    wxString m_iconPath;
    std::string m_passwordPlaceholder;
    std::string m_rememberedPassword;
    int m_scanCodeImageSize = 150;
    bool m_passSizeEvents = true;
    bool m_busy = false;
    bool m_remember = true;
    short m_loginResult = -1;
    std::string m_serverMessage;
    int m_firstSyncResult = 0;
    Json::Value m_loginReply;
    // A password sign-in's worker runs: set when it starts, cleared when its
    // event 0 arrives. One sign-in at a time: meanwhile the controls stay
    // disabled and a scan code that the phone confirms is refused.
    bool m_signInRunning = false;
    // The control that Tab brought the keyboard to last: outlined while it
    // holds the keyboard.
    wxWindow* m_tabbedTo = nullptr;
    wxSize m_windowSize{364, 395};
    wxSize m_bannerSize{364, 140};

    wxDECLARE_EVENT_TABLE();
};
