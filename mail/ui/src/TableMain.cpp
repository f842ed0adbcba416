/*
 * Asks for the measures of a table and puts that table into the mail being written. The
 * constructor builds the controls with their starting values, and setWebView names the page that
 * is to receive the table. On OK the texts go unchecked into a TableInput; buildTableScript checks
 * them and answers with either a script or a problem. A problem is shown and leaves the dialog
 * open for correction, while a script is run in the page and the dialog then ends.
 */
#include "TableMain.h"

#include "BorderlessFrame.h"
#include "MailDialogLook.h"
#include "TableScript.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

using zemto::mail::utf8;

// The cancel button has no entry here: wxDialog's own handling of wxID_CANCEL ends the dialog.
wxBEGIN_EVENT_TABLE(TableDialog, wxDialog)
    EVT_CLOSE(TableDialog::OnClose)
    EVT_BUTTON(kTableQuitId, TableDialog::OnQuit)
    EVT_BUTTON(kTableAboutId, TableDialog::OnAbout)
    EVT_BUTTON(wxID_OK, TableDialog::OnOk)
    EVT_BUTTON(kTableBorderColourId, TableDialog::OnBtnColour)
    EVT_BUTTON(kTableBackColourId, TableDialog::OnBtnBackColour)
wxEND_EVENT_TABLE()

namespace {

// The caption is created here as a child of `parent`, while `control` must already be one, so that
// both lie in the same static box. The row belongs to whichever sizer the caller adds it to.
wxSizer* labelled(wxWindow* parent, const char* label, wxWindow* control, int border, int flags = 0)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, utf8(label)), 0, wxALL | flags, border);
    row->Add(control, 0, wxALL | flags, border);
    return row;
}

// The background is more than decoration: pickColour reads it back as the colour the picker starts
// with.
wxButton* colourButton(wxWindow* parent, int id, const wxColour& colour)
{
    auto* button = new wxButton(parent, id, wxEmptyString, wxDefaultPosition, wxSize(60, 20));
    button->SetBackgroundColour(colour);
    return button;
}

} // namespace

TableDialog::TableDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    SetSize(400, 345);

    // The controls below are made as children of their static box, not of the dialog, and each box
    // sizer further down takes the matching box.
    auto* tableBox = new wxStaticBox(this, kTableBoxId, utf8("表格"));
    auto* cellBox = new wxStaticBox(this, kTableCellBoxId, utf8("单元格"));
    m_title = new wxTextCtrl(tableBox, kTableTitleId, wxEmptyString);
    m_rows = new wxTextCtrl(tableBox, kTableRowsId, "2");
    m_columns = new wxTextCtrl(tableBox, kTableColumnsId, "5");
    m_width = new wxTextCtrl(tableBox, kTableWidthId, "50%", wxDefaultPosition, wxSize(85, 25));
    m_borderWidth = new wxTextCtrl(tableBox, kTableBorderWidthId, "1", wxDefaultPosition, wxSize(85, 25));
    m_borderColourButton = colourButton(tableBox, kTableBorderColourId, *wxBLACK);
    m_transparent = new wxCheckBox(cellBox, kTableTransparentId, utf8("背景透明:"));
    m_transparent->SetValue(true);
    m_noWrap = new wxCheckBox(cellBox, kTableNoWrapId, utf8("不自动换行"));
    m_noWrap->SetValue(true);
    m_backColourButton = colourButton(cellBox, kTableBackColourId, *wxWHITE);
    m_cellMargin = new wxTextCtrl(cellBox, kTableCellMarginId, "2");
    m_cellSpacing = new wxTextCtrl(cellBox, kTableCellSpacingId, "0");

    auto* tableSizer = new wxStaticBoxSizer(tableBox, wxVERTICAL);
    tableSizer->Add(labelled(tableBox, "标题：", m_title, 5));
    tableSizer->Add(labelled(tableBox, "行数：", m_rows, 5));
    tableSizer->Add(labelled(tableBox, "列数：", m_columns, 5));
    tableSizer->Add(labelled(tableBox, "表格宽度：", m_width, 5));
    tableSizer->Add(labelled(tableBox, "边框宽度：", m_borderWidth, 5));
    tableSizer->Add(labelled(tableBox, "边框颜色：", m_borderColourButton, 5, wxALIGN_CENTER_VERTICAL));

    auto* cellSizer = new wxStaticBoxSizer(cellBox, wxVERTICAL);
    cellSizer->Add(m_transparent, 0, wxALL, 8);
    cellSizer->Add(labelled(cellBox, "背景颜色", m_backColourButton, 7));
    cellSizer->Add(m_noWrap, 0, wxALL, 7);
    cellSizer->Add(labelled(cellBox, "单元格边距:", m_cellMargin, 7));
    cellSizer->Add(labelled(cellBox, "单元格间距:", m_cellSpacing, 7));

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(tableSizer, 0, wxALL, 5);
    boxes->Add(cellSizer, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, utf8("确定")), 0, wxALL, 1);
    buttons->Add(new wxButton(this, wxID_CANCEL, utf8("取消")), 0, wxALL, 1);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(boxes, 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(column);
    Layout();
    zemto::mail::settleTexts(this);
    // Under a larger desktop font the boxes need more room than the usual
    // size gives: the dialog's inside grows to hold them (its frame, which
    // a window manager adds, aside), never shrinks.
    wxSize client = GetClientSize();
    // IncTo raises width and height separately, each only where it is too small: an inside of 400
    // by 310 with a minimum of 430 by 300 becomes 430 by 310.
    client.IncTo(GetSizer()->CalcMin());
    if (client != GetClientSize())
        SetClientSize(client);
    // Places the controls for the final size before the dialog is first shown.
    Layout();
}

TableDialog::~TableDialog() = default;

// OnOk needs this page for its script; while it is null, OK is refused with a message.
void TableDialog::setWebView(wxWebView* webView)
{
    m_webView = webView;
}

// The answer to the message does not matter: either button leads back to the dialog, whose fields
// keep what was typed.
void TableDialog::refuse(const wxString& problem)
{
    wxMessageBox(problem, utf8("插入表格"), wxOK | wxCANCEL | wxICON_WARNING, this);
}

void TableDialog::OnOk(wxCommandEvent& event)
{
    if (!m_webView) {
        refuse(utf8("没有可插入表格的邮件编辑器"));
        return;
    }
    // The texts are passed as typed, with no trimming: a row count of " 2" with its leading space
    // is refused by the digit check in buildTableScript.
    zemto::mail::TableInput input;
    input.rows = m_rows->GetValue().utf8_string();
    input.columns = m_columns->GetValue().utf8_string();
    input.width = m_width->GetValue().utf8_string();
    input.borderWidth = m_borderWidth->GetValue().utf8_string();
    input.borderColour = m_borderColour.utf8_string();
    std::string problem;
    const std::string script = zemto::mail::buildTableScript(input, problem);
    // An empty script is the sign of failure, and `problem` then holds the message as UTF-8.
    // Returning here keeps the dialog open.
    if (script.empty()) {
        refuse(wxString::FromUTF8(problem));
        return;
    }
    m_webView->RunScript(wxString::FromUTF8(script));
    BorderlessFrame::endDialog(this, event.GetId());
}

// Returns an invalid colour when the picker is cancelled, and the button then keeps its old one. A
// picked colour is stored as the button's background, so the next call starts from it.
wxColour TableDialog::pickColour(wxButton* button)
{
    wxColourData data;
    data.SetColour(button->GetBackgroundColour());
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK)
        return wxColour();
    const wxColour picked = dialog.GetColourData().GetColour();
    button->SetBackgroundColour(picked);
    button->Refresh();
    return picked;
}

void TableDialog::OnBtnColour(wxCommandEvent&)
{
    const wxColour picked = pickColour(m_borderColourButton);
    // An invalid colour means the picker was cancelled, so the earlier choice stands. The HTML
    // syntax gives forms such as #FF0000 for pure red, the seven characters that hexColour in
    // TableScript.cpp accepts.
    if (picked.IsOk())
        m_borderColour = picked.GetAsString(wxC2S_HTML_SYNTAX);
}

void TableDialog::OnBtnBackColour(wxCommandEvent&)
{
    pickColour(m_backColourButton);
}

// There is no clicked button here whose id could be the result, so the dialog's own id is passed.
void TableDialog::OnClose(wxCloseEvent&)
{
    BorderlessFrame::endDialog(this, GetId());
}

void TableDialog::OnQuit(wxCommandEvent& event)
{
    BorderlessFrame::endDialog(this, event.GetId());
}

void TableDialog::OnAbout(wxCommandEvent&)
{
}
