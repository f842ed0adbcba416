#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class wxWebView;

enum TableDialogId : int {
    kTableQuitId = 1000,
    kTableAboutId = 1001,
    kTableBoxId = 1002,
    kTableCellBoxId = 1003,
    kTableBorderColourId = 1004,
    kTableCellMarginId = 1005,
    kTableCellSpacingId = 1006,
    kTableBackColourId = 1007,
    kTableTitleId = 1008,
    kTableRowsId = 1009,
    kTableColumnsId = 1010,
    kTableWidthId = 1011,
    kTableBorderWidthId = 1012,
    kTableTransparentId = 1013,
    kTableNoWrapId = 1014,
};

// The mail editor's table-insertion dialog (an ordinary framed dialog). On OK
// it calls the editor page's create_table with the rows, columns, width and
// border style typed here, once they are well-formed; otherwise it says what
// to correct and stays open. OK without an editor web view is refused too.
class TableDialog : public wxDialog {
public:
    TableDialog(wxWindow* parent, const wxString& title);
    ~TableDialog() override;

    // The editor's web view (not owned); set before OK is pressed.
    void setWebView(wxWebView* webView);

    // The picked border colour as "#RRGGBB"; empty until one is picked.
    wxString borderColourText() const { return m_borderColour; }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnBtnColour(wxCommandEvent& event);
    void OnBtnBackColour(wxCommandEvent& event);
    // Opens the colour dialog for `button` and shows the colour picked on
    // it; an invalid colour when the user cancelled.
    wxColour pickColour(wxButton* button);
    void refuse(const wxString& problem);

    wxWebView* m_webView = nullptr;
    wxString m_borderColour;
    wxTextCtrl* m_title = nullptr;
    wxTextCtrl* m_rows = nullptr;
    wxTextCtrl* m_columns = nullptr;
    wxTextCtrl* m_width = nullptr;
    wxTextCtrl* m_borderWidth = nullptr;
    wxButton* m_borderColourButton = nullptr;
    wxCheckBox* m_transparent = nullptr;
    wxCheckBox* m_noWrap = nullptr;
    wxButton* m_backColourButton = nullptr;
    wxTextCtrl* m_cellMargin = nullptr;
    wxTextCtrl* m_cellSpacing = nullptr;

    wxDECLARE_EVENT_TABLE();
};
