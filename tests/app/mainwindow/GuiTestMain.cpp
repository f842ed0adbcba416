// Entry of the main-window suites: they run with the client's own application
// object so that thread events travel to it as in the client.
// ZEMTO_TEST_TRAY ("yes" or "no", set by the wrapper script) says whether a
// tray host runs; with one, the suites wait until it owns the tray before
// they start.
#include "MainWindowApp.h"

#include "../support/GuiTestRun.h"

#include <wx/taskbar.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>

namespace {

bool trayExpected()
{
    const char* tray = std::getenv("ZEMTO_TEST_TRAY");
    return tray && std::strcmp(tray, "yes") == 0;
}

bool waitForTray()
{
    if (!trayExpected()) {
        return true;
    }
    // The tray host starts beside this program; give it a few seconds.
    for (int round = 0; round < 500 && !wxTaskBarIcon::IsAvailable(); ++round) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    if (!wxTaskBarIcon::IsAvailable()) {
        std::fprintf(stderr, "the tray host did not come up\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The quit paths end the process; they run in a fresh copy of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return zemto::testing::runGuiTests(argc, argv, new MainWindowApp, waitForTray);
}
