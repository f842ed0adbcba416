#include "dialogDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(dialogDialog, wxDialog)
    EVT_CLOSE(dialogDialog::OnClose)
    EVT_BUTTON(1000, dialogDialog::OnQuit)
    EVT_BUTTON(1001, dialogDialog::OnAbout)
wxEND_EVENT_TABLE()

namespace {

wxString utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

} // namespace

dialogDialog::dialogDialog(wxDialog* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* firstLabel = new wxStaticText(this, wxID_ANY, utf8("设置密码:"), wxDefaultPosition, wxDefaultSize,
                                        wxALIGN_CENTRE);
    // The format rule is a hint shown in the empty box, not its value: a
    // password box would show it masked and submit it as a password.
    auto* firstBox = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(230, 22),
                                    wxTE_PASSWORD);
    firstBox->SetHint(utf8("6~18位数字或字母组合"));
    auto* secondLabel = new wxStaticText(this, wxID_ANY, utf8("确认密码:"), wxDefaultPosition, wxDefaultSize,
                                         wxALIGN_CENTRE);
    auto* secondBox = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(230, 22),
                                     wxTE_PASSWORD);
    auto* line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(300, 1), wxLI_HORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

    auto* firstRow = new wxBoxSizer(wxHORIZONTAL);
    firstRow->Add(firstLabel, 0, wxALL | wxALIGN_CENTER, 10);
    firstRow->Add(firstBox, 1, wxALL | wxALIGN_CENTER, 0);
    auto* secondRow = new wxBoxSizer(wxHORIZONTAL);
    secondRow->Add(secondLabel, 0, wxALL | wxALIGN_CENTER, 10);
    secondRow->Add(secondBox, 1, wxALL | wxALIGN_CENTER, 0);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    // The row itself goes to the right; inside a horizontal row the toolkit
    // takes no horizontal alignment.
    buttonRow->Add(ok, 0, wxALL, 10);
    buttonRow->Add(cancel, 1, wxALL, 10);

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    mainSizer->Add(firstRow, 0, wxEXPAND | wxALL, 10);
    mainSizer->Add(secondRow, 0, wxEXPAND | wxALL, 10);
    mainSizer->Add(line, 1, wxEXPAND | wxALL, 10);
    mainSizer->Add(buttonRow, 0, wxALIGN_RIGHT, 0);
    SetSizer(mainSizer);
    mainSizer->Fit(this);
    mainSizer->SetSizeHints(this);
}

dialogDialog::~dialogDialog() = default;

void dialogDialog::closeDialog()
{
    // Destroying a dialog inside its own modal loop frees it while the loop
    // still runs; the loop ends here and the opener deletes the dialog.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Destroy();
}

void dialogDialog::OnClose(wxCloseEvent&)
{
    closeDialog();
}

void dialogDialog::OnQuit(wxCommandEvent&)
{
    closeDialog();
}

void dialogDialog::OnAbout(wxCommandEvent&)
{
}
