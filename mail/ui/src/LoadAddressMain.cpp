/*
 * Runs a two-page import wizard: the first page takes a file path, the second maps the file's
 * fields onto address-book fields. The controls of both pages are built once in a single column,
 * and showPage decides which half is visible. Selecting a row stores it and its prompt,
 * changeMapping writes the answer into the list, and mapping() reads the list back, so the list
 * itself holds the mapping. Finishing stores the path and sends the parent a MyLoadAddressEvent;
 * the import runs when ParseCSV is called.
 */
#include "LoadAddressMain.h"

#include "ChangeMapMain.h"
#include "FileChooser.h"
#include "LoadAddressMap.h"
#include "MyNewListModel.h"
#include "MailDialogLook.h"
#include "WarningMain.h"
#include "myButton.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

using zemto::mail::utf8;

wxDEFINE_EVENT(wxEVT_COMMAND_LOADADDRESS, MyLoadAddressEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyLoadAddressEvent, wxCommandEvent);

wxBEGIN_EVENT_TABLE(LoadAddressDialog, wxDialog)
    EVT_BUTTON(kLoadAddressCloseId, LoadAddressDialog::OnQuit)
    EVT_BUTTON(kLoadAddressQuitId, LoadAddressDialog::OnQuit)
    EVT_BUTTON(kLoadAddressBrowseId, LoadAddressDialog::OnSelectfile)
    EVT_BUTTON(kLoadAddressDoneId, LoadAddressDialog::OnOK)
    EVT_BUTTON(kLoadAddressNextId, LoadAddressDialog::OnNext)
    EVT_BUTTON(kLoadAddressBackId, LoadAddressDialog::OnLast)
    EVT_BUTTON(kLoadAddressMapId, LoadAddressDialog::OnMap)
    EVT_DATAVIEW_ITEM_ACTIVATED(kLoadAddressListId, LoadAddressDialog::OnActivate)
    EVT_DATAVIEW_SELECTION_CHANGED(kLoadAddressListId, LoadAddressDialog::OnSelect)
wxEND_EVENT_TABLE()

namespace {

// The wizard may be dragged this far around the place it was created at.
constexpr zemto::app::DragLimits kWizardLimits{{-73, 538, -50, 350}, {-73, 538, -50, 350}};
const bool kNoWideArea = false;

BorderlessFrame::Options wizardFrame()
{
    BorderlessFrame::Options options;
    options.dialogSize = wxSize(400, 313);
    options.windowSize = wxSize(400, 313);
    options.closeId = kLoadAddressCloseId;
    // Passed as a pointer, so the limits must outlive the dialog; at namespace scope they do.
    options.limits = &kWizardLimits;
    options.firstMove = wxPoint(250, 200);
    options.anchorShift = options.firstMove;
    return options;
}

// A blank label instead of a sizer spacer: being a window, it can be shown and hidden by showPage
// like the other controls.
wxStaticText* spacing(wxWindow* parent)
{
    return new wxStaticText(parent, wxID_ANY, "        ");
}

// A mapping as the wizard writes it into the address-book side of a row.
wxArrayString mappedTexts(const wxString& field)
{
    wxArrayString texts;
    // Six texts and the two below make the eight entries MyCustomListRenderer::SetValue asks for;
    // with fewer it blanks the cell. mapping() reads back entry 0.
    for (int i = 0; i < 6; ++i)
        texts.Add(field);
    texts.Add("false");
    texts.Add("0");
    return texts;
}

} // namespace

LoadAddressDialog::LoadAddressDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long, const wxString& name)
    : wxDialog(parent, id, title, pos, size, wxBORDER_NONE, name)
{
    SetBackgroundColour(wxColour(225, 225, 225));
    // The frame comes first because its content window is the parent of the controls created
    // below.
    m_frame = std::make_unique<BorderlessFrame>(this, wizardFrame(), kNoWideArea);
    wxWindow* content = m_frame->content();

    m_title = new wxStaticText(content, wxID_ANY, utf8("   导入向导 "));
    m_title->SetFont(zemto::mail::titleFont());
    m_filePrompt = new wxStaticText(content, wxID_ANY, utf8("              请选择导入的文件:"));
    m_spaceTop = spacing(content);
    m_spaceMap = spacing(content);
    m_spaceBottom = spacing(content);
    m_mapHeading = new wxStaticText(content, wxID_ANY, utf8("   映射输入字段："));
    m_pathBox = new wxTextCtrl(content, kLoadAddressPathId, wxEmptyString, wxDefaultPosition, wxSize(200, 25));
    m_browse = zemto::mail::lookButton(content, kLoadAddressBrowseId, "浏览", 0, wxSize(70, 26));
    m_done = zemto::mail::lookButton(content, kLoadAddressDoneId, "完成", 1, wxSize(70, 26));
    m_next = zemto::mail::lookButton(content, kLoadAddressNextId, "下一步", 0, wxSize(70, 25));
    m_back = zemto::mail::lookButton(content, kLoadAddressBackId, "上一步", 0, wxSize(70, 26));
    m_map = zemto::mail::lookButton(content, kLoadAddressMapId, "映射", 0, wxSize(70, 25));
    // The event table has no entry for wxID_CANCEL; wxDialog gives that id its standard cancel
    // handling.
    m_cancel = zemto::mail::lookButton(content, wxID_CANCEL, "取消", 0, wxSize(70, 25));
    m_list = new LoadAddressMap(content, kLoadAddressListId);
    // Mapping needs a row, so the button stays off until OnSelect enables it.
    m_map->Disable();

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 2, m_frame->closeButton(), 5);

    m_pathRow = new wxBoxSizer(wxHORIZONTAL);
    m_pathRow->Add(m_pathBox, 0, wxALL, 2);
    m_pathRow->Add(m_browse, 0, wxALL, 2);

    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_buttonRow->Add(m_back, 0, wxALL, 5);
    m_buttonRow->AddSpacer(8);
    // Done and Next are never visible together, so they take turns in the same place of the row.
    m_buttonRow->Add(m_done, 0, wxALL, 5);
    m_buttonRow->Add(m_next, 0, wxALL, 5);
    m_buttonRow->AddSpacer(8);
    m_buttonRow->Add(m_cancel, 0, wxALL, 5);
    m_buttonRow->AddSpacer(3);

    m_column = new wxBoxSizer(wxVERTICAL);
    m_column->Add(titleRow, 0, wxEXPAND | wxALL, 1);
    m_column->Add(m_spaceTop, 1, wxEXPAND | wxALL, 10);
    m_column->Add(m_spaceMap, 0, wxEXPAND | wxALL, 3);
    m_column->Add(m_mapHeading, 0, wxEXPAND | wxALL, 0);
    m_column->Add(m_list, 1, wxEXPAND | wxALL, 12);
    m_column->Add(m_map, 0, wxALIGN_RIGHT | wxALL, 12);
    m_column->Add(m_filePrompt, 0, wxALL, 5);
    m_column->Add(m_pathRow, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_column->Add(m_spaceBottom, 0, wxEXPAND | wxALL, 10);
    m_column->Add(m_buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    m_column->AddSpacer(3);
    m_frame->nest(m_column);

    // Needs the finished column, since it ends by laying it out.
    showPage(false);
    m_pathBox->SetFocus();
    // Comes last because it measures the texts against the boxes the controls have by now. The
    // walk through the children does not skip hidden ones, so the mapping page is settled here as
    // well.
    zemto::mail::settleTexts(this);
}

LoadAddressDialog::~LoadAddressDialog() = default;

// The list's own shown flag tells the page, so no separate state has to be kept in step with
// showPage.
bool LoadAddressDialog::onMappingPage() const
{
    return m_list->IsShown();
}

void LoadAddressDialog::showPage(bool mapping)
{
    // The casts give the braced list one element type, without which the loop would not compile.
    for (wxWindow* window : {static_cast<wxWindow*>(m_spaceTop), static_cast<wxWindow*>(m_spaceBottom),
                             static_cast<wxWindow*>(m_filePrompt), static_cast<wxWindow*>(m_pathBox),
                             static_cast<wxWindow*>(m_browse), static_cast<wxWindow*>(m_next)})
        window->Show(!mapping);
    for (wxWindow* window : {static_cast<wxWindow*>(m_spaceMap), static_cast<wxWindow*>(m_mapHeading),
                             static_cast<wxWindow*>(m_list), static_cast<wxWindow*>(m_map),
                             static_cast<wxWindow*>(m_back), static_cast<wxWindow*>(m_done)})
        window->Show(mapping);
    // Enter goes on to the next page, and on the last one finishes.
    m_frame->setDefaultButton(mapping ? m_done : m_next);
    // Showing or hiding a window does not move its neighbours. The sizer skips hidden items, and
    // the path row collapses too once both of its controls are hidden.
    m_column->Layout();
}

contactimport::Mapping LoadAddressDialog::mapping() const
{
    contactimport::Mapping mapping;
    // The list row is the mapping index: row 0 fills entry 0, and so on in the order ininItem
    // appended them. A row without texts gives an empty string.
    for (unsigned int row = 0; row < mapping.size(); ++row) {
        const wxArrayString texts = m_list->getcol2value(row);
        mapping[row] = texts.empty() ? std::string() : texts[0].utf8_string();
    }
    return mapping;
}

void LoadAddressDialog::SelectItem(const wxDataViewItem& item, const wxString& mark)
{
    m_list->SelectItem(item, mark);
}

void LoadAddressDialog::OnQuit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void LoadAddressDialog::OnSelectfile(wxCommandEvent&)
{
    const wxString chosen =
        zemto::mail::chooseFile(this, utf8("打开"), wxASCII_STR(wxFileSelectorDefaultWildcardStr), wxFD_OPEN);
    // An empty result means nothing was chosen, and the path already in the box is kept.
    if (!chosen.empty())
        m_pathBox->SetValue(chosen);
    m_pathBox->SetFocus();
}

void LoadAddressDialog::OnNext(wxCommandEvent&)
{
    // The mapping page is reached only with some path in the box, whether typed or browsed for.
    if (m_pathBox->GetValue().empty()) {
        // Owned here and deleted when its modal run returns.
        WarningDialog warning(this, wxID_ANY, utf8("警告"), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
        warning.SetMessage(utf8("请选择要导入的文件"));
        warning.ShowModal();
        m_pathBox->SetFocus();
        return;
    }
    showPage(true);
}

void LoadAddressDialog::OnLast(wxCommandEvent&)
{
    showPage(false);
    m_list->UnselectAll();
    m_map->Disable();
    const char* fields[] = {"姓名", "电子邮件地址", "手机"};
    // Going back drops the chosen mappings: the address-book side gets the same three names, in
    // the same order, that ininItem started with.
    for (unsigned int row = 0; row < 3; ++row) {
        wxArrayString texts;
        texts.Add(utf8(fields[row]));
        // The name, five blanks and the two entries below again add up to the eight the renderer
        // needs.
        for (int i = 0; i < 5; ++i)
            texts.Add(wxEmptyString);
        texts.Add("false");
        texts.Add("0");
        m_list->SetItemValue(row, 1, texts);
    }
    m_list->Refresh();
}

// Must run before changeMapping, which shows m_prompt in its dialog. The prompt quotes the row's
// first text; for row 0 that is 姓名.
void LoadAddressDialog::setPrompt(unsigned int row)
{
    m_selectCol1 = m_list->getcolvalue(row);
    m_selectCol2 = m_list->getcol2value(row);
    const wxString field = m_selectCol1.empty() ? wxString() : m_selectCol1[0];
    m_prompt = utf8("将字段") + "\"" + field + "\"" + utf8("导入到地址簿的：");
}

void LoadAddressDialog::OnSelect(wxDataViewEvent& event)
{
    m_map->Enable();
    m_current = event.GetItem();
    if (!m_current.IsOk())
        return;
    // Kept for OnMap, whose button event names no row.
    m_selectRow = static_cast<int>(m_list->model()->GetRow(m_current));
    setPrompt(static_cast<unsigned int>(m_selectRow));
    // The old mark is cleared before the new one is set. If the same row is selected twice, the
    // opposite order would leave it unmarked.
    if (m_previous.IsOk())
        SelectItem(m_previous, "false");
    SelectItem(m_current, "true");
    m_previous = m_current;
}

void LoadAddressDialog::OnActivate(wxDataViewEvent& event)
{
    const wxDataViewItem item = event.GetItem();
    if (!item.IsOk())
        return;
    const unsigned int row = m_list->model()->GetRow(item);
    setPrompt(row);
    // The row is selected only if its mapping changed; a dismissed choice leaves the selection
    // alone.
    if (changeMapping(row))
        m_list->Select(item);
}

void LoadAddressDialog::OnMap(wxCommandEvent&)
{
    if (changeMapping(static_cast<unsigned int>(m_selectRow)) && m_current.IsOk())
        m_list->Select(m_current);
}

// Returns whether a value was chosen. ShowModal's result is not consulted: an empty choice alone
// means no change, and the row then keeps its mapping.
bool LoadAddressDialog::changeMapping(unsigned int row)
{
    wxString value;
    {
        // The inner scope destroys the dialog before the list is touched, so the choice is copied
        // out while the dialog still exists.
        ChangeMapDialog dialog(this, wxID_ANY, utf8("更改映射"), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
        dialog.m_label->SetLabel(m_prompt);
        dialog.ShowModal();
        value = dialog.GetChoiceValue();
    }
    if (value.empty())
        return false;
    // SetItemValue ignores its column argument and writes the address-book column; a row past the
    // end is ignored.
    m_list->SetItemValue(row, 1, mappedTexts(value));
    m_list->Refresh();
    return true;
}

void LoadAddressDialog::OnOK(wxCommandEvent& event)
{
    // Stored before the event goes out, as the event is given no path of its own, only this dialog
    // as its object.
    m_path = m_pathBox->GetValue();
    // The opener owns the wizard: it ends here and the parent, told below,
    // may still read it; deleting it is left to whoever created it.
    if (IsModal())
        EndModal(event.GetId());
    else
        Hide();
    MyLoadAddressEvent done(wxEVT_COMMAND_LOADADDRESS, GetId());
    done.SetEventObject(this);
    // ProcessEvent runs the parent's handler at once, so it has finished before OnOK returns.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(done);
}

// Uses the mapping the list holds at the moment of the call, so the dialog must still exist,
// though it may be hidden. The result is shown to the user and returned as well.
contactimport::Result LoadAddressDialog::ParseCSV(const std::string& path)
{
    contactimport::Result result;
    {
        // The scope restores the normal cursor before the message box opens.
        wxBusyCursor busy;
        result = contactimport::importFile(path, mapping());
    }
    wxMessageBox(wxString::FromUTF8(contactimport::resultText(result)), "info", wxCANCEL, this);
    return result;
}
