// Entry of the login window's display suite.
#include "../support/GuiTestRun.h"

int main(int argc, char** argv)
{
    return zemto::testing::runGuiTests(argc, argv, new wxApp);
}
