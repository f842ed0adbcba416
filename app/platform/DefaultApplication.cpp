/*
 * Converts a UTF-8 path for wxWidgets and launches its default desktop application.
 */
#include "DefaultApplication.h"

#include <wx/utils.h>

void OpenFileUsingDefalut(const std::string& path)
{
    wxLaunchDefaultApplication(wxString::FromUTF8(path));
}
