#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>

class wxButton;
class wxPanel;
class wxStaticText;

// Control ids of the About box.
enum AboutControlId : int {
    kAboutQuitId = 1000,
    kAboutAboutId = 1001,
    kAboutCloseId = kBorderlessCloseId,
    kAboutCheckUpdateId = 1003,
};

// The client's About box: a borderless 480 x 250 dialog with a two-tone frame
// drawn by three nested windows, a title row with a close button whose image
// changes under the pointer, the product name and version, the maker's rights
// and hotline lines, and a button that checks for a newer version. The user
// drags it by its content area, within bounds around the place where it was
// shown. It opens with the keyboard on the version check; Escape is the close
// button.
class AboutDialog : public wxDialog {
public:
    AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~AboutDialog() override;

    void InitAll();
    // The installed version, for callers that show it elsewhere.
    wxString GetDisplayVersionFromRegistry() const;
    void CheckAutoUpdate(int);

    // Set by the opener: selects the larger drag bounds.
    bool m_wideBounds = false;

    // The anchor of the drag bounds: the dialog's screen position when it was
    // last shown.
    wxPoint dragBase() const { return m_frame->anchor(); }
    // The window that starts a drag (inside the frame's borders).
    wxWindow* contentWindow() const { return m_frame->content(); }

private:
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void CheckUpdate(wxCommandEvent& event);

    // The borderless frame: nested windows, close button, dragging.
    std::unique_ptr<BorderlessFrame> m_frame;
    wxPanel* m_panel = nullptr;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_versionLabel = nullptr;
    wxStaticText* m_rightsLabel = nullptr;
    wxStaticText* m_hotlineLabel = nullptr;
    wxButton* m_closeButton = nullptr;
    wxButton* m_checkButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
