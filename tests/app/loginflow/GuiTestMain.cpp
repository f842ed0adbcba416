// Entry of the login-road suite: it runs with the client's own application
// object, so that the thread event of a login on another terminal travels to
// it as in the client.
#include "MainWindowApp.h"

#include "../support/GuiTestRun.h"

int main(int argc, char** argv)
{
    return zemto::testing::runGuiTests(argc, argv, new MainWindowApp);
}
