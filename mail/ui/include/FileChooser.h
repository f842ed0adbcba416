#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

// The file dialogs of the address-book import and export go through this
// seam, so that tests can answer them: the toolkit's own dialog cannot be
// driven under a test on GTK (its path reads back empty).
namespace zemto::mail {

// Asks for a file; the full path, or empty when the user cancelled.
// `style` is wxFD_OPEN or wxFD_SAVE.
using FileChooser =
    std::function<wxString(wxWindow* parent, const wxString& message, const wxString& wildcard, long style)>;

wxString chooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard, long style);

// Replaces the chooser; an empty function restores the toolkit's dialog.
void setFileChooser(FileChooser chooser);

} // namespace zemto::mail
