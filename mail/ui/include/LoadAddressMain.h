#pragma once

#include "BorderlessFrame.h"
#include "ContactImport.h"

#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/event.h>

#include <memory>

class LoadAddressMap;
class myButton;
class wxStaticText;
class wxTextCtrl;
class wxSizer;

// Sent by the import wizard to its parent when "完成" was pressed: the event
// object is the wizard, whose chosen path and mapping the parent reads.
class MyLoadAddressEvent : public wxCommandEvent {
public:
    MyLoadAddressEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    MyLoadAddressEvent(const MyLoadAddressEvent& other) = default;
    wxEvent* Clone() const override { return new MyLoadAddressEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(MyLoadAddressEvent);
};

wxDECLARE_EVENT(wxEVT_COMMAND_LOADADDRESS, MyLoadAddressEvent);

enum LoadAddressDialogId : int {
    kLoadAddressQuitId = 1000,
    kLoadAddressPathId = 1002,
    kLoadAddressBrowseId = 1003,
    kLoadAddressDoneId = 1004,
    kLoadAddressCloseId = 1005,
    kLoadAddressNextId = 1006,
    kLoadAddressBackId = 1007,
    kLoadAddressMapId = 1008,
    kLoadAddressListId = 1009,
};

// The address book's import wizard. Page one asks for the CSV file, page two
// shows where each known column goes and lets the user change it through
// the field-mapping dialog. "完成" keeps the path, ends the wizard's modal
// run with its id and tells the parent (MyLoadAddressEvent); the parent runs
// ParseCSV while the wizard still exists and deletes it afterwards.
class LoadAddressDialog : public wxDialog {
public:
    LoadAddressDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                      const wxString& name = wxASCII_STR(wxDialogNameStr));
    ~LoadAddressDialog() override;

    // Imports the file with the mapping shown and reports the result in a
    // message box over the wizard. Returns what happened.
    contactimport::Result ParseCSV(const std::string& path);

    void SelectItem(const wxDataViewItem& item, const wxString& mark);

    // The path stored by "完成".
    const wxString& path() const { return m_path; }
    // The address-book field each known column goes to, as shown.
    contactimport::Mapping mapping() const;
    bool onMappingPage() const;

    LoadAddressMap* mapList() const { return m_list; }
    wxTextCtrl* pathBox() const { return m_pathBox; }
    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void OnQuit(wxCommandEvent& event);
    void OnSelectfile(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnLast(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnMap(wxCommandEvent& event);
    void OnSelect(wxDataViewEvent& event);
    void OnActivate(wxDataViewEvent& event);

    void showPage(bool mapping);
    void setPrompt(unsigned int row);
    // Opens the field-mapping dialog for the row; true when it changed.
    bool changeMapping(unsigned int row);

    std::unique_ptr<BorderlessFrame> m_frame;
    wxString m_path;
    int m_selectRow = 0;
    wxArrayString m_selectCol1;
    wxArrayString m_selectCol2;
    wxString m_prompt;
    wxDataViewItem m_current;
    wxDataViewItem m_previous;

    wxSizer* m_column = nullptr;
    wxSizer* m_buttonRow = nullptr;
    wxSizer* m_pathRow = nullptr;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_filePrompt = nullptr;
    wxStaticText* m_spaceTop = nullptr;
    wxStaticText* m_spaceMap = nullptr;
    wxStaticText* m_spaceBottom = nullptr;
    wxStaticText* m_mapHeading = nullptr;
    wxTextCtrl* m_pathBox = nullptr;
    myButton* m_browse = nullptr;
    myButton* m_done = nullptr;
    myButton* m_next = nullptr;
    myButton* m_back = nullptr;
    myButton* m_map = nullptr;
    myButton* m_cancel = nullptr;
    LoadAddressMap* m_list = nullptr;

    wxDECLARE_EVENT_TABLE();
};
