// Entry of the application centre's display suite.
#include "../../app/support/GuiTestRun.h"

int main(int argc, char** argv)
{
    return zemto::testing::runGuiTests(argc, argv, new wxApp);
}
