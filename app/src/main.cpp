#include "MainWindowApp.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

// The toolkit creates the application object through wxCreateApp.
wxIMPLEMENT_APP_NO_MAIN(MainWindowApp);

int main(int argc, char** argv)
{
    // Toolkit assertions are not shown to users.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
