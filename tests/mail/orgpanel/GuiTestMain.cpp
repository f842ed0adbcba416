// Entry of the organisation-panel suites: the client's application object,
// with the picture root pointing into the built bundle.
#include "MainWindowApp.h"

#include "../../app/support/GuiSupport.h"
#include "../../app/support/GuiTestRun.h"
#include "../dialogs/GuiWatchdog.h"

#include <wx/frame.h>

#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zemto::test::installGuiWatchdog();
    return zemto::testing::runGuiTests(argc, argv, new MainWindowApp, [] {
        g_currentappPath = wxString::FromUTF8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/");
        // The toolkit learns the size of a window manager's frame from the
        // first window it shows, and lays that window out once more at a
        // client area of 1 x 1 while it does; a list or tree view in it then
        // makes GTK report its scroll bars. In the client the login window
        // is always the first; here a plain window stands in for it.
        auto* first = new wxFrame(nullptr, wxID_ANY, "first", wxPoint(0, 0), wxSize(200, 100));
        first->Show();
        zemto::test::pump();
        first->Destroy();
        zemto::test::pump();
        return true;
    });
}
