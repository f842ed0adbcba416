#include "MainWindowFrame.h"

#include "AboutDialog.h"
#include "AppLog.h"
#include "ButtonGeometry.h"
#include "HeadBitmap.h"
#include "MainWindowApp.h"
#include "MainWindowRules.h"
#include "ModalCalls.h"
#include "MyEvent.h"
#include "PersonalInfoDialog.h"
#include "ResourceBitmap.h"
#include "SystemSetDialog.h"
#include "myButton.h"
#include "myFocusButton.h"
#include "myHeadImage.h"
#include "myTaskBarIcon.h"

#include "CloudServer.h"
#include "UserGlobals.h"
#include "WebViewSurface.h"
#include "myOperationDB.h"


#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dcclient.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#ifdef __WXGTK__
// wx cannot close a popup menu from outside; GTK can.
#include <gtk/gtk.h>
#endif

std::atomic<MainWindowFrame*> mainFrame{nullptr};

wxBEGIN_EVENT_TABLE(MainWindowFrame, wxFrame)
    EVT_CLOSE(MainWindowFrame::ShortcutKeyClose)
    EVT_MENU(kMenuQuitId, MainWindowFrame::OnClose)
    EVT_BUTTON(kAddressBookButtonId, MainWindowFrame::OnAddressBook)
    EVT_BUTTON(kAppCentreButtonId, MainWindowFrame::OnCloudServer)
    EVT_BUTTON(kSettingsButtonId, MainWindowFrame::OnSystemSet)
    EVT_MENU(kMenuSettingsId, MainWindowFrame::OnMenuSetUI)
    EVT_MENU(kMenuAboutId, MainWindowFrame::OnMenuSetAboutCloud)
    EVT_MENU(kMenuCheckUpdateId, MainWindowFrame::OnMenuSetCheckUpdate)
    EVT_MENU(kMenuContactId, MainWindowFrame::OnMenuSetContact)
    EVT_SIZE(MainWindowFrame::OnSizeEvt)
    EVT_MYADDRESSBOOK_TREECTRL_ITEMCLICK(kAddressTreeItemId, MainWindowFrame::OnAddressListDataViewItemClicked)
wxEND_EVENT_TABLE()

using zemto::app::logInfo;
using zemto::app::resourceBitmap;

namespace {

wxString utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// The frame's style after creation. Without a tray the window must stay
// reachable through the task bar, so it is kept there.
long mainWindowStyle()
{
    long style = wxBORDER_SIMPLE | wxMINIMIZE_BOX | wxMAXIMIZE_BOX;
    if (wxTaskBarIcon::IsAvailable())
        style |= wxFRAME_NO_TASKBAR;
    return style;
}

// Closes a menu whose PopupMenu call runs, as a click elsewhere would; the
// call returns once the loop that runs it gets control back.
void closePopupMenu(wxMenu* menu)
{
#ifdef __WXGTK__
    gtk_menu_popdown(GTK_MENU(menu->m_menu));
#else
    (void)menu;
#endif
}

} // namespace

MainWindowFrame::MainWindowFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, title, pos, size, style, name),
      m_iconPath(g_currentappPath + "image/App.ico")
{
    // Watches the modal calls before any dialog of this window opens: the
    // application centre's file dialog is not one of the client's own.
    ModalCalls::instance();
    // GTK keeps the decorations chosen at creation; only the other flags change.
    SetWindowStyle(mainWindowStyle());
    SetBackgroundColour(m_baseColour);

    buttonBitmapInit();
    initAll();
    SetSize(1160, 720);

    // A generic bitmap control: the native one gets no mouse clicks on GTK.
    m_headImage = new myHeadImage(this, kHeadImageId, m_headBitmap, wxDefaultPosition, m_headSize, 0);
    m_headImage->Move(5, 5);

    auto pageColumn = [](wxButton* button, wxPanel* light) {
        // The light bar runs along the bottom of its button. GTK buttons
        // cannot hold child windows, so the bar is the button's sibling.
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(button, 1, wxEXPAND | wxALL, 0);
        column->Add(light, 0, wxEXPAND | wxALL, 0);
        return column;
    };
    m_topBarSizer = new wxBoxSizer(wxHORIZONTAL);
    m_topBarSizer->AddSpacer(10);
    m_topBarSizer->Add(m_headImage, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_topBarSizer->AddSpacer(m_buttonUnit.x);
    m_topBarSizer->Add(pageColumn(m_addressButton, m_addressLight), 0, wxEXPAND | wxALL, 0);
    m_topBarSizer->AddSpacer(m_buttonUnit.x);
    m_topBarSizer->Add(pageColumn(m_appCentreButton, m_appCentreLight), 0, wxEXPAND | wxALL, 0);
    for (int i = 0; i < 5; ++i)
        m_topBarSizer->Add(0, 0, 1);
    m_topBarSizer->Add(m_settingsButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_topBarSizer->AddSpacer(15);

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->Add(m_topBarSizer, 0, wxEXPAND | wxALL, 0);
    m_mainSizer->Add(m_splitter, 1, wxEXPAND | wxALL, 0);
    m_mainSizer->Add(m_appCentrePanel, 1, wxEXPAND | wxALL, 0);
    m_mainSizer->Hide(m_appCentrePanel);
    m_mainSizer->Layout();
    SetSizer(m_mainSizer);

    {
        // The mail tables live in the user's private database whatever path
        // is named here; the connection closes at the end of this block.
        myOperationDB mailTables("database/user.db");
        if (!mailTables.openFailed())
            mailTables.CreatTable();
    }

    Refresh();
    m_mainSizer->Layout();
    wxCommandEvent none;
    OnCloudServer(none);
    ConnectEvents();
    setUpKeyboard();
    logInfo("MainWindowFrame() end...");
}

MainWindowFrame::~MainWindowFrame()
{
    MainWindowFrame* self = this;
    mainFrame.compare_exchange_strong(self, nullptr);
    if (m_taskBarIcon) {
        m_taskBarIcon->setOwner(nullptr);
        m_taskBarIcon->RemoveIcon();
        m_taskBarIcon->Destroy();
    }
    delete m_mainMenu;
    delete m_addressMenu;
}

wxPanel* MainWindowFrame::lightBar(int buttonId) const
{
    if (buttonId == kAddressBookButtonId)
        return m_addressLight;
    if (buttonId == kAppCentreButtonId)
        return m_appCentreLight;
    return nullptr;
}

void MainWindowFrame::buttonBitmapInit()
{
    m_addressIdle = resourceBitmap("image/mainInterFace/ButtonImage/address.png");
    m_addressActive = resourceBitmap("image/mainInterFace/ButtonImage/address_light.png");
    m_appCentreIdle = resourceBitmap("image/mainInterFace/ButtonImage/server.png");
    m_appCentreActive = resourceBitmap("image/mainInterFace/ButtonImage/server_light.png");
    m_settingsIdle = resourceBitmap("image/mainInterFace/ButtonImage/set.png");
    m_settingsActive = resourceBitmap("image/mainInterFace/ButtonImage/set_light.png");
    LoadHeadImage();
}

void MainWindowFrame::LoadHeadImage()
{
    m_headBitmap = LoadHeadBitmap(g_zemtoId, m_headSize);
}

myFocusButton* MainWindowFrame::createPageButton(int id, const char* label, const wxBitmap& idle, wxPanel*& light)
{
    // The button takes the bar's colour rather than a transparent
    // background: on GTK a transparent child gives the whole window an alpha
    // channel, which a compositing manager shows as a black bar, and its
    // paint runs before the child has a window of its own (GTK criticals).
    auto* button = new myFocusButton(this, id, utf8(label), wxDefaultPosition,
                                     wxSize(m_buttonUnit.x * 2 + 10, m_buttonUnit.y), wxBORDER_NONE);
    button->SetBackgroundColour(m_baseColour);
    setButtonImage(button, idle);
    button->SetForegroundColour(m_idleTextColour);
    light = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(10, 4), wxTAB_TRAVERSAL | wxBORDER_NONE);
    // A bar to look at, not a control: Tab passes it by.
    light->SetCanFocus(false);
    return button;
}

void MainWindowFrame::setButtonImage(wxButton* button, const wxBitmap& bitmap)
{
    if (bitmap.IsOk())
        button->SetBitmap(bitmap, wxLEFT);
}

void MainWindowFrame::initAll()
{
    logInfo("initAll() before...");
    logInfo("before m_AppCenterButton");
    m_addressButton = createPageButton(kAddressBookButtonId, "通讯录", m_addressIdle, m_addressLight);
    m_addressButton->Hide();
    m_addressLight->Hide();

    logInfo("before appstoreButton");
    m_appCentreButton = createPageButton(kAppCentreButtonId, "服务", m_appCentreIdle, m_appCentreLight);
    m_appCentreButton->SetBackgroundColour(m_buttonBackground);

    logInfo("before messageButton");
    m_settingsButton = new myFocusButton(this, kSettingsButtonId, wxEmptyString, wxDefaultPosition, m_buttonUnit / 2,
                                         wxBORDER_NONE);
    m_settingsButton->SetBackgroundColour(m_baseColour);
    setButtonImage(m_settingsButton, m_settingsIdle);

    logInfo("before PersonalInfoDialog");
    m_personalInfo = new PersonalInfoDialog(this, wxBORDER_NONE);

    initMenu();
    initAddressMenu();

    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxPoint(0, m_buttonUnit.y + 10), wxDefaultSize,
                                      wxSP_NO_XP_THEME, "splitter");
    m_splitter->SetMinimumPaneSize(m_paneSize);
    m_splitter->SetSashGravity(0.0);
    m_splitter->SetSashPosition(m_paneSize, true);
    m_leftPane = new wxWindow(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX |
                                  wxMAXIMIZE_BOX | wxFRAME_NO_TASKBAR);
    m_leftPane->SetMinSize(wxSize(m_paneSize, 800));

    m_appCentrePanel = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // Below the page, the page's own grey rather than the window's red.
    m_appCentrePanel->SetBackgroundColour(zemto::appcentre::kPageBackground);
    auto* appCentreSizer = new wxBoxSizer(wxVERTICAL);
    m_cloudServer = new CloudServer(m_appCentrePanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    appCentreSizer->Add(m_cloudServer, 1, wxEXPAND | wxALL, 0);
    m_appCentrePanel->SetSizer(appCentreSizer);
    // The windows around the web view hold no controls of their own: Tab
    // passes through them into the page rather than stopping on them.
    m_appCentrePanel->SetCanFocus(false);
    m_cloudServer->SetCanFocus(false);

    createTrayIcon();

    logInfo("initAll() end...");
}

void MainWindowFrame::createTrayIcon()
{
    // Only where a tray host runs: on Wayland and on an X11 desktop without
    // one, the icon would show nowhere and GTK reports its setting as a
    // critical. Without it the close box minimises (OnClose's rule).
    if (!wxTaskBarIcon::IsAvailable()) {
        logInfo("no tray on this desktop: the main window stays in the task bar");
        return;
    }
    m_taskBarIcon = new myTaskBarIcon(wxTBI_CUSTOM_STATUSITEM);
    m_taskBarIcon->setActive(true);
    wxIcon icon;
    {
        wxLogNull quiet;
        icon.LoadFile(m_iconPath, wxBITMAP_TYPE_ICO);
    }
    if (!icon.IsOk() || !m_taskBarIcon->SetIcon(icon, utf8(zemto::app::trayTooltip(g_zemtoId))))
        zemto::app::logError("Set TaskBarIcon Fail!");
    m_taskBarIcon->setOwner(this);
}

void MainWindowFrame::restoreFromTray()
{
    if (!m_hiddenByClose)
        return;
    if (IsShown()) {
        Restore();
    } else {
        Show();
        Layout();
    }
    m_hiddenByClose = false;
    // Shown is not yet active.
    presentWithKeyboard();
}

void MainWindowFrame::raiseFromTray()
{
    bringBack();
}

void MainWindowFrame::closeFromTray()
{
    Close(true);
}

void MainWindowFrame::trayMenuReturned()
{
    // A retired window waits for the menu's loop with every other loop
    // (retire).
}

void MainWindowFrame::initMenu()
{
    logInfo("before initMenu");
    m_mainMenu = new wxMenu;
    m_mainMenu->Append(kMenuAboutId, utf8("关于Zemto云"), wxEmptyString);
    m_mainMenu->Append(kMenuQuitId, utf8("退出"), wxEmptyString);
    logInfo("after initMenu");
}

void MainWindowFrame::initAddressMenu()
{
    logInfo("before initAddressMenu");
    m_addressMenu = new wxMenu;
    m_addressMenu->Append(kMenuSettingsId, utf8("设置"), wxEmptyString);
    m_addressMenu->Append(kMenuAccountsId, utf8("账号管理"), wxEmptyString);
    m_addressMenu->Append(kMenuImportContactsId, utf8("导入通讯录"), wxEmptyString);
    m_addressMenu->Append(kMenuExportContactsId, utf8("导出通讯录"), wxEmptyString);
    m_addressMenu->Append(kMenuAboutId, utf8("关于Zemto云"), wxEmptyString);
    m_addressMenu->Append(kMenuQuitId, utf8("退出"), wxEmptyString);
    logInfo("after initAddressMenu\n");
}

void MainWindowFrame::ConnectEvents()
{
    m_headImage->Bind(wxEVT_LEFT_DOWN, &MainWindowFrame::OnHeadimageLeftDown, this);
    for (wxButton* button : {m_addressButton, m_appCentreButton, m_settingsButton}) {
        button->Bind(wxEVT_ENTER_WINDOW, &MainWindowFrame::OnMouseEnterButtons, this);
        button->Bind(wxEVT_LEAVE_WINDOW, &MainWindowFrame::OnMouseLeaveButtons, this);
    }
    for (wxButton* button : {m_appCentreButton, m_settingsButton}) {
        button->Bind(wxEVT_LEFT_DOWN, &MainWindowFrame::systemSetButtonDown, this);
        button->Bind(wxEVT_LEFT_UP, &MainWindowFrame::systemSetButtonUp, this);
    }
}

void MainWindowFrame::setUpKeyboard()
{
    // The window walks the top bar itself (OnCharHook). The toolkit's own Tab
    // order keeps the page alone: where Tab runs off an end of the page, the
    // web view hands the keyboard to the next stop of that order and then
    // passes the same Tab on, so with the page as its only stop the keyboard
    // stays in the view until that Tab reaches OnCharHook. With a button as
    // the next stop, one Tab would move the keyboard twice, and the view,
    // left that way, would let the next key by its page unused.
    for (wxWindow* button : std::initializer_list<wxWindow*>{m_addressButton, m_appCentreButton, m_settingsButton})
        button->DisableFocusFromKeyboard();
    // White on the red bar. The page buttons fill the bar's height, so their
    // ring lies inside them; the small gear's lies around it.
    const wxColour ring = zemto::app::focusMarkColour(m_baseColour, m_baseColour);
    const int inside = -(1 + zemto::app::kFocusMarkWidth);
    m_addressButton->setFocusRing(ring, inside);
    m_appCentreButton->setFocusRing(ring, inside);
    m_settingsButton->setFocusRing(ring, 1);
    m_headImage->Bind(wxEVT_CHAR, &MainWindowFrame::OnHeadimageChar, this);
    m_personalInfo->setOnDismiss([this] { handKeyboardBack(m_headImage); });
    Bind(wxEVT_CHAR_HOOK, &MainWindowFrame::OnCharHook, this);
    Bind(wxEVT_ACTIVATE, &MainWindowFrame::OnActivate, this);
    Bind(wxEVT_CHILD_FOCUS, &MainWindowFrame::OnChildFocus, this);
    Bind(wxEVT_PAINT, &MainWindowFrame::OnPaint, this);
}

std::vector<wxWindow*> MainWindowFrame::topBarStops() const
{
    std::vector<wxWindow*> stops;
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_headImage, m_addressButton, m_appCentreButton,
                                                             m_settingsButton})
        if (control->IsShown() && control->IsEnabled())
            stops.push_back(control);
    return stops;
}

void MainWindowFrame::OnCharHook(wxKeyEvent& event)
{
    // The personal-information popup takes the keyboard when it opens and
    // has nothing to do with it: Escape puts it away, as a click elsewhere
    // does, and gives the keyboard back to the head image.
    if (event.GetKeyCode() == WXK_ESCAPE && m_personalInfo->IsShown()) {
        m_personalInfo->Dismiss();
        handKeyboardBack(m_headImage);
        return;
    }
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    // The window the key went to holds the keyboard. The toolkit's own
    // record of the focus can lag behind: it does not follow the keyboard
    // into the web view, and a click on the bare window leaves the window
    // itself recorded until another control takes the keyboard.
    auto* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    const bool back = event.ShiftDown();
    const std::vector<wxWindow*> stops = topBarStops();
    if (stops.empty()) {
        // Every control of the bar is hidden or disabled: the page is all
        // there is, and the toolkit keeps the keyboard in it.
        event.Skip();
        return;
    }
    const auto at = std::find(stops.begin(), stops.end(), from);
    if (at == stops.end()) {
        // The view passes on only a Tab its page has no use for: the
        // keyboard leaves the page, for the top bar's first control going
        // forward and its last going back.
        if (from && m_appCentrePanel->IsDescendant(from))
            (back ? stops.back() : stops.front())->SetFocus();
        else
            event.Skip();
        return;
    }
    if (back ? at == stops.begin() : at + 1 == stops.end()) {
        // Into the page, at its first control going forward and at its last
        // going back; left to itself the view would go on from where the
        // keyboard last left the page. The toolkit moves the keyboard into
        // the view, the only stop of its own Tab order (setUpKeyboard).
        m_cloudServer->webView()->RunScriptAsync(wxString::FromUTF8(zemto::app::pageFocusScript(!back)));
        event.Skip();
        return;
    }
    (*(back ? at - 1 : at + 1))->SetFocus();
}

void MainWindowFrame::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!m_headImage->HasFocus() || !zemto::app::keyboardInUse())
        return;
    // One pixel clear of the round picture, on the red bar.
    zemto::app::drawFocusMark(dc, m_headImage->GetRect().Inflate(1 + zemto::app::kFocusMarkWidth), m_baseColour,
                              m_baseColour);
}

void MainWindowFrame::SetSelectLight(int id, bool on)
{
    const wxColour& text = on ? m_activeTextColour : m_idleTextColour;
    const wxColour& light = on ? m_highlightColour : m_baseColour;
    if (id == kAddressBookButtonId) {
        m_addressButton->SetForegroundColour(text);
        setButtonImage(m_addressButton, on ? m_addressActive : m_addressIdle);
        m_addressLight->SetBackgroundColour(light);
        m_addressLight->Refresh();
    } else if (id == kAppCentreButtonId) {
        m_appCentreButton->SetForegroundColour(text);
        setButtonImage(m_appCentreButton, on ? m_appCentreActive : m_appCentreIdle);
        m_appCentreLight->SetBackgroundColour(light);
        m_appCentreLight->Refresh();
    }
    MyRefresh();
}

void MainWindowFrame::MyRefresh()
{
    m_addressButton->Refresh();
    m_appCentreButton->Refresh();
}

void MainWindowFrame::SwitchWorkDirectory()
{
}

void MainWindowFrame::OnCloudServer(wxCommandEvent&)
{
    logInfo("OnClouderServer() before...");
    SetSelectLight(kAddressBookButtonId, false);
    SetSelectLight(kAppCentreButtonId, true);
    m_addressPageShown = false;
    m_appCentrePageShown = true;

    if (m_splitter->IsSplit())
        m_splitter->Unsplit();
    m_appCentrePanel->Layout();
    m_mainSizer->Show(m_appCentrePanel);
    m_mainSizer->Hide(m_splitter);
    m_mainSizer->Layout();

    m_cloudServer->ApplicationLists();

    Layout();
    Refresh();
    logInfo("OnClouderServer() end...");
}

void MainWindowFrame::OnAddressBook(wxCommandEvent&)
{
    logInfo("OnAddressBook() before...");
    m_mainMenuMode = false;
    SetSelectLight(kAddressBookButtonId, true);
    SetSelectLight(kAppCentreButtonId, false);
    m_addressPageShown = true;
    m_appCentrePageShown = false;

    if (!m_splitter->IsShown()) {
        m_mainSizer->Show(m_splitter);
        m_mainSizer->Hide(m_appCentrePanel);
        m_mainSizer->Layout();
    }
    if (m_splitter->IsSplit())
        m_splitter->Unsplit();
    // The page has no address-list view, so the splitter holds the left pane alone.
    m_splitter->Initialize(m_leftPane);
    m_pageMode = 1;
    logInfo("OnAddressBook() end...");
}

void MainWindowFrame::OnAddressListDataViewItemClicked(MyAddressBookTreeCtrlItemClickEvent&)
{
    // The texts are meant for the address-list view, which this window does
    // not have; nothing raises the event.
}

void MainWindowFrame::OnSelectChanged(wxDataViewEvent& event)
{
    event.Skip();
}

void MainWindowFrame::showHover(int id, bool on)
{
    if (id == kSettingsButtonId)
        setButtonImage(m_settingsButton, on ? m_settingsActive : m_settingsIdle);
    else if (id == kAppCentreButtonId && (on || !m_appCentrePageShown))
        SetSelectLight(id, on);
    else if (id == kAddressBookButtonId && (on || !m_addressPageShown))
        SetSelectLight(id, on);
}

void MainWindowFrame::dropStaleHover()
{
    const wxPoint pointer = wxGetMousePosition();
    for (wxWindow* button : std::initializer_list<wxWindow*>{m_addressButton, m_appCentreButton, m_settingsButton})
        if (button->IsShown() && !button->GetScreenRect().Contains(pointer))
            showHover(button->GetId(), false);
}

void MainWindowFrame::OnActivate(wxActivateEvent& event)
{
    // The pointer may have left a button while another window held it.
    if (event.GetActive())
        dropStaleHover();
    event.Skip();
}

void MainWindowFrame::OnChildFocus(wxChildFocusEvent& event)
{
    if (event.GetWindow() && event.GetWindow() != this)
        m_lastKeyboard = event.GetWindow();
    event.Skip();
}

void MainWindowFrame::presentWithKeyboard()
{
    // Raising presents the window: a window manager activates it, and
    // without one the toolkit gives it the input focus itself.
    Raise();
    wxWindow* const focus = FindFocus();
    if (focus && wxGetTopLevelParent(focus) == this)
        return;
    if (m_lastKeyboard && m_lastKeyboard->IsShownOnScreen()) {
        m_lastKeyboard->SetFocus();
        return;
    }
    const std::vector<wxWindow*> stops = topBarStops();
    if (!stops.empty())
        stops.front()->SetFocus();
}

void MainWindowFrame::OnMouseEnterButtons(wxMouseEvent& event)
{
    showHover(event.GetId(), true);
    // GTK tracks the pointer over its button too: an enter or leave kept from
    // it leaves the button in its pointed-at look, whose light line along
    // the top edge then stays after a click.
    event.Skip();
}

void MainWindowFrame::OnMouseLeaveButtons(wxMouseEvent& event)
{
    showHover(event.GetId(), false);
    event.Skip();
}

void MainWindowFrame::systemSetButtonDown(wxMouseEvent& event)
{
    const int id = event.GetId();
    if (id == kAppCentreButtonId || id == kSettingsButtonId) {
        auto* button = static_cast<wxWindow*>(event.GetEventObject());
        // Nothing repaints while the mouse button is held down on it.
        if (!button->IsFrozen())
            button->Freeze();
    }
    event.Skip();
}

void MainWindowFrame::systemSetButtonUp(wxMouseEvent& event)
{
    const int id = event.GetId();
    if (id == kAppCentreButtonId || id == kSettingsButtonId) {
        auto* button = static_cast<wxWindow*>(event.GetEventObject());
        if (button->IsFrozen())
            button->Thaw();
    }
    event.Skip();
}

void MainWindowFrame::OnSystemSet(wxCommandEvent& event)
{
    const wxPoint at = zemto::app::settingsMenuPosition(m_settingsButton->GetPosition(),
                                                        m_settingsButton->GetSize().y);
    // The menu takes the pointer, and with it the gear's chance to hear
    // that the pointer left.
    showHover(kSettingsButtonId, false);
    m_openMenu = m_mainMenuMode ? m_mainMenu : m_addressMenu;
    PopupMenu(m_openMenu, at);
    m_openMenu = nullptr;
    if (!m_retired)
        dropStaleHover();
    event.Skip();
}

template <class Dialog>
void MainWindowFrame::openDialog(wxWindow* opener)
{
    // The About entry's late call may arrive after the session ended.
    if (m_retired)
        return;
    auto* dialog = new Dialog(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    dialog->Move(zemto::app::dialogPosition(GetScreenPosition(), wideMode()));
    dialog->m_wideBounds = wideMode();
    dialog->ShowModal();
    delete dialog;
    if (!m_retired)
        handKeyboardBack(opener);
}

void MainWindowFrame::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    // Until it is destroyed the page may still ask for a dialog (a command
    // queued before this, a print on its own timer): none of the ended
    // session may open over the login window.
    m_cloudServer->retire();
    Hide();
    if (m_taskBarIcon) {
        m_taskBarIcon->setActive(false);
        m_taskBarIcon->RemoveIcon();
    }
    m_personalInfo->Dismiss();
    // Every open dialog belongs to this window's session: the login window
    // opens none.
    ModalCalls::instance().endAll();
    if (m_openMenu)
        closePopupMenu(m_openMenu);
    if (m_taskBarIcon && m_taskBarIcon->openMenu())
        closePopupMenu(m_taskBarIcon->openMenu());
    // The code that runs each loop ended above, and any loop that could not
    // be ended, may still use this window, its web view or its tray icon
    // once the loop returns: the window goes only once control is back in
    // the main loop. Destroy only marks the window; it is deleted when that
    // loop is next idle.
    wxWeakRef<MainWindowFrame> self(this);
    ModalCalls::instance().whenBackInMainLoop([self] {
        if (self)
            self->Destroy();
    });
}

void MainWindowFrame::handKeyboardBack(wxWindow* opener)
{
    dropStaleHover();
    if (!IsShown())
        return;
    // Raising presents the window: a window manager activates it, and
    // without one the toolkit gives it the input focus itself.
    Raise();
    opener->SetFocus();
}

void MainWindowFrame::OnMenuSetUI(wxCommandEvent&)
{
    // Reached from the address-book menu, which this window never shows.
    openDialog<SystemSetDialog>(m_settingsButton);
}

void MainWindowFrame::OnMenuSetAboutCloud(wxCommandEvent&)
{
    // Its menu belongs to the gear. Opened once the menu is gone: the
    // menu's hand-over of the keyboard back to this window would otherwise
    // arrive while the box is up, and the toolkit would take it for the
    // keyboard being here rather than in the box.
    CallAfter([this] { openDialog<AboutDialog>(m_settingsButton); });
}

void MainWindowFrame::OnMenuSetCheckUpdate(wxCommandEvent& event)
{
    event.Skip();
}

void MainWindowFrame::OnMenuSetContact(wxCommandEvent& event)
{
    event.Skip();
}

void MainWindowFrame::OnSizeEvt(wxSizeEvent& event)
{
    event.Skip();
}

void MainWindowFrame::OnSize(wxSizeEvent& event)
{
    SetSize(event.GetSize());
}

void MainWindowFrame::OnHeadimageLeftDown(wxMouseEvent&)
{
    showPersonalInfo();
}

void MainWindowFrame::OnHeadimageChar(wxKeyEvent& event)
{
    if (zemto::app::pressesButton(event))
        showPersonalInfo();
    else
        event.Skip();
}

void MainWindowFrame::showPersonalInfo()
{
    const wxPoint at = GetScreenPosition();
    m_personalInfo->idLine()->SetLabel(utf8(g_zemtoId));
    m_personalInfo->SetName(utf8(g_userName));
    m_personalInfo->Move(zemto::app::personalPopupPosition(at));
    m_personalInfo->Popup(nullptr);
}

void MainWindowFrame::ShortcutKeyClose(wxCloseEvent&)
{
    // The request is neither vetoed nor passed on: the window is never
    // destroyed this way.
    // A window without its icon must not hide: a tray host that came up
    // after the window was built holds no icon of it to bring it back.
    switch (zemto::app::closeActionFor(IsShown(), m_taskBarIcon && wxTaskBarIcon::IsAvailable())) {
    case zemto::app::CloseAction::Hide:
        Hide();
        m_hiddenByClose = true;
        break;
    case zemto::app::CloseAction::Minimise:
        // The tray may have gone since the window was built: the minimised
        // window must be found in the task bar.
        SetWindowStyleFlag(GetWindowStyleFlag() & ~wxFRAME_NO_TASKBAR);
        Iconize(true);
        m_hiddenByClose = true;
        break;
    case zemto::app::CloseAction::Nothing:
        break;
    }
}

void MainWindowFrame::OnQuit(wxCommandEvent& event)
{
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
    ShortcutKeyClose(close);
    event.Skip();
}

void MainWindowFrame::bringBack()
{
    if (IsShown()) {
        Restore();
    } else {
        Layout();
        Show();
    }
    m_hiddenByClose = false;
    presentWithKeyboard();
}

void MainWindowFrame::OnClose(wxCommandEvent&)
{
    logInfo("OnCLose() before...");
    if (m_taskBarIcon)
        m_taskBarIcon->RemoveIcon();
    Destroy();
    std::exit(0);
}

void MainWindowFrame::OnMouseLeftDown(wxMouseEvent& event)
{
    event.Skip();
    logInfo("OnMouseLeftDown event end");
}

void MainWindowFrame::OnMouseLeftUp(wxMouseEvent& event)
{
    event.Skip();
    logInfo("OnMouseLeftUp event end");
}

void MainWindowFrame::OnMouseMove(wxMouseEvent& event)
{
    const int screenHeight = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    const int minHeight = wxSystemSettings::GetMetric(wxSYS_WINDOWMIN_Y);
    if (event.Dragging() && event.LeftIsDown() && !m_dragSuppressed) {
        const wxPoint pointer = ClientToScreen(event.GetPosition());
        const int x = pointer.x - m_dragOffset.x;
        if (screenHeight - minHeight > pointer.y)
            Move(x, pointer.y - m_dragOffset.y);
        else
            Move(x, screenHeight - minHeight - 5);
    }
    m_dragSuppressed = false;
}

void MainWindowFrame::OnSplitterSashChanged(wxSplitterEvent& event)
{
    const int position = event.GetSashPosition();
    if (m_pageMode == 1) {
        if (position >= 291) {
            m_splitter->SetSashPosition(m_addressSashPosition, true);
            zemto::app::logWarning("On MainWindowFrame::OnSplitterSashChanged the SashPosition too big！");
            return;
        }
        m_addressSashPosition = position;
    } else {
        if (position >= 351) {
            m_splitter->SetSashPosition(m_appCentreSashPosition, true);
            zemto::app::logWarning("On MainWindowFrame::OnSplitterSashChanged the SashPosition too big！");
            return;
        }
        m_appCentreSashPosition = position;
    }
    m_leftPane->SetSize(position, m_leftPane->GetSize().y);
    Layout();
    Refresh();
}
