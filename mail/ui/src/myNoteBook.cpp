/*
 * Builds a settings panel in one of two forms, chosen by the constructor's mode: an account form
 * with two tabs, or a spam filter page. Both pages of the account form are created up front in one
 * sizer, and a tab click hides the rows of one page, shows those of the other and lays the panel
 * out again. The widgets themselves hold the account data, so the accessors read and write them
 * directly and need the account form to have been built. User edits and the setters meet in
 * m_modified, partly through the toolkit's own text events.
 */
#include "myNoteBook.h"

#include "AccountFields.h"
#include "MailDialogLook.h"
#include "MyEvent.h"
#include "TextLook.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using zemto::mail::utf8;

// Command events climb from the controls through the static box to this window, so one table
// serves both pages. The text entries also fire when code calls SetValue on a text box, which the
// plain text setters below rely on to mark the panel modified.
wxBEGIN_EVENT_TABLE(myNoteBook, wxWindow)
    EVT_BUTTON(kNoteBookSetTabId, myNoteBook::OnBtnSet)
    EVT_BUTTON(kNoteBookServerTabId, myNoteBook::OnBtnServer)
    EVT_CHECKBOX(kNoteBookTimedRecvId, myNoteBook::OnCheckRecvMail)
    EVT_TEXT(kNoteBookAliasId, myNoteBook::OnCtrlValueChange)
    EVT_TEXT(kNoteBookSenderId, myNoteBook::OnCtrlValueChange)
    EVT_TEXT(kNoteBookRecvMinutesId, myNoteBook::OnCtrlValueChange)
    EVT_TEXT(kNoteBookAccountId, myNoteBook::OnCtrlValueChange)
    EVT_TEXT(kNoteBookRecvServerId, myNoteBook::OnCtrlValueChange)
    EVT_TEXT(kNoteBookSendServerId, myNoteBook::OnCtrlValueChange)
    EVT_TEXT(kNoteBookRecvPortId, myNoteBook::OnCtrlValueChange)
    EVT_TEXT(kNoteBookSendPortId, myNoteBook::OnCtrlValueChange)
    EVT_CHECKBOX(kNoteBookRecvSslId, myNoteBook::OnCtrlValueChange)
    EVT_CHECKBOX(kNoteBookSendSslId, myNoteBook::OnCtrlValueChange)
    EVT_CHECKBOX(kNoteBookStarttlsId, myNoteBook::OnCtrlValueChange)
    EVT_CHOICE(kNoteBookVerifyId, myNoteBook::OnCtrlValueChange)
    EVT_CHOICE(kNoteBookStateId, myNoteBook::OnCtrlValueChange)
wxEND_EVENT_TABLE()

namespace {

const wxColour kTabGrey(153, 153, 153);

// The current tab is white on grey, the other black on white. Both colours are set on each call,
// so a tab that loses its place gets its plain look back.
void colourTab(wxButton* tab, bool current)
{
    tab->SetBackgroundColour(current ? kTabGrey : *wxWHITE);
    tab->SetForegroundColour(current ? *wxWHITE : *wxBLACK);
    tab->Refresh();
}

} // namespace

myNoteBook::myNoteBook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name, int mode)
    : wxWindow(parent, id, pos, size, style, name)
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_tabRow = new wxBoxSizer(wxHORIZONTAL);
    // The box has to exist before either page builder runs, since both use it as the parent of
    // their controls.
    m_box = new wxStaticBox(this, wxID_ANY, wxEmptyString);
    m_boxSizer = new wxBoxSizer(wxVERTICAL);
    if (mode == 0)
        buildAccountPage();
    else
        buildAntiSpamPage();
    // m_boxSizer sits inside the static box's sizer, so that the rows can be shown and hidden
    // through m_boxSizer without touching the frame around them.
    auto* boxSizer = new wxStaticBoxSizer(m_box, wxVERTICAL);
    boxSizer->Add(m_boxSizer, 1, wxEXPAND);
    m_mainSizer->Add(m_tabRow, 0, wxEXPAND);
    m_mainSizer->Add(boxSizer, 1, wxEXPAND);
    SetSizer(m_mainSizer);
    // Rows are created visible, so the server page is hidden here to leave the settings page
    // showing, in step with the tab colours set by buildAccountPage.
    if (mode == 0)
        ShowServerCtrl(false);
    Layout();
    zemto::mail::settleTexts(this);
    // Bound last, so that OnSize first runs when the sizers and controls it works on are in place.
    Bind(wxEVT_SIZE, &myNoteBook::OnSize, this);
}

myNoteBook::~myNoteBook() = default;

// Creates the controls of both pages first, then their rows, and finally puts the rows one below
// the other in m_boxSizer. The two row lists are what the tab handlers later use to switch pages.
void myNoteBook::buildAccountPage()
{
    // Controls are children of the static box, as the toolkit asks of the
    // contents of a wxStaticBoxSizer.
    wxWindow* box = m_box;
    m_setTab = new wxButton(this, kNoteBookSetTabId, utf8("设置"), wxDefaultPosition, wxDefaultSize,
                            wxBORDER_SIMPLE);
    m_serverTab = new wxButton(this, kNoteBookServerTabId, utf8("服务器"), wxDefaultPosition, wxDefaultSize,
                               wxBORDER_SIMPLE);
    colourTabs(true);
    // Equal stretch spacers on both sides keep the two tabs centred at any width, with a gap of
    // one pixel between them.
    m_tabRow->AddStretchSpacer(1);
    m_tabRow->Add(m_setTab);
    m_tabRow->AddSpacer(1);
    m_tabRow->Add(m_serverTab);
    m_tabRow->AddStretchSpacer(1);

    // Settings page.
    m_alias = new wxTextCtrl(box, kNoteBookAliasId, wxEmptyString, wxDefaultPosition, m_textSize);
    m_sender = new wxTextCtrl(box, kNoteBookSenderId, wxEmptyString, wxDefaultPosition, m_textSize);
    wxArrayString states;
    states.Add(utf8("账号活动"));
    // The order counts: index 0 is the active state for both SetAccountStat and GetAccountStat.
    states.Add(utf8("账号不活动"));
    m_state = new wxChoice(box, kNoteBookStateId, wxDefaultPosition, wxDefaultSize, states);
    m_state->SetSelection(0);
    m_timedRecv = new wxCheckBox(box, kNoteBookTimedRecvId, utf8("定时收取邮件，每隔"));
    m_timedRecv->SetValue(true);
    m_recvMinutes = new wxTextCtrl(box, kNoteBookRecvMinutesId, wxEmptyString, wxDefaultPosition, m_portSize);

    auto* aliasRow = new wxBoxSizer(wxHORIZONTAL);
    aliasRow->AddSpacer(20);
    aliasRow->Add(new wxStaticText(box, wxID_ANY, utf8("显示名称:")), 0, wxALL, 5);
    aliasRow->Add(m_alias, 1, wxALL, 5);
    aliasRow->AddSpacer(10);
    auto* senderRow = new wxBoxSizer(wxHORIZONTAL);
    senderRow->AddSpacer(20);
    senderRow->Add(new wxStaticText(box, wxID_ANY, utf8("发信名称:")), 0, wxALL, 5);
    senderRow->Add(m_sender, 1, wxALL, 5);
    senderRow->AddSpacer(10);
    auto* stateRow = new wxBoxSizer(wxHORIZONTAL);
    stateRow->AddSpacer(85);
    stateRow->Add(m_state, 1);
    stateRow->AddStretchSpacer(1);
    auto* recvRow = new wxBoxSizer(wxHORIZONTAL);
    recvRow->AddSpacer(85);
    recvRow->Add(m_timedRecv, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    recvRow->Add(m_recvMinutes, 0, wxALL, 5);
    recvRow->Add(new wxStaticText(box, wxID_ANY, utf8("分钟")), 0, wxALL, 5);
    recvRow->AddStretchSpacer(1);
    // The order here is the order on screen, and the loop that fills m_boxSizer counts on the
    // state row being at index 2.
    m_setRows = {aliasRow, senderRow, stateRow, recvRow};

    // Server page.
    auto fixedLabel = [&](const char* text) {
        // A fixed width with right-aligned text and no automatic resizing keeps the labels equally
        // wide whatever they say, so the fields after them start in one column.
        return new wxStaticText(box, wxID_ANY, utf8(text), wxDefaultPosition, m_labelSize,
                                wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    };
    m_protocol = new wxStaticText(box, wxID_ANY, "POP3");
    m_account = new wxTextCtrl(box, kNoteBookAccountId, wxEmptyString, wxDefaultPosition, m_textSize);
    m_recvServer = new wxTextCtrl(box, kNoteBookRecvServerId, wxEmptyString, wxDefaultPosition, m_textSize);
    m_recvSsl = new wxCheckBox(box, kNoteBookRecvSslId, utf8("SSL 端口:"));
    m_recvPort = new wxTextCtrl(box, kNoteBookRecvPortId, wxEmptyString, wxDefaultPosition, m_portSize);
    m_sendServer = new wxTextCtrl(box, kNoteBookSendServerId, wxEmptyString, wxDefaultPosition, m_textSize);
    m_sendSsl = new wxCheckBox(box, kNoteBookSendSslId, utf8("SSL 端口:"));
    m_sendPort = new wxTextCtrl(box, kNoteBookSendPortId, wxEmptyString, wxDefaultPosition, m_portSize);
    m_starttls = new wxCheckBox(box, kNoteBookStarttlsId, utf8("如果服务器支持，就使用STARTTLS加密传输"));
    wxArrayString retention;
    for (const char* item : {"永久保留", "保留1个月", "保留3个月"})
        retention.Add(utf8(item));
    m_retention = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, retention);
    m_retention->SetSelection(1);
    wxArrayString verify;
    for (const char* item : {"和收件服务器相同", "自定义", "不需要验证"})
        verify.Add(utf8(item));
    // SetAccountVerify selects by the index that verifyChoiceIndex returns, so these items must
    // keep the order that function assumes.
    m_verify = new wxChoice(box, kNoteBookVerifyId, wxDefaultPosition, wxDefaultSize, verify);
    m_verify->SetSelection(0);

    const int b = m_rowBorder;
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    typeRow->Add(fixedLabel("邮箱类型:"), 0, wxALL, 5);
    typeRow->Add(m_protocol, 1, wxALL, 5);
    auto* accountRow = new wxBoxSizer(wxHORIZONTAL);
    accountRow->Add(fixedLabel("账号:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, b);
    accountRow->Add(m_account, 0, wxALL, b);
    accountRow->AddStretchSpacer(1);
    // The receiving and sending rows share this layout, so a change here moves both. Nothing in
    // the row stretches: the fields keep their own widths.
    auto serverRow = [&](const char* label, wxTextCtrl* server, wxCheckBox* ssl, wxTextCtrl* port) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(fixedLabel(label), 0, wxALIGN_CENTER_VERTICAL | wxALL, b);
        row->Add(server, 0, wxALL, b);
        row->Add(ssl, 0, wxALIGN_CENTER_VERTICAL | wxALL, b);
        row->Add(port, 0, wxALIGN_CENTER_VERTICAL | wxALL, b);
        row->AddSpacer(25);
        return row;
    };
    auto* recvServerRow = serverRow("收件服务器:", m_recvServer, m_recvSsl, m_recvPort);
    auto* sendServerRow = serverRow("发件服务器:", m_sendServer, m_sendSsl, m_sendPort);
    auto* tlsRow = new wxBoxSizer(wxHORIZONTAL);
    tlsRow->AddStretchSpacer(1);
    tlsRow->Add(m_starttls, 0, wxALL, b);
    tlsRow->AddStretchSpacer(1);
    auto* retentionRow = new wxBoxSizer(wxHORIZONTAL);
    retentionRow->AddSpacer(60);
    // This label and the one for verification are kept as members because fitChoiceRows narrows
    // them when their choices run short of room.
    m_retentionLabel = new wxStaticText(box, wxID_ANY, utf8("服务器备份:邮件收取后,在服务器上"));
    retentionRow->Add(m_retentionLabel, 0, wxALL, b);
    // With proportion 1 the choice gets whatever width the label, the borders and the two spacers
    // leave, which can be less than its text needs; fitChoiceRows deals with that case.
    retentionRow->Add(m_retention, 1, wxALL, b);
    retentionRow->AddSpacer(80);
    auto* verifyRow = new wxBoxSizer(wxHORIZONTAL);
    verifyRow->AddSpacer(60);
    m_verifyLabel = new wxStaticText(box, wxID_ANY, utf8("发送服务器身份验证:"));
    verifyRow->Add(m_verifyLabel, 0, wxALL, b);
    verifyRow->Add(m_verify, 1, wxALL, b);
    verifyRow->AddSpacer(80);
    m_serverRows = {typeRow, accountRow, recvServerRow, sendServerRow, tlsRow, retentionRow, verifyRow};

    for (size_t i = 0; i < m_setRows.size(); ++i) {
        m_boxSizer->Add(m_setRows[i], 0, wxEXPAND | wxALL, 1);
        // Sets the timed receiving row a little apart from the state row. The spacer is in neither
        // row list, so switching pages leaves it in place.
        if (i == 2)
            m_boxSizer->AddSpacer(5);
    }
    // These go into the same sizer as the settings rows. Hidden rows take up no space in a layout,
    // so whichever page is shown moves up to the top.
    for (wxSizer* row : m_serverRows)
        m_boxSizer->Add(row, 0, wxEXPAND | wxALL, 1);
}

void myNoteBook::buildAntiSpamPage()
{
    wxWindow* box = m_box;
    m_tabRow->AddStretchSpacer(1);
    for (const char* tab : {"邮件过滤", "黑名单", "白名单"})
        m_tabRow->Add(new wxButton(this, wxID_ANY, utf8(tab)));
    m_tabRow->AddStretchSpacer(1);

    auto* bayesRow = new wxBoxSizer(wxHORIZONTAL);
    bayesRow->AddSpacer(20);
    bayesRow->Add(new wxCheckBox(box, wxID_ANY, utf8("使用贝叶斯过滤垃圾邮件")));
    auto* strengthRow = new wxBoxSizer(wxHORIZONTAL);
    strengthRow->AddSpacer(80);
    strengthRow->Add(new wxStaticText(box, wxID_ANY, utf8("过滤强度:")));
    strengthRow->AddSpacer(10);
    // wxRB_GROUP starts a new group that the next two buttons join, so choosing one of the three
    // clears the others.
    strengthRow->Add(new wxRadioButton(box, wxID_ANY, utf8("高"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
    strengthRow->Add(new wxRadioButton(box, wxID_ANY, utf8("中")));
    strengthRow->Add(new wxRadioButton(box, wxID_ANY, utf8("低")));

    auto* learned = new wxStaticBox(box, wxID_ANY, utf8("已学习信息 "));
    auto* learnedSizer = new wxStaticBoxSizer(learned, wxVERTICAL);
    // Puts a label and its value into a row at fixed sizes, so that the columns line up from one
    // row to the next. The parent is the inner static box, whose sizer holds the rows.
    auto pair = [&](wxSizer* row, const char* label, const char* value) {
        row->Add(new wxStaticText(learned, wxID_ANY, utf8(label), wxDefaultPosition, m_spamLabelSize), 0, wxALL,
                 m_spamBorder);
        row->Add(new wxStaticText(learned, wxID_ANY, utf8(value), wxDefaultPosition, m_spamValueSize), 0, wxALL,
                 m_spamBorder);
    };
    // Each line holds up to two label and value pairs. A null third entry means that the row has
    // just one, and the loop tests it before using the second pair.
    const char* const rows[][4] = {{"非垃圾邮件:", "0", "垃圾邮件:", "0"},
                                   {"非垃圾词:", "0", "垃圾词:", "0"},
                                   {"更新时间:", "2017/6/14 11:24:00", nullptr, nullptr},
                                   {"学习状态:", "未学习", nullptr, nullptr}};
    for (const auto& r : rows) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddSpacer(10);
        pair(row, r[0], r[1]);
        if (r[2])
            pair(row, r[2], r[3]);
        learnedSizer->AddSpacer(8);
        learnedSizer->Add(row);
    }

    m_boxSizer->AddSpacer(10);
    m_boxSizer->Add(bayesRow);
    m_boxSizer->AddSpacer(10);
    m_boxSizer->Add(strengthRow);
    m_boxSizer->AddSpacer(10);
    m_boxSizer->Add(learnedSizer, 0, wxALIGN_CENTER_HORIZONTAL);
}

void myNoteBook::colourTabs(bool settingsPage)
{
    colourTab(m_setTab, settingsPage);
    colourTab(m_serverTab, !settingsPage);
}

// Shows one page and hides the other, so false brings up the server page. The tab colours stay as
// they are; the tab handlers set those themselves.
void myNoteBook::ShowSetCtrl(bool show)
{
    for (wxSizer* row : m_setRows)
        m_boxSizer->Show(row, show, true);
    ShowServerCtrl(!show);
    m_boxSizer->Layout();
    Layout();
}

// Changes visibility only. The caller has to lay the panel out afterwards, or the rows keep their
// old places.
void myNoteBook::ShowServerCtrl(bool show)
{
    for (wxSizer* row : m_serverRows)
        m_boxSizer->Show(row, show, true);
    for (wxWindow* box : {static_cast<wxWindow*>(m_account), static_cast<wxWindow*>(m_recvServer),
                          static_cast<wxWindow*>(m_sendServer), static_cast<wxWindow*>(m_recvPort),
                          static_cast<wxWindow*>(m_sendPort)})
        box->Show(show);
}

void myNoteBook::OnBtnSet(wxCommandEvent&)
{
    colourTabs(true);
    for (wxSizer* row : m_setRows)
        m_boxSizer->Show(row, true, true);
    ShowServerCtrl(false);
    m_boxSizer->Layout();
    Layout();
}

void myNoteBook::OnBtnServer(wxCommandEvent&)
{
    colourTabs(false);
    for (wxSizer* row : m_setRows)
        m_boxSizer->Show(row, false, true);
    ShowServerCtrl(true);
    // The box's rows are placed again first, then the whole panel, as changing visibility alone
    // moves nothing.
    m_boxSizer->Layout();
    Layout();
    // Must follow the layout, because it compares the widths the choices have just been given with
    // those they need.
    fitChoiceRows();
}

// The event is not skipped, so handlers further down the chain do not see it and the layout has to
// be done here.
void myNoteBook::OnSize(wxSizeEvent&)
{
    Layout();
    fitChoiceRows();
}

// Gives a choice that is too narrow the missing width by shrinking the label before it. If a
// choice needs 120 pixels and got 100, 20 are missing, so a label 150 wide is fitted into 130 and
// the next layout hands the freed space to the choice.
void myNoteBook::fitChoiceRows()
{
    // Only buildAccountPage creates the choices, but OnSize calls this for the spam filter page
    // too.
    if (!m_retention)
        return;
    bool fitted = false;
    for (const auto& [label, choice] : {std::make_pair(m_retentionLabel, m_retention),
                                        std::make_pair(m_verifyLabel, m_verify)}) {
        // A hidden choice is left out of the layout, so its current width says nothing about the
        // room it will get.
        if (!choice->IsShown())
            continue;
        const int missing = choice->GetBestSize().x - choice->GetSize().x;
        const wxSize room(label->GetSize().x - missing, label->GetSize().y);
        // Nothing is done when the choice already has its full width, or when the label is too
        // narrow to give up that much.
        if (missing <= 0 || room.x <= 0)
            continue;
        zemto::app::TextLook::fitText(label, label->GetLabel(), room);
        // The toolkit measures the label in its new font only once it has
        // restyled it: its room is the text's extent in that font.
        label->SetMinSize(label->GetTextExtent(label->GetLabel()));
        fitted = true;
    }
    // One more layout serves both rows, and it is needed only if a label's minimum size changed.
    if (fitted)
        Layout();
}

// Ticking and unticking both reset the minutes to 0, so a number typed earlier does not come back
// when the box is ticked again.
void myNoteBook::OnCheckRecvMail(wxCommandEvent&)
{
    m_recvMinutes->Enable(m_timedRecv->GetValue());
    m_recvMinutes->SetValue("0");
    m_modified = true;
}

void myNoteBook::OnCtrlValueChange(wxCommandEvent&)
{
    m_modified = true;
}

// Raises the event with this panel's id and object, so a handler can tell which panel sent it.
// ProcessEvent is synchronous: handlers have run by the time this returns.
void myNoteBook::ValueChangeEvent()
{
    MyNBValueChangeEvent event(wxEVT_COMMAND_MYNB_VALUE_CHANGE, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

// No flag is set here because SetValue sends a text event, and OnCtrlValueChange sets m_modified.
// Filling the form from code therefore counts as a change, just as typing does.
void myNoteBook::SetAccountAlias(const wxString& text) { m_alias->SetValue(text); }
wxString myNoteBook::GetAccountAlias() const { return m_alias->GetValue(); }
void myNoteBook::SetAccountSend(const wxString& text) { m_sender->SetValue(text); }
wxString myNoteBook::GetAccountSend() const { return m_sender->GetValue(); }

void myNoteBook::SetAccountStat(bool active)
{
    m_state->SetSelection(active ? 0 : 1);
    // Selecting an item from code sends no event, unlike setting a text box, so the flag is set by
    // hand. The same holds for the check boxes and the protocol label below.
    m_modified = true;
}

bool myNoteBook::GetAccountStat() const
{
    return m_state->GetSelection() == 0;
}

// Zero stands for no timed receiving: 15 ticks the box and shows an editable "15", while 0 unticks
// it and shows a disabled "0".
void myNoteBook::SetAccountRecvTime(int minutes)
{
    m_timedRecv->SetValue(minutes != 0);
    m_recvMinutes->Enable(minutes != 0);
    m_recvMinutes->SetValue(wxString::Format("%d", minutes));
}

int myNoteBook::GetAccountRecvTime() const
{
    // The check box decides first: while it is unticked the result is 0, whatever the minutes box
    // contains, which matches how SetAccountRecvTime treats 0.
    if (!m_timedRecv->GetValue())
        return 0;
    return zemto::mail::leadingMinutes(m_recvMinutes->GetValue().utf8_string());
}

void myNoteBook::SetAccountProtocol(const wxString& text)
{
    m_protocol->SetLabel(text);
    m_modified = true;
}

wxString myNoteBook::GetAccountProtocol() const { return m_protocol->GetLabel(); }
void myNoteBook::SetAccountText(const wxString& text) { m_account->SetValue(text); }
wxString myNoteBook::GetAccountText() const { return m_account->GetValue(); }
void myNoteBook::SetAccountRecvServer(const wxString& text) { m_recvServer->SetValue(text); }
wxString myNoteBook::GetAccountRecvServer() const { return m_recvServer->GetValue(); }

void myNoteBook::SetAccountRecvSSL(bool on)
{
    m_recvSsl->SetValue(on);
    m_modified = true;
}

bool myNoteBook::GetAccountRecvSSL() const { return m_recvSsl->GetValue(); }
// Ports pass through as text in both directions, so turning them into numbers is up to the caller.
void myNoteBook::SetAccountRecvPort(const wxString& text) { m_recvPort->SetValue(text); }
wxString myNoteBook::GetAccountRecvPort() const { return m_recvPort->GetValue(); }
void myNoteBook::SetAccountSendServer(const wxString& text) { m_sendServer->SetValue(text); }
wxString myNoteBook::GetAccountSendServer() const { return m_sendServer->GetValue(); }

void myNoteBook::SetAccountSendSSL(bool on)
{
    m_sendSsl->SetValue(on);
    m_modified = true;
}

bool myNoteBook::GetAccountSendSSL() const { return m_sendSsl->GetValue(); }
void myNoteBook::SetAccountSendPort(const wxString& text) { m_sendPort->SetValue(text); }
wxString myNoteBook::GetAccountSendPort() const { return m_sendPort->GetValue(); }

void myNoteBook::SetAccountStarttls(bool on)
{
    m_starttls->SetValue(on);
    m_modified = true;
}

bool myNoteBook::GetAccountStarttls() const { return m_starttls->GetValue(); }

void myNoteBook::SetAccountVerify(const wxString& text)
{
    m_verify->SetSelection(zemto::mail::verifyChoiceIndex(text.utf8_string()));
    m_modified = true;
}

// Returns the label of the selected item as shown, not its index, and an empty string if nothing
// is selected.
wxString myNoteBook::GetAccountVerify() const
{
    return m_verify->GetStringSelection();
}
