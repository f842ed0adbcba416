#pragma once

#include "BorderlessFrame.h"

#include <wx/dialog.h>

#include <memory>
#include <string>

class myButton;
class wxBoxSizer;
class wxButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The contact shown by the edit forms: name, mobile number, mail address,
// position, department, account, employee id.
struct ContantPerson_ {
    std::string name;
    std::string mobile;
    std::string mail;
    std::string position;
    std::string department;
    std::string account;
    std::string employeeId;
};

// What the opener knows for the forms: the department path for the add
// forms, the company's mail domain and the contact. Left empty, the fields
// show nothing.
struct PopoverData {
    std::string departmentPath;
    std::string mailDomain;
    ContantPerson_ contact;
};

// A borderless modal form of the organisation address book, chosen by its
// type: 1 create company, 3 add sub-department, 4 delete department, 5 and
// 7 edit contact (short, long), 8 add employee; 2 and 6 show no form, any
// other value an empty test form. The forms collect input; confirming does
// nothing yet. Close (2550) and cancel (2552) end the modal loop, and the
// opener, who owns the dialog, releases it once. The frame, its drag and
// keyboard are the borderless dialogs' (Escape closes, Enter confirms).
class addressBookPopover : public wxDialog {
public:
    enum { kCloseId = 2550, kConfirmId = 2551, kCancelId = 2552 };

    addressBookPopover(wxWindow* parent, wxWindowID id, const wxString& title, int type,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxBORDER_NONE, const wxString& name = wxASCII_STR(wxDialogNameStr),
                       const PopoverData& data = PopoverData());
    ~addressBookPopover() override;

    // Centres the dialog on its parent; type 1 then moves 500 pixels right.
    void CenterOnParent();

    // The name field of the edit forms (null for the other types).
    wxTextCtrl* nameField() const { return m_nameField; }
    int type() const { return m_type; }
    // The labels of the form rows, top to bottom.
    const wxArrayString& rowLabels() const { return m_rowLabels; }
    wxStaticText* titleText() const { return m_titleText; }
    // The department chooser of the add-employee form (null for the others).
    wxButton* departmentButton() const { return m_departmentButton; }
    const BorderlessFrame& frame() const { return *m_frame; }

private:
    void buildTitleRow();
    void buildForm(const PopoverData& data);
    void buildButtons();
    // One form row: label, gap, field, with `margin` on both sides.
    wxSizer* addRow(const wxString& label, wxWindow* field, int gap, int margin, int spacerAfter);
    wxTextCtrl* textField(const std::string& value = std::string());
    wxStaticText* staticField(const std::string& value);

    void OnClose(wxCommandEvent& event);
    void OnConfirm(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    int m_type = 0;
    std::unique_ptr<BorderlessFrame> m_frame;
    wxColour m_windowColour;
    wxWindow* m_content = nullptr;
    wxStaticText* m_titleText = nullptr;
    wxButton* m_closeButton = nullptr;
    myButton* m_confirmButton = nullptr;
    myButton* m_cancelButton = nullptr;
    wxBoxSizer* m_titleRow = nullptr;
    wxBoxSizer* m_buttonRow = nullptr;
    wxBoxSizer* m_contentColumn = nullptr;
    wxBoxSizer* m_panelColumn = nullptr;
    wxTextCtrl* m_nameField = nullptr;
    wxButton* m_departmentButton = nullptr;
    wxArrayString m_rowLabels;

    wxDECLARE_EVENT_TABLE();
};
