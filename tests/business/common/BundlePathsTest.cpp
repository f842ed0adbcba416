/*
 * Checks how the program finds its own folders and its version text: cutting an executable path
 * down to its contents folder, reading the short version out of a property list, and choosing the
 * private data folder from the environment. The path and plist cases work on given text and
 * temporary files. The data folder case changes process-wide environment variables through a scope
 * guard, so the old values return when each scope ends.
 */
#include "common/BundlePaths.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace t = zemto::test;

namespace {

TEST(BundlePaths, TheContentsFolderIsTheExecutablePathLessTwoComponents)
{
    // Components are dropped only while there is a slash to cut at: "MacOS/zemto" loses one and
    // gives "MacOS", "zemto" has none and stays whole, and "/zemto" is cut to the empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/Zemto.app/Contents/MacOS/zemto", "/opt/Zemto.app/Contents"},
        {"Zemto.app/Contents/MacOS/zemto", "Zemto.app/Contents"},
        {"zemto", "zemto"},
        {"MacOS/zemto", "MacOS"},
        {"/zemto", ""},
    };
    for (const auto& [exe, contents] : cases)
        EXPECT_EQ(zemto::business::contentsPathOf(exe), contents) << exe;
}

TEST(BundlePaths, TheShortVersionComesFromInfoPlist)
{
    const t::TempFolder folder;
    const std::string good = folder / "Info.plist";
    t::writeText(good, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key><string>Zemto</string>
  <key>CFBundleVersion</key><string>99</string>
  <key>CFBundleShortVersionString</key>
  <string>1.2.3</string>
</dict>
</plist>
)");
    t::writeText(folder / "nokey.plist", "<plist><dict><key>CFBundleName</key><string>Z</string></dict></plist>");
    t::writeText(folder / "broken.plist", "<plist><dict><key>CFBundleShortVersionString</key>");
    t::writeText(folder / "notext.plist", "<plist><dict><key>CFBundleShortVersionString</key><integer>3</integer></dict></plist>");

    EXPECT_EQ(zemto::business::bundleShortVersion(good), "1.2.3");
    // A key that is absent, has no value or holds an integer gives the same empty text as a
    // missing file, so a caller cannot tell these apart.
    for (const char* name : {"nokey.plist", "broken.plist", "notext.plist", "missing.plist"})
        EXPECT_EQ(zemto::business::bundleShortVersion(folder / name), "") << name;
    EXPECT_EQ(GetAppOnStoreVersion(), GetAppVersion());
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        // A null value removes the variable, which differs from setting it to the empty text.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(BundlePaths, TheDataFolderIsAPrivateFolderUnderXdgDataHome)
{
    const t::TempFolder folder;
    {
        ScopedEnv xdg("XDG_DATA_HOME", (folder / "xdg/data/").c_str());
        EXPECT_EQ(GetSandboxPath(), folder / "xdg/data/zemto");
        EXPECT_EQ(t::permissions(folder / "xdg/data/zemto"), 0700u);
    }
    // Unset, empty and relative values all fall back to HOME. From the second round on the folder
    // already exists, so the checks also cover a repeated call.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        ScopedEnv home("HOME", folder.path().c_str());
        EXPECT_EQ(GetSandboxPath(), folder / ".local/share/zemto");
        EXPECT_EQ(t::permissions(folder / ".local/share/zemto"), 0700u);
        EXPECT_EQ(t::permissions(folder / ".local/share"), 0700u);
    }
}

} // namespace
