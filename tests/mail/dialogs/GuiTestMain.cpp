// Entry of the mail windows' GUI suites: a plain application object, the
// client's pictures from the built bundle.
#include "MainWindowApp.h"

#include "../../app/support/GuiTestRun.h"
#include "GuiWatchdog.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zemto::test::installGuiWatchdog();
    g_currentappPath = wxString::FromUTF8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/");
    return zemto::testing::runGuiTests(argc, argv, new wxApp);
}
