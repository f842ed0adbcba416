#include "ResourceRoot.h"

#include <gtest/gtest.h>

namespace {

TEST(AppResourceRoot, ResourcesFolderBesideMacOSFolder)
{
    struct Case {
        std::string exePath;
        std::string root;
    };
    const Case cases[] = {
        {"/opt/Zemto.app/Contents/MacOS/Zemto", "/opt/Zemto.app/Contents/Resources/"},
        {"/home/u/build/Zemto.app/Contents/MacOS/Zemto", "/home/u/build/Zemto.app/Contents/Resources/"},
        {"build/Zemto.app/Contents/MacOS/Zemto", "build/Zemto.app/Contents/Resources/"},
        // Fewer than two folder levels: each cut that finds no "/" keeps the text.
        {"/Zemto", "/Resources/"},
        {"MacOS/Zemto", "MacOS/Resources/"},
        {"Zemto", "Zemto/Resources/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::app::resourceRootOf(c.exePath), c.root) << c.exePath;
}

} // namespace
