// Entry of the main-window suites: the toolkit is started on the (virtual)
// display once, with the client's own application object so that thread
// events travel to it as in the client. A toolkit assertion fails the
// running test. ZEMTO_TEST_TRAY ("yes" or "no", set by the wrapper script)
// says whether a tray host runs; with one, the suites wait until it owns the
// tray before they start.
#include "MainWindowApp.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/taskbar.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>

namespace {

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " failed in " << func.utf8_string() << " ("
                  << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
}

bool trayExpected()
{
    const char* tray = std::getenv("ZEMTO_TEST_TRAY");
    return tray && std::strcmp(tray, "yes") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The quit paths end the process; they run in a fresh copy of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    wxSetAssertHandler(failOnAssert);
    wxApp::SetInstance(new MainWindowApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start (no display?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    if (trayExpected()) {
        // The tray host starts beside this program; give it a few seconds.
        for (int round = 0; round < 500 && !wxTaskBarIcon::IsAvailable(); ++round) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        if (!wxTaskBarIcon::IsAvailable()) {
            std::fprintf(stderr, "the tray host did not come up\n");
            return 1;
        }
    }
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
