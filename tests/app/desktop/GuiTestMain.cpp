// Entry of the desktop suite: it runs with the client's own application
// object, whose start-up the suite goes through.
#include "MainWindowApp.h"

#include "../support/GuiTestRun.h"

int main(int argc, char** argv)
{
    return zemto::testing::runGuiTests(argc, argv, new MainWindowApp);
}
