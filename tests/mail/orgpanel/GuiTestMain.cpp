// Entry of the organisation-panel suites: the client's application object,
// with the picture root pointing into the built bundle.
#include "MainWindowApp.h"

#include "../../app/support/GuiTestRun.h"
#include "../dialogs/GuiWatchdog.h"

#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zemto::test::installGuiWatchdog();
    return zemto::testing::runGuiTests(argc, argv, new MainWindowApp, [] {
        g_currentappPath = wxString::FromUTF8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/");
        return true;
    });
}
