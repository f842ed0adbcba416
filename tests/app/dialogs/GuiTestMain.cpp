// Entry of the dialog suites: they run with the client's own application
// object, as the windows do in the client.
#include "MainWindowApp.h"

#include "../support/GuiTestRun.h"

int main(int argc, char** argv)
{
    return zemto::testing::runGuiTests(argc, argv, new MainWindowApp);
}
