#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class myButton;
class wxStaticText;
class wxTextCtrl;

// The toolkit takes window ids below 32767 only, so the export's controls
// are numbered from 10001.
enum ExportAddressDialogId : int {
    kExportQuitId = 10001,
    kExportPathId = 10003,
    kExportBrowseId = 10004,
    kExportOkId = 10005,
    kExportNextId = 10006,
    kExportLastId = 10007,
    kExportCloseId = 10008,
};

// The address book's export: a path box that starts with a dated name in the
// documents folder, "浏览" for a save dialog, and "确定", which writes the
// contacts the creator handed in (SetRows) as a CSV file. An existing file
// is replaced only after the user agreed; a failure is shown and the dialog
// stays open.
class ExportAddressDialog : public wxDialog {
public:
    ExportAddressDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxBORDER_NONE, const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~ExportAddressDialog() override;

    // Each row: ID, name, e-mail, mobile.
    void SetRows(std::vector<std::vector<std::string>> rows) { m_rows = std::move(rows); }

    // The first free dated name in the documents folder.
    static wxString SetExportFilename();
    // Writes the file; false with a message box over `parent` on failure.
    static bool setupCSV(const wxString& path, const std::vector<std::vector<std::string>>& rows, wxWindow* parent);

    wxTextCtrl* pathBox() const { return m_pathBox; }
    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnQuit(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnLast(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    std::unique_ptr<BorderlessFrame> m_frame;
    std::vector<std::vector<std::string>> m_rows;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_prompt = nullptr;
    wxTextCtrl* m_pathBox = nullptr;
    myButton* m_browse = nullptr;
    myButton* m_ok = nullptr;
    myButton* m_cancel = nullptr;

    wxDECLARE_EVENT_TABLE();
};
