#include "ExportAddressMain.h"

#include "CsvWriter.h"
#include "FileChooser.h"
#include "MailDialogLook.h"
#include "myButton.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <ctime>

using zemto::mail::utf8;

wxBEGIN_EVENT_TABLE(ExportAddressDialog, wxDialog)
    EVT_BUTTON(kExportCloseId, ExportAddressDialog::OnQuit)
    EVT_BUTTON(kExportQuitId, ExportAddressDialog::OnQuit)
    EVT_BUTTON(kExportBrowseId, ExportAddressDialog::OnSelect)
    EVT_BUTTON(kExportOkId, ExportAddressDialog::OnOK)
    EVT_BUTTON(kExportNextId, ExportAddressDialog::OnNext)
    EVT_BUTTON(kExportLastId, ExportAddressDialog::OnLast)
    EVT_CLOSE(ExportAddressDialog::OnClose)
wxEND_EVENT_TABLE()

namespace {

BorderlessFrame::Options exportFrame()
{
    BorderlessFrame::Options options;
    options.dialogSize = wxDefaultSize;
    options.closeId = kExportCloseId;
    return options;
}

const bool kNoWideArea = false;

} // namespace

ExportAddressDialog::ExportAddressDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                         const wxSize& size, long, const wxString& name)
    : wxDialog(parent, id, title, pos, size, wxBORDER_NONE, name)
{
    SetBackgroundColour(wxColour(225, 225, 225));
    m_frame = std::make_unique<BorderlessFrame>(this, exportFrame(), kNoWideArea);
    wxWindow* content = m_frame->content();

    m_title = new wxStaticText(content, wxID_ANY, utf8("导出向导"));
    m_title->SetFont(zemto::mail::titleFont());
    m_prompt = new wxStaticText(content, wxID_ANY, utf8("            导出文件保存为:"));
    m_pathBox = new wxTextCtrl(content, kExportPathId, wxEmptyString, wxDefaultPosition, wxSize(200, 25));
    m_browse = zemto::mail::lookButton(content, kExportBrowseId, "浏览", 0, wxSize(70, 25));
    m_ok = zemto::mail::lookButton(content, kExportOkId, "确定", 1, wxSize(70, 26));
    m_cancel = zemto::mail::lookButton(content, wxID_CANCEL, "取消", 0, wxSize(70, 25));
    m_pathBox->SetValue(SetExportFilename());

    wxSizer* titleRow = zemto::mail::titleRow(m_title, 5, m_frame->closeButton(), 5);

    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(m_pathBox, 0, wxALL, 2);
    pathRow->Add(m_browse, 0, wxALL, 2);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(m_ok, 0, wxALL, 5);
    buttonRow->AddSpacer(5);
    buttonRow->Add(m_cancel, 0, wxALL, 5);
    buttonRow->AddSpacer(5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(titleRow, 0, wxEXPAND | wxALL, 5);
    column->AddSpacer(36);
    column->Add(m_prompt, 0, wxALL, 5);
    column->Add(pathRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->Add(new wxStaticLine(content), 0, wxEXPAND | wxALL, 5);
    column->AddSpacer(43);
    column->Add(buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    m_frame->nest(column);
    m_frame->setDefaultButton(m_ok);
    m_pathBox->SetFocus();
    zemto::mail::settleTexts(this);
}

ExportAddressDialog::~ExportAddressDialog() = default;

wxString ExportAddressDialog::SetExportFilename()
{
    const std::string folder = wxStandardPaths::Get().GetDocumentsDir().utf8_string();
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    localtime_r(&now, &date);
    return wxString::FromUTF8(csvexport::defaultName(
        folder, date, [](const std::string& path) { return wxFileName::Exists(wxString::FromUTF8(path)); }));
}

bool ExportAddressDialog::setupCSV(const wxString& path, const std::vector<std::vector<std::string>>& rows,
                                   wxWindow* parent)
{
    std::string error;
    if (csvexport::writeFile(path.utf8_string(), csvexport::fileText(rows), error))
        return true;
    wxMessageBox(utf8("导出失败：") + path + "\n" + wxString::FromUTF8(error), utf8("错误"), wxOK | wxICON_ERROR,
                 parent);
    return false;
}

void ExportAddressDialog::OnQuit(wxCommandEvent& event)
{
    m_frame->end(event.GetId());
}

void ExportAddressDialog::OnSelect(wxCommandEvent&)
{
    const wxString chosen =
        zemto::mail::chooseFile(this, utf8("另存为"), wxASCII_STR("CSV files (*.csv)|*.csv"), wxFD_SAVE);
    if (!chosen.empty())
        m_pathBox->SetValue(chosen);
}

void ExportAddressDialog::OnOK(wxCommandEvent& event)
{
    const wxString path = m_pathBox->GetValue();
    if (path.empty()) {
        wxMessageBox(utf8("请输入导出文件的名称"), utf8("导出向导"), wxOK, this);
        return;
    }
    if (wxFileName::Exists(path) &&
        wxMessageBox(utf8("文件已存在，要替换它吗？\n") + path, utf8("导出向导"), wxYES_NO | wxICON_QUESTION,
                     this) != wxYES)
        return;
    if (!setupCSV(path, m_rows, this))
        return;
    wxMessageBox(utf8("成功导出到") + path, utf8("完成"), wxCANCEL, this);
    m_frame->end(event.GetId());
}

void ExportAddressDialog::OnNext(wxCommandEvent&)
{
}

void ExportAddressDialog::OnLast(wxCommandEvent&)
{
}

void ExportAddressDialog::OnClose(wxCloseEvent&)
{
}
