#pragma once

#include <wx/window.h>

#include <vector>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSizer;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

enum myNoteBookId : int {
    kNoteBookSetTabId = 3600,
    kNoteBookServerTabId = 3601,
    kNoteBookAliasId = 3602,
    kNoteBookSenderId = 3603,
    kNoteBookRecvMinutesId = 3604,
    kNoteBookAccountId = 3605,
    kNoteBookRecvServerId = 3606,
    kNoteBookSendServerId = 3607,
    kNoteBookRecvPortId = 3608,
    kNoteBookSendPortId = 3609,
    kNoteBookRecvSslId = 3610,
    kNoteBookSendSslId = 3611,
    kNoteBookStarttlsId = 3612,
    kNoteBookVerifyId = 3613,
    kNoteBookStateId = 3614,
    kNoteBookTimedRecvId = 3615,
};

// The mail client's settings panel, a child window in one of two modes. Mode
// 0 shows a mail account on two pages switched by tab buttons: "设置" (names,
// state, receive interval) and "服务器" (mailbox type, account, servers and
// ports, STARTTLS, retention, authentication). Any other mode shows the
// anti-spam options with fixed example figures. The panel reads and writes
// nothing itself: its opener moves values through the accessors, and
// m_modified tells whether the user (or a setter) changed a field.
class myNoteBook : public wxWindow {
public:
    myNoteBook(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxASCII_STR(wxPanelNameStr),
               int mode = 0);
    ~myNoteBook() override;

    void SetAccountAlias(const wxString& text);
    wxString GetAccountAlias() const;
    void SetAccountSend(const wxString& text);
    wxString GetAccountSend() const;
    void SetAccountStat(bool active);
    bool GetAccountStat() const;
    // Minutes between receives; 0 turns timed receiving off.
    void SetAccountRecvTime(int minutes);
    // 0 when timed receiving is off or the box holds no usable number.
    int GetAccountRecvTime() const;
    void SetAccountProtocol(const wxString& text);
    wxString GetAccountProtocol() const;
    void SetAccountText(const wxString& text);
    wxString GetAccountText() const;
    void SetAccountRecvServer(const wxString& text);
    wxString GetAccountRecvServer() const;
    void SetAccountRecvSSL(bool on);
    bool GetAccountRecvSSL() const;
    void SetAccountRecvPort(const wxString& text);
    wxString GetAccountRecvPort() const;
    void SetAccountSendServer(const wxString& text);
    wxString GetAccountSendServer() const;
    void SetAccountSendSSL(bool on);
    bool GetAccountSendSSL() const;
    void SetAccountSendPort(const wxString& text);
    wxString GetAccountSendPort() const;
    void SetAccountStarttls(bool on);
    bool GetAccountStarttls() const;
    void SetAccountVerify(const wxString& text);
    wxString GetAccountVerify() const;

    void ShowSetCtrl(bool show);
    void ShowServerCtrl(bool show);

    // Tells the parent windows that a value changed (MyNBValueChangeEvent
    // with this window's id).
    void ValueChangeEvent();

    // Set by every handled edit and by the setters; never cleared.
    bool m_modified = false;

private:
    void buildAccountPage();
    void buildAntiSpamPage();
    void colourTabs(bool settingsPage);
    void OnBtnSet(wxCommandEvent& event);
    void OnBtnServer(wxCommandEvent& event);
    void OnCheckRecvMail(wxCommandEvent& event);
    void OnCtrlValueChange(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    // The server page's rows of a label and a choice share a fixed width:
    // where a larger desktop font leaves the choice narrower than its text
    // (only "…" shows), the label's text is set smaller to give it room.
    void fitChoiceRows();

    wxSize m_labelSize{80, 20};
    wxSize m_textSize{200, 30};
    wxSize m_portSize{60, 20};
    int m_rowBorder = 2;
    wxSize m_spamLabelSize{80, 20};
    wxSize m_spamValueSize{150, 20};
    int m_spamBorder = 8;

    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_tabRow = nullptr;
    wxStaticBox* m_box = nullptr;
    wxBoxSizer* m_boxSizer = nullptr;
    std::vector<wxSizer*> m_setRows;
    std::vector<wxSizer*> m_serverRows;

    wxButton* m_setTab = nullptr;
    wxButton* m_serverTab = nullptr;
    wxTextCtrl* m_alias = nullptr;
    wxTextCtrl* m_sender = nullptr;
    wxChoice* m_state = nullptr;
    wxCheckBox* m_timedRecv = nullptr;
    wxTextCtrl* m_recvMinutes = nullptr;
    wxStaticText* m_protocol = nullptr;
    wxTextCtrl* m_account = nullptr;
    wxTextCtrl* m_recvServer = nullptr;
    wxCheckBox* m_recvSsl = nullptr;
    wxTextCtrl* m_recvPort = nullptr;
    wxTextCtrl* m_sendServer = nullptr;
    wxCheckBox* m_sendSsl = nullptr;
    wxTextCtrl* m_sendPort = nullptr;
    wxCheckBox* m_starttls = nullptr;
    wxChoice* m_retention = nullptr;
    wxStaticText* m_retentionLabel = nullptr;
    wxStaticText* m_verifyLabel = nullptr;
    wxChoice* m_verify = nullptr;

    wxDECLARE_EVENT_TABLE();
};
