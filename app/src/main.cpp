#include "AppLog.h"
#include "InstanceGuard.h"
#include "MainWindowApp.h"

#include "common/BundlePaths.h"
#include "utils/HeapPolicy.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include <iostream>

// The toolkit creates the application object through wxCreateApp.
wxIMPLEMENT_APP_NO_MAIN(MainWindowApp);

int main(int argc, char** argv)
{
    // One client per data folder: a second client would rebuild the first
    // one's databases and files under it. A later start hands over to the
    // running client before the toolkit or any file of the folder is touched.
    zemto::app::InstanceGuard guard(GetSandboxPath());
    if (!guard.primary()) {
        const bool shown = guard.askToShow(zemto::app::InstanceGuard::launcherToken());
        zemto::app::logInfo(shown ? "the client is already running on this data folder: its window was brought to "
                                    "the front"
                                  : "the client is already running on this data folder");
        std::cout << std::endl;
        return shown ? 0 : 1;
    }
    MainWindowApp::setInstanceGuard(&guard);
    mivat::utils::keepFreedHeap();

    // Toolkit assertions are not shown to users.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
