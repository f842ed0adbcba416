/*
 * Asks the user for a file path through an installed chooser or, without one, a modal
 * wxFileDialog, where cancelling gives an empty string.
 */
#include "FileChooser.h"

#include <wx/filedlg.h>

namespace zemto::mail {

namespace {

FileChooser& installed()
{
    // Built on first use, so a chooser can be set at any time.
    static FileChooser chooser;
    return chooser;
}

} // namespace

wxString chooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard, long style)
{
    if (installed())
        return installed()(parent, message, wildcard, style);
    wxFileDialog dialog(parent, message, wxEmptyString, wxEmptyString, wildcard, style);
    if (dialog.ShowModal() != wxID_OK)
        return wxEmptyString;
    return dialog.GetPath();
}

void setFileChooser(FileChooser chooser)
{
    installed() = std::move(chooser);
}

} // namespace zemto::mail
