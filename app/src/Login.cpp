#include "Login.h"

#include "AppLog.h"
#include "DeploymentSettings.h"
#include "LoginFlow.h"
#include "LoginForm.h"
#include "LoginOutcome.h"
#include "LoginWorker.h"
#include "MainWindowApp.h"
#include "MainWindowFrame.h"
#include "QRCodeGenerator.h"
#include "RememberedAccount.h"
#include "TextLook.h"
#include "ThreadEvents.h"
#include "UserGlobals.h"
#include "WindowPlacement.h"
#include "WxThreadEventSink.h"
#include "myButton.h"
#include "myClickLabel.h"
#include "myTaskBarIcon.h"

#include "account/PasswordKeys.h"
#include "common/BundlePaths.h"
#include "common/Globals.h"
#include "common/Init.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "encode/Base64.h"
#include "heartbeat/HeartbeatThread.h"
#include "heartbeat/ScanCodePoll.h"
#include "io/FileReplacement.h"
#include "io/IO.h"

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/dir.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

using zemto::app::logError;
using zemto::app::logInfo;
using zemto::app::logWarning;

namespace {

const wxColour kWhite(255, 255, 255);
const wxColour kIdleGrey(204, 204, 204);
const wxColour kActiveRed(218, 36, 48);
const wxColour kHoverRed(220, 48, 60);
const wxColour kTabDark(51, 51, 51);
const wxColour kTabRed(222, 36, 49);
const wxColour kLinkBlue(0, 0, 255);
const wxColour kErrorRed(255, 0, 0);

const wxSize kBoxSize(250, 30);
const wxSize kTabSize(70, 30);
const wxPoint kScanCodeImagePosition(50, 25);
// The white between the scan code's picture and a notice below it.
constexpr int kNoticeGap = 4;
// Where the busy spinner sits over the login button.
const wxPoint kSpinnerOffset(55, 5);
constexpr uint64_t kScanCodeLifetimeMs = 300000;

wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

wxString utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

// A missing or broken picture leaves the control empty; nothing is reported.
wxImage loadImageQuietly(const wxString& path, wxBitmapType type)
{
    wxLogNull quiet;
    wxImage image;
    if (!path.empty())
        image.LoadFile(path, type);
    return image;
}

wxBitmap scaledBitmap(const wxImage& image, const wxSize& size)
{
    return image.IsOk() ? wxBitmap(image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH)) : wxBitmap();
}

// A check box stands on the white form. wxGTK styles a background colour
// over the whole widget, the box's check mark included, so on GTK the box
// keeps its theme and shows the white of the form behind it.
void setCheckBoxBackground(wxCheckBox* box)
{
#ifdef __WXGTK__
    (void)box;
#else
    box->SetBackgroundColour(kWhite);
#endif
}

wxFont elevenPointFont()
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(11);
    return font;
}

// The bytes a Base64 text encodes, up to where decoding stops (the first "="
// or character outside the alphabet). Decoding writes at most one byte per
// character read, so the text's length is room enough.
std::string decodedBytes(const std::string& base64)
{
    std::string bytes(base64.size(), '\0');
    bytes.resize(mivat::encode::Base64::decode(base64, bytes.data()));
    return bytes;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Login, wxFrame)
    EVT_BUTTON(kLoginButtonId, Login::onOk)
    EVT_CHECKBOX(kRememberBoxId, Login::OnRememberPwd)
    EVT_TEXT(kAccountBoxId, Login::OnAccountEdit)
    EVT_TEXT_ENTER(kAccountBoxId, Login::OnAccountEditEnter)
    EVT_TEXT(kPasswordBoxId, Login::OnPasswordEdit)
    EVT_TEXT_ENTER(kPasswordBoxId, Login::OnPasswordEditEnter)
    EVT_THREAD(kThreadEventLoginOver, Login::OnLoginOver)
    EVT_THREAD(kThreadEventScanCodeLogin, Login::OnSanCodeLoginOver)
    EVT_CLOSE(Login::OnMyClose)
    EVT_SIZE(Login::OnSizeEvent)
wxEND_EVENT_TABLE()
// clang-format on

Login::Login(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style, const wxString& name)
    : wxFrame(parent, id, title, pos, size, style, name),
      m_iconPath(g_currentappPath + "image/App.ico"),
      m_passwordPlaceholder(zemto::app::PasswordPlaceholder)
{
    m_dataFolder = GetSandboxPath() + "/database";
    logInfo("documentPah -> " + m_dataFolder);

    // Sets g_basePath and the database paths; a failure shows up later, when
    // a database is used.
    zemto::business::CreateDB_01(m_dataFolder, "", 0, 1);

    // A configuration that cannot be loaded throws out of the constructor:
    // the client cannot run without it, and the application object stops.
    zemto::business::init(zemto::app::kConfigFolder);

    char mac[13] = {};
    GetMacAddress(mac);
    m_mac = mac;

    createControls();
    layoutControls();
    bindControls();

    mivat::io::createDirectories(g_basePath + "/tmp");
    moveTemplateToSandbox();
    moveImageToSandbox();
    setMenuBar();
}

Login::~Login()
{
    // The base class destroys the controls after this body has run, and
    // GTK sends them events on the way (the keyboard leaving the focused
    // one): none may reach this object's handlers any more.
    unbindControls();
}

void Login::setApplication(MainWindowApp* app)
{
    m_app = app;
}

void Login::showAtStart()
{
    Show();
    // A window manager places a new window by its own rule and takes a
    // position asked before mapping only as a hint; once mapped, a move
    // request is carried out.
    SetPositon(this);
    giveKeyboardBack();
    // Raising presents the window: a window manager then activates it, and
    // without one the toolkit gives it the input focus itself, so typing
    // reaches the box without a click first.
    Raise();
}

void Login::createControls()
{
    SetBackgroundColour(kWhite);
    m_topPanel = new wxWindow(this, wxID_ANY);
    m_topPanel->SetBackgroundColour(kWhite);
    m_formPanel = new wxWindow(this, wxID_ANY);
    m_formPanel->SetBackgroundColour(kWhite);

    const std::string bannerFile = zemto::app::bannerImageFile(g_clientPlatform);
    const wxImage bannerSource =
        loadImageQuietly(bannerFile.empty() ? wxString() : g_currentappPath + utf8(bannerFile), wxBITMAP_TYPE_ANY);
    m_banner = new wxStaticBitmap(m_topPanel, wxID_ANY, scaledBitmap(bannerSource, m_bannerSize), wxDefaultPosition,
                                  m_bannerSize, 0, "banner");

    // The picture, the tabs and the links look like static controls but can
    // hold the keyboard.
    const wxSize scanCodeSize(m_scanCodeImageSize, m_scanCodeImageSize);
    m_scanCodeImage = new myClickLabel(m_formPanel, wxID_ANY, scaledBitmap(bannerSource, scanCodeSize),
                                       kScanCodeImagePosition, scanCodeSize, "scanCodeImage");
    m_scanCodeImage->Hide();

    m_scanCodeTab = new myClickLabel(m_formPanel, kScanCodeTabId, utf8("扫码登录"), wxDefaultPosition, kTabSize);
    m_scanCodeTab->SetForegroundColour(kTabDark);
    m_passwordTab = new myClickLabel(m_formPanel, kPasswordTabId, utf8("密码登录"), wxDefaultPosition, kTabSize);
    m_passwordTab->SetForegroundColour(kTabRed);

    std::string account;
    std::string passwordText;
    RememberAccountAndPassword(account, passwordText);

    m_accountBox = new wxTextCtrl(m_formPanel, kAccountBoxId, utf8(account), wxDefaultPosition, kBoxSize,
                                  wxTE_PROCESS_ENTER | wxTE_CENTRE, wxTextValidator(wxFILTER_NUMERIC));
    const std::string hint = zemto::app::accountHint(g_clientPlatform);
    if (!hint.empty())
        m_accountBox->SetHint(utf8(hint));
    // Enter in the password box signs in, as it does in the account box.
    m_passwordBox = new wxTextCtrl(m_formPanel, kPasswordBoxId, utf8(passwordText), wxDefaultPosition, kBoxSize,
                                   wxTE_PASSWORD | wxTE_CENTRE | wxTE_DONTWRAP | wxTE_PROCESS_ENTER);
    m_passwordBox->SetHint(utf8("登录密码"));

    m_loginButton = new wxButton(m_formPanel, kLoginButtonId, utf8("登  录"), wxDefaultPosition, kBoxSize,
                                 wxBORDER_NONE);
    m_loginButton->SetForegroundColour(kWhite);

    // A GTK button cannot hold child windows, so the spinner is a sibling
    // created after the button (and so drawn over it), placed when shown.
    m_spinner = new wxAnimationCtrl(m_formPanel, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxDefaultSize,
                                    wxAC_DEFAULT_STYLE | wxBORDER_NONE, "busySpinner");
    {
        wxLogNull quiet;
        m_spinner->LoadFile(g_currentappPath + "image/loading.gif", wxANIMATION_TYPE_GIF);
    }
    m_spinner->SetBackgroundColour(kIdleGrey);
    m_spinner->Play();
    m_spinner->Hide();

    const wxFont smallFont = elevenPointFont();
    m_registerLink = new myClickLabel(m_formPanel, kRegisterLinkId, utf8("用户注册"));
    m_registerLink->SetForegroundColour(kLinkBlue);
    m_registerLink->SetFont(smallFont);
    m_resetLink = new myClickLabel(m_formPanel, kResetLinkId, utf8("忘记密码"));
    m_resetLink->SetForegroundColour(kLinkBlue);
    m_resetLink->SetFont(smallFont);

    m_rememberBox = new wxCheckBox(m_formPanel, kRememberBoxId, "", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    setCheckBoxBackground(m_rememberBox);
    m_rememberBox->SetValue(m_remember);
    m_rememberLabel = new wxStaticText(m_formPanel, wxID_ANY, utf8("记住账号"), wxDefaultPosition, wxDefaultSize, 0,
                                       "rememberLabel");
    m_rememberLabel->SetFont(smallFont);

    m_errorLine = new wxStaticText(m_formPanel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_ELLIPSIZE_MIDDLE, "errorLine");
    m_errorLine->SetMinSize(wxSize(40, 15));
    m_errorLine->SetForegroundColour(kErrorRed);

    m_horizontalRule = new wxStaticLine(m_formPanel, wxID_ANY, wxDefaultPosition, wxSize(247, 1), wxLI_HORIZONTAL);
    m_verticalRule = new wxStaticLine(m_formPanel, wxID_ANY, wxDefaultPosition, wxSize(1, 15), wxLI_VERTICAL);

    // The boxes are white with dark text in every state, and the texts on
    // the white form that have no colour of their own (the remember label)
    // take the dark text: a dark desktop theme would give them its near-white.
    SetControlsColour();
    m_errorLineFont = m_errorLine->GetFont();

    updateLoginButton();
}

void Login::layoutControls()
{
    // wx ignores alignment along a box sizer's own direction, so items that
    // are centred "both ways" in a row are centred vertically only.
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_topPanel, 0, wxEXPAND);
    frameSizer->AddStretchSpacer(1);
    auto* formRow = new wxBoxSizer(wxHORIZONTAL);
    formRow->AddStretchSpacer(30);
    formRow->Add(m_formPanel, 1, wxEXPAND);
    formRow->AddStretchSpacer(30);
    frameSizer->Add(formRow, 1, wxEXPAND);
    frameSizer->AddStretchSpacer(1);

    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    auto* topBox = new wxBoxSizer(wxVERTICAL);
    topBox->Add(m_banner, 0, wxEXPAND);
    auto* filler = new wxPanel(m_topPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    topBox->Add(filler, 1, wxEXPAND);
    topSizer->Add(topBox, 1, wxEXPAND);
    m_topPanel->SetSizer(topSizer);

    m_formSizer = new wxBoxSizer(wxVERTICAL);
    auto* tabRow = new wxBoxSizer(wxHORIZONTAL);
    auto* tabs = new wxBoxSizer(wxHORIZONTAL);
    tabs->Add(m_scanCodeTab, 0);
    tabs->AddSpacer(30);
    tabs->Add(m_passwordTab, 0);
    tabRow->Add(tabs, 1, wxEXPAND);
    tabRow->AddSpacer(50);
    m_formSizer->Add(tabRow, 0, wxEXPAND);

    m_column = new wxBoxSizer(wxVERTICAL);
    // The rule keeps its one pixel: room the scan-code page leaves free
    // stays below the column's controls.
    m_column->Add(m_horizontalRule, 0);
    m_column->AddSpacer(5);
    // Empty but on the scan-code page while a notice shows: see placeNotice.
    m_noticeShift = m_column->AddSpacer(0);
    auto* errorRow = new wxBoxSizer(wxHORIZONTAL);
    errorRow->AddSpacer(30);
    errorRow->Add(m_errorLine, 1);
    errorRow->AddSpacer(20);
    m_column->Add(errorRow, 0, wxEXPAND);
    // The gaps above the password page's controls are their borders, which
    // go with them when the scan-code page hides them, and so leave the
    // room below the notice free there.
    m_column->Add(m_accountBox, 0, wxEXPAND | wxTOP, 5);
    m_column->Add(m_passwordBox, 0, wxEXPAND | wxTOP, 10);
    m_column->Add(m_loginButton, 0, wxEXPAND | wxTOP, 15);
    m_formSizer->Add(m_column, 1, wxEXPAND);
    m_formSizer->AddSpacer(10);

    auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    bottomRow->Add(m_registerLink, 0, wxALIGN_CENTRE_VERTICAL);
    bottomRow->AddSpacer(20);
    bottomRow->Add(m_verticalRule, 0, wxALIGN_CENTRE_VERTICAL);
    bottomRow->Add(m_resetLink, 0, wxALIGN_CENTRE_VERTICAL);
    bottomRow->AddSpacer(20);
    bottomRow->Add(m_rememberBox, 0, wxALIGN_CENTRE_VERTICAL);
    bottomRow->Add(m_rememberLabel, 0, wxALIGN_CENTRE_VERTICAL);
    m_formSizer->Add(bottomRow, 0);
    m_formPanel->SetSizer(m_formSizer);

    SetSizer(frameSizer);
    fixSize();
    Layout();
    // The window's size is fixed, and so are the sizes of the tabs, the
    // boxes and the button: under a larger desktop font, a text that would
    // be cut there gets a smaller font instead. (The links and the remember
    // label have a font of their own size.)
    using zemto::app::TextLook;
    for (wxWindow* control : std::vector<wxWindow*>{m_scanCodeTab, m_passwordTab, m_accountBox, m_passwordBox,
                                                    m_loginButton})
        TextLook::fitText(control, TextLook::shownText(control), TextLook::textRoom(control));

    // The form keeps the size of the password page on the scan-code page
    // too, where the controls it hides leave it less to hold.
    m_formSizer->SetMinSize(m_formSizer->GetMinSize());
    Layout();
}

void Login::fixSize()
{
    // The fixed size is that of the client area: a window manager's title
    // bar and borders come on top of it. The same size as smallest and
    // largest tells the window manager that the window cannot be resized or
    // maximised.
    SetClientSize(m_windowSize);
    const wxSize outer = ClientToWindowSize(m_windowSize);
    SetSizeHints(outer, outer);
}

std::vector<wxWindow*> Login::links() const
{
    return {m_registerLink, m_resetLink, m_passwordTab, m_scanCodeTab};
}

std::vector<wxWindow*> Login::keyStops() const
{
    return {m_scanCodeTab, m_passwordTab, m_accountBox, m_passwordBox, m_loginButton,
            m_scanCodeImage, m_registerLink, m_resetLink, m_rememberBox};
}

void Login::bindControls()
{
    m_registerLink->Bind(wxEVT_LEFT_DOWN, &Login::OnSignUp, this);
    m_resetLink->Bind(wxEVT_LEFT_DOWN, &Login::OnForgetPwd, this);
    m_passwordTab->Bind(wxEVT_LEFT_DOWN, &Login::onPasswordLogin, this);
    m_scanCodeTab->Bind(wxEVT_LEFT_DOWN, &Login::onScanCodeLogin, this);
    for (wxWindow* link : links())
        link->Bind(wxEVT_ENTER_WINDOW, &Login::onMouseEnter, this);
    m_scanCodeImage->Bind(wxEVT_LEFT_DOWN, &Login::onScanCodedInvalidt, this);

    Bind(wxEVT_CHAR_HOOK, &Login::OnCharHook, this);
    // Every control that can hold the keyboard, so that the mark follows it
    // wherever it goes, the text boxes included.
    for (wxWindow* stop : keyStops()) {
        stop->Bind(wxEVT_SET_FOCUS, &Login::onKeyStopFocus, this);
        stop->Bind(wxEVT_KILL_FOCUS, &Login::onKeyStopFocus, this);
    }
    Bind(wxEVT_PAINT, &Login::onPaintKeyboardMark, this);
    m_formPanel->Bind(wxEVT_PAINT, &Login::onPaintKeyboardMark, this);
    // As the painted buttons do: a mouse press hides the mark, the next key
    // press brings it back.
    zemto::app::whenKeyboardUseChanges(this, [this] { refreshKeyboardMark(); });
}

void Login::unbindControls()
{
    zemto::app::dropKeyboardUseWatcher(this);
    m_registerLink->Unbind(wxEVT_LEFT_DOWN, &Login::OnSignUp, this);
    m_resetLink->Unbind(wxEVT_LEFT_DOWN, &Login::OnForgetPwd, this);
    m_passwordTab->Unbind(wxEVT_LEFT_DOWN, &Login::onPasswordLogin, this);
    m_scanCodeTab->Unbind(wxEVT_LEFT_DOWN, &Login::onScanCodeLogin, this);
    for (wxWindow* link : links())
        link->Unbind(wxEVT_ENTER_WINDOW, &Login::onMouseEnter, this);
    m_scanCodeImage->Unbind(wxEVT_LEFT_DOWN, &Login::onScanCodedInvalidt, this);
    Unbind(wxEVT_CHAR_HOOK, &Login::OnCharHook, this);
    for (wxWindow* stop : keyStops()) {
        stop->Unbind(wxEVT_SET_FOCUS, &Login::onKeyStopFocus, this);
        stop->Unbind(wxEVT_KILL_FOCUS, &Login::onKeyStopFocus, this);
    }
    Unbind(wxEVT_PAINT, &Login::onPaintKeyboardMark, this);
    m_formPanel->Unbind(wxEVT_PAINT, &Login::onPaintKeyboardMark, this);
}

void Login::RememberAccountAndPassword(std::string& account, std::string& passwordText)
{
    const zemto::app::RememberedAccount remembered = zemto::app::readRememberedAccount(m_passwordPlaceholder);
    m_savedRowId = remembered.rowId;
    m_rememberedPassword = remembered.rememberedPassword;
    m_remember = remembered.remember;
    account = remembered.account;
    passwordText = remembered.passwordBoxText;
}

void Login::SeterrorLabel(const wxString& text)
{
    m_errorLine->SetLabel(text);
    if (m_errorLineFont.IsOk())
        m_errorLine->SetFont(m_errorLineFont);
    placeNotice();
    // Setting a label resizes the control to its text; laying out its own row
    // again puts it back into its slot, where the text is centred. Apart from
    // placeNotice's move on the scan-code page, the form keeps its place.
    if (wxSizer* row = m_errorLine->GetContainingSizer()) {
        row->Layout();
        // The line is as high as the default font's text: a larger desktop
        // font would push the notice under the account box.
        if (!text.empty() && zemto::app::TextLook::fitText(m_errorLine, text,
                                                           zemto::app::TextLook::textRoom(m_errorLine)) !=
                                 m_errorLineFont.GetPointSize())
            row->Layout();
    }
}

void Login::placeNotice()
{
    const int shifted = m_noticeShift->GetSize().y;
    int shift = 0;
    if (!m_errorLine->GetLabel().empty() && shownPage() == zemto::app::LoginPage::ScanCode &&
        m_scanCodeImage->IsShown()) {
        const wxRect picture = m_scanCodeImage->GetRect();
        shift = zemto::app::noticeShiftClearOfPicture(m_errorLine->GetPosition().y - shifted,
                                                      m_errorLine->GetSize().y, picture.GetTop(),
                                                      picture.GetBottom() + 1, kNoticeGap);
    }
    if (shift == shifted)
        return;
    // The form grows into the room the frame leaves below and above it
    // rather than push the notice past its lower edge.
    m_noticeShift->AssignSpacer(0, shift);
    m_formPanel->InvalidateBestSize();
    Layout();
    // The form's controls follow at once, whether or not the form's size
    // changed (a size event may come later or not at all).
    m_formPanel->Layout();
}

void Login::SetControlsColour()
{
    using zemto::app::TextLook;
    for (wxWindow* window : std::vector<wxWindow*>{m_scanCodeTab, m_passwordTab, m_registerLink, m_resetLink})
        window->SetBackgroundColour(kWhite);
    for (wxWindow* window : std::vector<wxWindow*>{m_formPanel, this})
        TextLook::paint(window, kWhite);
    // Ground and text together: a white box keeping a dark theme's white
    // text would hide what the user typed.
    TextLook::paintTextBox(m_accountBox, kWhite);
    TextLook::paintTextBox(m_passwordBox, kWhite);
    setCheckBoxBackground(m_rememberBox);
    TextLook::paintTexts(this);
}

void Login::updateLoginButton()
{
    const bool ready = !m_accountBox->GetValue().empty() && !m_passwordBox->GetValue().empty();
    m_loginButton->SetBackgroundColour(ready ? kActiveRed : kIdleGrey);
    m_loginButton->Enable(ready);
}

void Login::showSpinner()
{
    m_spinner->Move(m_loginButton->GetPosition() + kSpinnerOffset);
    m_spinner->Show();
    m_spinner->Raise();
}

void Login::showPassword()
{
    wxWindow* const hadKeyboard = FindFocus();
    SeterrorLabel("");
    m_scanCodeTab->SetForegroundColour(kTabDark);
    m_passwordTab->SetForegroundColour(kTabRed);
    for (wxWindow* window : std::vector<wxWindow*>{m_accountBox, m_passwordBox, m_loginButton, m_verticalRule,
                                                   m_resetLink, m_rememberBox, m_rememberLabel})
        window->Show();
    m_scanCodeImage->Hide();
    m_scanCodeTab->Refresh();
    m_passwordTab->Refresh();
    keepKeyboardOnPage(hadKeyboard, m_passwordTab);
    // No code shows: nobody can scan one. A visit of the scan-code page
    // polls its code again.
    zemto::business::endScanCodePoll();
}

void Login::showScanCode()
{
    wxWindow* const hadKeyboard = FindFocus();
    m_passSizeEvents = false;
    SeterrorLabel("");
    m_scanCodeTab->SetForegroundColour(kTabRed);
    m_passwordTab->SetForegroundColour(kTabDark);
    for (wxWindow* window : std::vector<wxWindow*>{m_accountBox, m_passwordBox, m_loginButton, m_verticalRule,
                                                   m_resetLink, m_rememberBox, m_rememberLabel})
        window->Hide();
    m_spinner->Hide();
    m_scanCodeImage->Show();
    m_scanCodeTab->Refresh();
    m_passwordTab->Refresh();
    keepKeyboardOnPage(hadKeyboard, m_scanCodeTab);
    buildScanCode();
}

void Login::keepKeyboardOnPage(wxWindow* hadKeyboard, wxWindow* pageTab)
{
    // A hidden control cannot hold the keyboard: without this the keys of a
    // user who switched pages with the mouse would go nowhere.
    if (hadKeyboard && hadKeyboard->GetParent() == m_formPanel && !hadKeyboard->IsShown())
        pageTab->SetFocus();
    refreshKeyboardMark();
}

zemto::app::LoginPage Login::shownPage() const
{
    return m_accountBox->IsShown() ? zemto::app::LoginPage::Password : zemto::app::LoginPage::ScanCode;
}

wxWindow* Login::windowOf(zemto::app::KeyStop stop) const
{
    using zemto::app::KeyStop;
    switch (stop) {
    case KeyStop::ScanCodeTab:
        return m_scanCodeTab;
    case KeyStop::PasswordTab:
        return m_passwordTab;
    case KeyStop::AccountBox:
        return m_accountBox;
    case KeyStop::PasswordBox:
        return m_passwordBox;
    case KeyStop::LoginButton:
        return m_loginButton;
    case KeyStop::ScanCodeImage:
        return m_scanCodeImage;
    case KeyStop::RegisterLink:
        return m_registerLink;
    case KeyStop::ResetLink:
        return m_resetLink;
    case KeyStop::RememberBox:
        return m_rememberBox;
    }
    return nullptr;
}

void Login::giveKeyboardBack()
{
    if (shownPage() == zemto::app::LoginPage::ScanCode) {
        wxWindow* const focus = FindFocus();
        if (!focus || focus->GetParent() != m_formPanel || !focus->IsShown())
            m_scanCodeTab->SetFocus();
        return;
    }
    const std::string account = m_accountBox->GetValue().utf8_string();
    wxTextCtrl* const box =
        zemto::app::boxToRetype(account) == zemto::app::RetypeBox::Account ? m_accountBox : m_passwordBox;
    box->SetFocus();
    box->SelectAll();
}

wxRect Login::keyboardMarkRect() const
{
    wxWindow* const focus = FindFocus();
    if (!zemto::app::keyboardInUse() || !focus || focus != m_tabbedTo || !focus->IsShownOnScreen() ||
        focus == m_accountBox || focus == m_passwordBox)
        return wxRect();
    wxRect around = focus->GetRect();
    // A tab's text sits in the top-left corner of its box: the mark goes
    // around the text.
    if (const auto* label = dynamic_cast<const myClickLabel*>(focus))
        around = wxRect(label->GetPosition() + label->contentRect().GetPosition(), label->contentRect().GetSize());
    // The check box and its label are one control to the eye.
    if (focus == m_rememberBox)
        around.Union(m_rememberLabel->GetRect());
    return around;
}

void Login::refreshKeyboardMark()
{
    // Each label draws the part of the mark that falls on itself, such as
    // the top of the scan-code picture's mark, which lies under the tabs.
    const wxRect around = keyboardMarkRect();
    for (myClickLabel* label : {m_scanCodeTab, m_passwordTab, m_registerLink, m_resetLink, m_scanCodeImage})
        label->showKeyboardMark(around);
    Refresh();
    m_formPanel->Refresh();
}

void Login::buildScanCode()
{
    const uint64_t now = GetTimeTickFrom1970();
    if (now < m_scanCodeTime + kScanCodeLifetimeMs) {
        // The code shown is still good: its poll goes on, or starts again
        // after a visit of the password page ended it.
        zemto::business::listenScanCodeData_01(m_scanCode);
        return;
    }
    m_scanCodeTime = now;
    m_scanCode = zemto::app::scanCodeOf(m_mac, now);
    const std::string file = g_basePath + "/tmp/scancode.jpg";
    if (!loadScanCode(m_scanCode, file)) {
        logInfo("未找到二维码图片");
        // Space or Enter on the picture asks for a new one: the keyboard
        // must not stay on it once it is hidden.
        wxWindow* const hadKeyboard = FindFocus();
        m_scanCodeImage->Hide();
        keepKeyboardOnPage(hadKeyboard, m_scanCodeTab);
        // The picture still holds the previous code: the next visit to this
        // page must try a new code again rather than show that one.
        m_scanCodeTime = 0;
        return;
    }
    const wxSize side(m_scanCodeImageSize, m_scanCodeImageSize);
    m_scanCodeImage->SetBitmap(scaledBitmap(loadImageQuietly(utf8(file), wxBITMAP_TYPE_ANY), side));
    m_scanCodeImage->SetSize(side);
    logInfo("begin scancode...");
    zemto::business::listenScanCodeData_01(m_scanCode);
}

bool Login::loadScanCode(const std::string& code, const std::string& file)
{
    const std::string loginUrl = zemto::business::deploymentSetting(zemto::app::kScanCodeLoginUrlKey);
    return saveScancodeImage(zemto::app::scanCodeAddress(loginUrl, code), file);
}

void Login::ClearTmp()
{
    const std::string tmp = g_basePath + "/tmp";
    mivat::io::removeDirectory(tmp);
    mivat::io::createDirectory(tmp);
}

void Login::DefaultBrowserJumpUrl(const std::string& address)
{
    bool opened = false;
    if (!address.empty()) {
        wxLogNull quiet;
        opened = wxLaunchDefaultBrowser(utf8(address));
    }
    if (!opened) {
        logError("open Browser fail");
        SeterrorLabel(utf8("启动默认浏览器失败"));
    }
}

void Login::moveTemplateToSandbox()
{
    wxArrayString files;
    {
        wxLogNull quiet;
        wxDir::GetAllFiles(g_currentappPath + "template", &files, wxEmptyString,
                           wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    }
    cpyFilesToDir(files, g_basePath + "/template");
}

void Login::moveImageToSandbox()
{
    for (const char* folder : {"image/applicationIcons", "image/subInterFace/mailPreviewImage"}) {
        wxArrayString files;
        {
            wxLogNull quiet;
            wxDir::GetAllFiles(g_currentappPath + folder, &files, wxEmptyString,
                               wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        }
        cpyFilesToDir(files, g_basePath + "/" + folder);
    }
}

void Login::moveResourcesToSandbox()
{
    moveTemplateToSandbox();
    moveImageToSandbox();
}

void Login::cpyFilesToDir(const wxArrayString& files, const std::string& destination)
{
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const wxString& file : files)
        paths.push_back(file.utf8_string());
    zemto::app::copyFilesFlat(paths, destination);
}

void Login::setMenuBar()
{
#ifdef __WXGTK__
    // GTK draws a frame's menu bar inside the frame, where it would take the
    // top of the fixed-size window; its items have no handlers of their own,
    // so the GTK build goes without it.
#else
    auto* fileMenu = new wxMenu;
    fileMenu->Append(wxID_EXIT, "E&xit\tAlt-X", "Quit this program");
    fileMenu->Append(wxID_CUT, wxEmptyString);
    fileMenu->Append(wxID_COPY, wxEmptyString);
    fileMenu->Append(wxID_PASTE, wxEmptyString);
    auto* helpMenu = new wxMenu;
    helpMenu->Append(wxID_ABOUT, "&About\tF1", "Show about dialog");
    helpMenu->Append(wxID_PRINT, wxEmptyString);
    auto* bar = new wxMenuBar;
    bar->Append(fileMenu, "&File");
    bar->Append(helpMenu, "&Help");
    SetMenuBar(bar);
#endif
}

void Login::StarupControls()
{
    if (m_signInRunning)
        return;
    m_formPanel->Enable();
    m_busy = false;
    m_spinner->Hide();
    m_loginButton->Enable();
    m_loginButton->SetLabel(utf8("登  录"));
    m_loginButton->SetBackgroundColour(kActiveRed);
    m_rememberBox->Enable();
    m_accountBox->Enable();
    m_passwordBox->Enable();
    m_registerLink->Refresh();
    m_resetLink->Refresh();
    m_scanCodeTab->Refresh();
    m_passwordTab->Refresh();
    // A main window that is still around no longer answers its tray icon.
    if (MainWindowFrame* frame = mainFrame.load(); frame && frame->taskBarIcon())
        frame->taskBarIcon()->setActive(false);
}

void Login::ShowMainWindow()
{
    if (!Hide())
        return;
    // Showing alone does not give the main window the keyboard: without a
    // window manager nothing does, and a window manager may keep the hidden
    // login window active (openbox does when a tray runs). Raising presents
    // the window: a window manager activates it, and without one the toolkit
    // gives it the input focus itself.
    if (MainWindowFrame* frame = mainFrame.load()) {
        wxCommandEvent none;
        frame->OnCloudServer(none);
        frame->Show();
        frame->Raise();
        logInfo("mainFrame not NULL after show!");
        return;
    }
    auto* frame = new MainWindowFrame(nullptr, wxID_ANY, utf8("Zemto云"), wxDefaultPosition, wxDefaultSize,
                                      wxDEFAULT_FRAME_STYLE | wxFRAME_SHAPED);
    mainFrame = frame;
    SetPositon(frame);
    {
        // A missing icon leaves the window without one.
        wxLogNull quiet;
        frame->SetIcon(wxIcon(m_iconPath, wxBITMAP_TYPE_ICO));
    }
    frame->setApplication(m_app);
    frame->Show();
    frame->Raise();
    logInfo("mainFrame is NULL after show! mainFrame:" +
            wxString::Format("%p", static_cast<void*>(frame)).utf8_string());
}

short Login::userLogin()
{
    const std::string account = m_accountBox->GetValue().utf8_string();
    std::string password = m_passwordBox->GetValue().utf8_string();

    m_busy = true;
    SeterrorLabel("");
    showSpinner();
    m_loginButton->SetLabel(utf8("正在登录中"));
    m_loginButton->SetBackgroundColour(kIdleGrey);

    if (password == m_passwordPlaceholder)
        password = m_rememberedPassword;

    const std::string error = zemto::app::loginInputError(account, password);
    if (!error.empty()) {
        SeterrorLabel(utf8(error));
        m_spinner->Hide();
        m_loginButton->SetLabel(utf8("登  录"));
        SetControlsColour();
        giveKeyboardBack();
        return -10001;
    }

    // The controls, not the frame: the toolkit drops a close request to a
    // disabled frame, and closing the window ends the client whatever runs.
    m_formPanel->Disable();
    m_loginButton->Disable();
    m_rememberBox->Disable();

    const short before = m_loginResult;
    m_signInRunning = true;
    if (!LoginWorker::start(this, m_dataFolder, account, std::move(password))) {
        m_signInRunning = false;
        StarupControls();
        giveKeyboardBack();
    }
    return before;
}

void Login::handleLoginFailure(short code)
{
    m_spinner->Hide();
    m_loginButton->SetLabel(utf8("登  录"));
    SeterrorLabel(utf8(zemto::app::loginFailureText(code, m_serverMessage)));
    SetCursor(*wxSTANDARD_CURSOR);
}

void Login::runAfterSuccess(bool passwordLogin)
{
    zemto::business::synchrodata_03();
    if (passwordLogin) {
        g_userName = zemto::app::replyMemberText(m_loginReply, "name");
        SaveLogininfo(m_loginReply, m_passwordBox->GetValue().utf8_string());
    }
    ShowMainWindow();
}

void Login::showSessionTakenOver()
{
    logWarning("the session ended before its main window was shown");
    StarupControls();
    SeterrorLabel(utf8(zemto::app::otherTerminalNotice()));
    endSessionWithoutWindow();
    giveKeyboardBack();
}

void Login::endSessionWithoutWindow()
{
    // The login call opened a session (also on the server's -9) that no main
    // window stands for, or a scan code refused during a password sign-in
    // opened one. Left open, it would keep every later scan-code poll from
    // asking. The scan code of that session was used: the next visit of the
    // scan-code page makes a new one, at once while the page shows.
    if (zemto::business::g_isLogin.exchange(false)) {
        logInfo("the session of a sign-in without a main window ends");
        expireScanCode();
    }
}

void Login::SaveLogininfo(const Json::Value& reply, const std::string& passwordBoxText)
{
    zemto::app::SaveLoginRequest request;
    request.reply = reply;
    request.boxText = passwordBoxText;
    request.placeholder = m_passwordPlaceholder;
    request.rememberedPassword = m_rememberedPassword;
    request.remember = m_remember;
    request.rowId = m_savedRowId;
    zemto::app::startSaveLoginInfo(std::move(request));
}

void Login::expireScanCode()
{
    m_scanCodeTime = 0;
    if (!m_accountBox->IsShown())
        buildScanCode();
}

void Login::ReadDB(std::string& userId, std::string& password, std::string& phone, std::string& name,
                   std::string& autoLogin)
{
    const zemto::app::SavedLoginRow row = zemto::app::readSavedLoginRow();
    if (!row.found)
        return;
    m_savedRowId = row.rowId;
    userId = row.userId;
    password = row.password;
    phone = row.phone;
    name = row.name;
    autoLogin = row.autoLogin;
}

bool Login::isAutoLogin()
{
    std::string userId, password, phone, name, autoLogin;
    ReadDB(userId, password, phone, name, autoLogin);
    m_autoLogin = autoLogin == "1" || autoLogin.empty();
    return m_autoLogin;
}

short Login::AutoLogin()
{
    if (!m_autoLogin) {
        m_rememberBox->SetValue(false);
        return 0;
    }
    std::string userId, password, phone, name, autoLogin;
    ReadDB(userId, password, phone, name, autoLogin);
    std::string plain = zemto::business::aesDecode(password);
    m_passwordBox->SetValue(utf8(plain));
    zemto::app::wipe(plain);
    m_rememberBox->SetValue(true);
    return userLogin();
}

void Login::setBasePathForDatabase(const std::string& folder)
{
    m_dataFolder = folder;
}

void Login::ForbiddenControls()
{
    m_formPanel->Disable();
    m_loginButton->Disable();
    m_rememberBox->Disable();
}

void Login::LoginLayout()
{
    m_loginButton->Enable();
    m_column->Show(m_accountBox);
    m_column->Show(m_passwordBox);
    m_column->Layout();
}

wxFont Login::SetFontForScale(wxWindow* control)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxString label = control->GetLabel();
    const wxSize box = control->GetSize();
    const int size = zemto::app::fittingPointSize(11, box.x, box.y, [&](int pointSize) {
        font.SetPointSize(pointSize);
        wxCoord width = 0;
        wxCoord height = 0;
        control->GetTextExtent(label, &width, &height, nullptr, nullptr, &font);
        return std::make_pair(static_cast<int>(width), static_cast<int>(height));
    });
    font.SetPointSize(size);
    return font;
}

void Login::Base64_Encode(std::ofstream& out, const std::string& base64)
{
    const std::string bytes = decodedBytes(base64);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Login::GetUserHeadImage(const std::string& base64, const std::string&)
{
    const std::string path = (g_currentappPath + "tmp/hhh.jpg").utf8_string();
    const std::string picture = decodedBytes(base64);
    // The new picture takes the old one's place only once it is whole: a
    // full disk or a failed write leaves the old picture as it was.
    mivat::io::FileReplacement file(path, picture.size());
    file.write(picture);
    const mivat::io::ReplaceResult result = file.commit();
    if (result == mivat::io::ReplaceResult::CannotCreate)
        logWarning("file open error! " + path);
    else if (result != mivat::io::ReplaceResult::Ok)
        logWarning("file write error! " + path);
}

void Login::onOk(wxCommandEvent&)
{
    const short result = userLogin();
    ClearTmp();
    if (result == 0)
        SeterrorLabel("");
}

void Login::OnRememberPwd(wxCommandEvent& event)
{
    m_remember = event.IsChecked();
    zemto::app::applyRememberFlag(m_remember, m_savedRowId);
}

void Login::OnAccountEdit(wxCommandEvent&)
{
    SeterrorLabel("");
    updateLoginButton();
}

void Login::OnAccountEditEnter(wxCommandEvent& event)
{
    if (!m_accountBox->GetValue().empty())
        onOk(event);
}

void Login::OnPasswordEdit(wxCommandEvent&)
{
    SeterrorLabel("");
    updateLoginButton();
}

void Login::OnPasswordEditEnter(wxCommandEvent& event)
{
    if (m_passwordBox->GetValue().empty())
        return;
    m_loginButton->SetFocus();
    onOk(event);
}

void Login::OnLoginOver(wxThreadEvent& event)
{
    // The result came with its own worker's event.
    const auto outcome = event.GetPayload<std::shared_ptr<const LoginOutcome>>();
    if (!outcome)
        return;
    m_signInRunning = false;
    m_serverMessage = event.GetString().utf8_string();
    m_loginResult = outcome->loginResult;
    m_firstSyncResult = outcome->firstSyncResult;
    m_loginReply = outcome->reply;
    if (m_loginResult == 0) {
        g_zemtoId = outcome->zemtoId;
        g_keyValueFromServer = outcome->key;
    }

    if (m_loginResult == 0 && m_firstSyncResult == 0) {
        // A login on another terminal reported during the first
        // synchronisation ended the session while no main window existed.
        if (!zemto::app::sessionStillOpen(outcome->session)) {
            showSessionTakenOver();
            return;
        }
        logInfo("begin synchrodata_03");
        runAfterSuccess(true);
        return;
    }
    // The controls were disabled while the login ran, which took the
    // keyboard away from them; enabling them again does not give it back.
    if (m_loginResult == 0) {
        logInfo("heart_08 fail");
        StarupControls();
        SeterrorLabel(utf8(zemto::app::firstSyncFailureText()));
        endSessionWithoutWindow();
        giveKeyboardBack();
        return;
    }
    logWarning("OnLoginOver login fail!");
    m_loginButton->SetBackgroundColour(kActiveRed);
    LoginLayout();
    handleLoginFailure(m_loginResult);
    StarupControls();
    SetControlsColour();
    endSessionWithoutWindow();
    giveKeyboardBack();
}

void Login::OnSanCodeLoginOver(wxThreadEvent&)
{
    // The poll thread left the user it signed in with the event sink; the
    // user globals are written here, on the GUI thread. The user is taken
    // even when the sign-in is refused, so that it never stays for a later
    // event.
    std::optional<ScanCodeUser> user;
    if (const auto sink = WxThreadEventSink::installed())
        user = sink->takeScanCodeUser();
    // One sign-in at a time. During a password sign-in its own result
    // decides: a success replaces the refused session, a failure ends it. A
    // session shown already keeps its main window.
    if (m_signInRunning || !IsShown()) {
        logInfo("scan-code sign-in refused: another sign-in runs or a session is shown");
        return;
    }
    if (user) {
        g_zemtoId = user->zemtoId;
        g_userName = user->userName;
        g_keyValueFromServer = user->key;
    }
    const zemto::business::UserState session = zemto::business::sessionSnapshot();
    m_firstSyncResult = LoginWorker::firstSynchronisation(m_dataFolder, g_zemtoId);
    if (m_firstSyncResult == 0) {
        if (!zemto::app::sessionStillOpen(session)) {
            showSessionTakenOver();
            return;
        }
        logInfo("begin synchrodata_03");
        runAfterSuccess(false);
        return;
    }
    logInfo("heart_08 fail");
    StarupControls();
    SeterrorLabel(utf8(zemto::app::firstSyncFailureText()));
    endSessionWithoutWindow();
    giveKeyboardBack();
}

void Login::OnMyClose(wxCloseEvent&)
{
    // Closing the login window ends the client at once, whatever runs.
    Destroy();
    std::exit(0);
}

void Login::OnSizeEvent(wxSizeEvent& event)
{
    // The decorations of a window manager become known only after the window
    // was mapped: the hints then follow the new outer size.
    if (GetClientSize() != m_windowSize)
        fixSize();
    else if (GetMinSize() != GetSize() || GetMaxSize() != GetSize())
        SetSizeHints(GetSize(), GetSize());
    if (m_passSizeEvents)
        event.Skip();
}

void Login::OnSignUp(wxMouseEvent&)
{
    if (m_busy)
        return;
    DefaultBrowserJumpUrl(zemto::app::accountPageAddress(
        g_clientPlatform, zemto::app::AccountPage::Register,
        zemto::business::deploymentSetting(zemto::app::kAccountCenterHostKey),
        zemto::business::deploymentSetting(zemto::app::kSecondBrandHostKey)));
}

void Login::OnForgetPwd(wxMouseEvent&)
{
    if (m_busy)
        return;
    DefaultBrowserJumpUrl(zemto::app::accountPageAddress(
        g_clientPlatform, zemto::app::AccountPage::ResetPassword,
        zemto::business::deploymentSetting(zemto::app::kAccountCenterHostKey),
        zemto::business::deploymentSetting(zemto::app::kSecondBrandHostKey)));
}

void Login::onPasswordLogin(wxMouseEvent&)
{
    showPassword();
}

void Login::onScanCodeLogin(wxMouseEvent&)
{
    showScanCode();
}

void Login::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    using zemto::app::KeyStop;
    const std::vector<KeyStop> order = zemto::app::tabOrder(shownPage());
    std::optional<KeyStop> current;
    wxWindow* const focus = FindFocus();
    for (KeyStop stop : order)
        if (windowOf(stop) == focus)
            current = stop;
    const auto reachable = [this](KeyStop stop) {
        wxWindow* const window = windowOf(stop);
        return window->IsShownOnScreen() && window->IsEnabled();
    };
    // While a login runs the controls are disabled and no stop is reachable:
    // the key is used up all the same, so the toolkit does not move the
    // keyboard to a window outside the order.
    if (const std::optional<KeyStop> next = zemto::app::nextTabStop(order, reachable, current, !event.ShiftDown())) {
        m_tabbedTo = windowOf(*next);
        m_tabbedTo->SetFocus();
        refreshKeyboardMark();
    }
}

void Login::onKeyStopFocus(wxFocusEvent& event)
{
    refreshKeyboardMark();
    event.Skip();
}

void Login::onPaintKeyboardMark(wxPaintEvent& event)
{
    auto* const canvas = static_cast<wxWindow*>(event.GetEventObject());
    wxPaintDC dc(canvas);
    wxRect around = keyboardMarkRect();
    if (around.IsEmpty())
        return;
    // Every control that is marked lies on the form panel, which lies on the
    // frame.
    if (canvas == this)
        around.Offset(m_formPanel->GetPosition());
    drawKeyboardMark(dc, around);
}

void Login::onMouseEnter(wxMouseEvent& event)
{
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        window->SetCursor(wxCursor(wxCURSOR_HAND));
}

void Login::onMouseLeave(wxMouseEvent& event)
{
    if (event.GetId() == kLoginButtonId)
        m_loginButton->SetBackgroundColour(kHoverRed);
}

void Login::onScanCodedInvalidt(wxMouseEvent&)
{
    logInfo("二维码失效，重新获取");
    m_scanCodeTime = 0;
    buildScanCode();
}
