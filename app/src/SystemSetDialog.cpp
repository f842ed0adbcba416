/*
 * Shows the settings dialog: three check boxes, each tied to one switch in the settings file. The
 * constructor builds the frame, creates the controls, loads the saved values and then lays
 * everything out within a fixed height. A click on a box is written to the file at once, and a
 * failed write puts the box back and tells the user. The buttons therefore only end the dialog;
 * they neither save nor undo anything.
 */
#include "SystemSetDialog.h"

#include "AppLog.h"
#include "DialogRules.h"
#include "SystemSettings.h"
#include "TextLook.h"
#include "myButton.h"

#include "database/CreateDB.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <limits>

// The check box ids are literals here but come from kSettingsSwitches when the boxes are created.
// The two must agree, or a click reaches no handler and is not stored.
wxBEGIN_EVENT_TABLE(SystemSetDialog, wxDialog)
    EVT_CLOSE(SystemSetDialog::OnClose)
    EVT_BUTTON(kSystemSetQuitId, SystemSetDialog::OnQuit)
    EVT_BUTTON(kSystemSetCloseId, SystemSetDialog::OnQuit)
    EVT_CHECKBOX(1005, SystemSetDialog::OnCheckbox1)
    EVT_CHECKBOX(1006, SystemSetDialog::OnCheckbox2)
    EVT_CHECKBOX(1007, SystemSetDialog::OnCheckbox3)
    EVT_BUTTON(kSystemSetOkId, SystemSetDialog::OnOK)
wxEND_EVENT_TABLE()

namespace {

wxString utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

} // namespace

// The path of the settings file is worked out from g_basePath once, at construction.
SystemSetDialog::SystemSetDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name),
      m_configPath(wxString::FromUTF8(zemto::app::settingsFilePath(g_basePath)))
{
    // The order matters: InitAll() takes its parent window and the close button from the frame,
    // and ReadConfig() needs the boxes that InitAll() creates.
    m_frame = std::make_unique<BorderlessFrame>(this, wxDefaultSize, zemto::app::kDialogDragLimits, m_wideBounds);
    InitAll();
    ReadConfig();

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(m_title, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    titleRow->AddSpacer(406);
    titleRow->Add(m_closeButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    for (wxCheckBox* box : m_boxes) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(box, 0, wxALL, 5);
        panelSizer->Add(row, 0, wxALL, 5);
    }
    m_panel->SetSizer(panelSizer);
    m_panel->Layout();

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(m_okButton, 0, wxALL, 1);
    buttonRow->AddSpacer(8);
    buttonRow->Add(m_cancelButton, 0, wxALL, 5);
    buttonRow->AddSpacer(5);

    auto* middleRow = new wxBoxSizer(wxHORIZONTAL);
    middleRow->AddSpacer(40);
    middleRow->Add(m_panel, 1, wxEXPAND | wxALL, 5);
    middleRow->AddSpacer(40);

    auto* contentSizer = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(titleRow, 0, wxALL, 5);
    // The three spacer items are kept because their heights may be cut below.
    wxSizerItem* aboveBoxes = contentSizer->AddSpacer(12);
    contentSizer->Add(middleRow, 0, wxEXPAND | wxALL, 5);
    wxSizerItem* belowBoxes = contentSizer->AddSpacer(13);
    contentSizer->Add(buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    wxSizerItem* bottom = contentSizer->AddSpacer(5);

    // Where the controls are taller than the layout was drawn for, the
    // buttons would fall below the fixed height: the spacers give way first.
    int overflow = contentSizer->CalcMin().y - (250 - 6);
    for (wxSizerItem* spacer : {belowBoxes, aboveBoxes, bottom}) {
        const int height = spacer->GetSpacer().y;
        // With a needed height of 260 against the 244 available, the overflow is 16: the spacer
        // below the boxes gives all 13, the one above gives 3 of its 12, and the bottom one keeps
        // its 5. A negative overflow cuts nothing.
        const int cut = std::min(std::max(overflow, 0), height);
        spacer->AssignSpacer(wxSize(0, height - cut));
        overflow -= cut;
    }
    if (overflow > 0) {
        // Still too tall (a large desktop font): the check boxes' labels get
        // a smaller font until the buttons stand inside the bottom edge.
        // Each of the three rows gives up its share of what is missing.
        const int lineHeight = m_boxes[0]->GetBestSize().y - (overflow + 2) / 3;
        // The share is rounded up, so an overflow of 7 takes 3 pixels from each row. The huge
        // width leaves the height as the limit that counts.
        for (wxCheckBox* box : m_boxes)
            zemto::app::TextLook::fitText(box, box->GetLabel(),
                                          wxSize(std::numeric_limits<int>::max() / 2, lineHeight));
    }
    // The layout is handed over last, once spacers and fonts have their final sizes.
    m_frame->nest(contentSizer);
}

SystemSetDialog::~SystemSetDialog() = default;

// Creates the controls without arranging them; the constructor's sizers do that. They are children
// of the frame's content window, not of the dialog itself.
void SystemSetDialog::InitAll()
{
    wxWindow* content = m_frame->content();
    m_title = new wxStaticText(content, kSystemSetTitleId, utf8("设置"));
    m_closeButton = m_frame->closeButton();
    // The position is only a starting value, since the button row's sizer places the button later.
    m_okButton = new myButton(content, kSystemSetOkId, wxEmptyString, wxPoint(210, 120), wxSize(70, 26),
                              wxBORDER_NONE, static_cast<int>(ButtonLook::Orange));
    // wxID_CANCEL is the id that wxDialog itself recognises, so Escape acts like a press of this
    // button.
    m_cancelButton = new myButton(content, wxID_CANCEL, wxEmptyString, wxPoint(289, 120), wxSize(70, 25), 0,
                                  static_cast<int>(ButtonLook::Grey));
    m_title->SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, utf8("微软雅黑")));
    m_okButton->m_label = utf8("确定");
    m_cancelButton->m_label = utf8("取消");
    m_okButton->SetForegroundColour(wxColour(255, 255, 255));
    m_okButton->SetBackgroundColour(wxColour(242, 242, 242));
    m_cancelButton->SetBackgroundColour(wxColour(242, 242, 242));
    m_cancelButton->SetForegroundColour(wxColour(82, 82, 82));

    m_panel = new wxPanel(content, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    // One index links a box, its switch and its handler: index 0 belongs to OnCheckbox1, index 1
    // to OnCheckbox2 and index 2 to OnCheckbox3.
    for (int i = 0; i < 3; ++i)
        m_boxes[i] = new wxCheckBox(m_panel, zemto::app::kSettingsSwitches[i].id,
                                    utf8(zemto::app::kSettingsSwitches[i].label));

    wxAcceleratorEntry entries[4];
    entries[0].Set(wxACCEL_CTRL, static_cast<int>('V'), 5033);
    entries[1].Set(wxACCEL_CTRL, static_cast<int>('X'), 5006);
    entries[2].Set(wxACCEL_SHIFT, static_cast<int>('A'), 5014);
    entries[3].Set(wxACCEL_NORMAL, WXK_DELETE, 5031);
    m_boxes[0]->SetAcceleratorTable(wxAcceleratorTable(4, entries));
    // The key filter is bound to the first box alone; the other two keep their usual keys.
    m_boxes[0]->Bind(wxEVT_CHAR_HOOK, &SystemSetDialog::OnDataViewChar, this);
}

void SystemSetDialog::ReadConfig()
{
    const std::string file = m_configPath.utf8_string();
    // SetValue() sends no check box event, so loading the values does not write them back to the
    // file.
    for (int index : {1, 2, 0})
        m_boxes[index]->SetValue(zemto::app::readSettingsSwitch(file, zemto::app::kSettingsSwitches[index]));
}

// Runs after the box has already changed, so GetValue() is the new state. The handler's name
// serves only the log message.
void SystemSetDialog::storeBox(int index, const char* handler)
{
    const bool on = m_boxes[index]->GetValue();
    const int code =
        zemto::app::storeSettingsSwitch(m_configPath.utf8_string(), zemto::app::kSettingsSwitches[index], on);
    if (code != 0) {
        zemto::app::logWarning(std::string(handler) + "() could not store the setting, code " +
                               std::to_string(code));
        // The box has two states, so the opposite of the new one is the state before the click.
        // This sends no event either, so a failed write is not tried again.
        m_boxes[index]->SetValue(!on);
        // The box going back alone is easy to miss: say why it did.
        wxMessageDialog box(this, utf8(zemto::app::kSettingNotSavedNotice), utf8(zemto::app::kClientCaption),
                            wxOK | wxICON_WARNING | wxCENTRE);
        box.SetOKLabel(utf8(zemto::app::kOkLabel));
        box.ShowModal();
    }
}

void SystemSetDialog::OnCheckbox1(wxCommandEvent&)
{
    storeBox(0, "OnCheckbox1");
}

void SystemSetDialog::OnCheckbox2(wxCommandEvent&)
{
    storeBox(1, "OnCheckbox2");
}

void SystemSetDialog::OnCheckbox3(wxCommandEvent&)
{
    storeBox(2, "OnCheckbox3");
}

void SystemSetDialog::OnOK(wxCommandEvent& event)
{
    // The button's id is passed on as the value the dialog ends with.
    BorderlessFrame::endDialog(this, event.GetId());
}

void SystemSetDialog::OnQuit(wxCommandEvent& event)
{
    BorderlessFrame::endDialog(this, event.GetId());
}

void SystemSetDialog::OnClose(wxCloseEvent& event)
{
    BorderlessFrame::endDialog(this, event.GetId());
}

void SystemSetDialog::OnDataViewChar(wxKeyEvent& event)
{
    // Every key stops here, the space bar included, except the keys that move
    // the focus or leave the dialog: the box must not trap the keyboard.
    const int key = event.GetKeyCode();
    // A char hook event that is not skipped goes no further, so the box gets no key event from it.
    // Skipping lets Tab move the focus and Escape close the dialog.
    if (key == WXK_TAB || key == WXK_ESCAPE)
        event.Skip();
}
