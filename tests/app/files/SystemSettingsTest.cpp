// The settings dialog's switches in their file, without a display.
#include "SystemSettings.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace t = zemto::test;
using zemto::app::kSettingsSwitches;

// Box n is stored as key boxn in a section of its own. Comparing the whole file text after the
// stores pins that layout, and shows that storing one switch leaves the others' sections alone.
TEST(SystemSettings, StoredSwitchesReadBack)
{
    t::TempFolder base;
    const std::string file = zemto::app::settingsFilePath(base.path());
    EXPECT_EQ(file, base.path() + "/config/systemset.ini");
    for (const auto& setting : kSettingsSwitches)
        EXPECT_FALSE(zemto::app::readSettingsSwitch(file, setting)); // no file yet

    ASSERT_EQ(zemto::app::storeSettingsSwitch(file, kSettingsSwitches[0], true), 0);
    EXPECT_EQ(t::readText(file), "[firstLine]\nbox1=true\n[End_firstLine]\n");
    struct stat info {};
    // The folder made for the settings must be open to its owner only. The mask drops the
    // file-type bits that st_mode also carries.
    ASSERT_EQ(::stat((base / "config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second toggle rewrites the value in place: one key line.
    ASSERT_EQ(zemto::app::storeSettingsSwitch(file, kSettingsSwitches[0], false), 0);
    ASSERT_EQ(zemto::app::storeSettingsSwitch(file, kSettingsSwitches[2], true), 0);
    EXPECT_EQ(t::readText(file), "[firstLine]\nbox1=false\n[End_firstLine]\n[thirdLine]\nbox3=true\n[End_thirdLine]\n");
    // The three reads cover a stored false, a section that was never written and a stored true.
    EXPECT_FALSE(zemto::app::readSettingsSwitch(file, kSettingsSwitches[0]));
    EXPECT_FALSE(zemto::app::readSettingsSwitch(file, kSettingsSwitches[1]));
    EXPECT_TRUE(zemto::app::readSettingsSwitch(file, kSettingsSwitches[2]));
}

TEST(SystemSettings, OnlyTheExactTextTrueIsOn)
{
    t::TempFolder base;
    const std::string file = base / "systemset.ini";
    struct Case {
        const char* stored;
        bool on;
    } const cases[] = {
        {"true", true}, {"TRUE", false}, {"True", false}, {"true1", false}, {"", false}, {"false", false},
        {"  true  ", true}, // the format trims the value's ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // There is no [End_secondLine] here, so reading a value must not depend on the closing
        // line.
        t::writeText(file, std::string("[secondLine]\nbox2=") + c.stored + "\n");
        EXPECT_EQ(zemto::app::readSettingsSwitch(file, kSettingsSwitches[1]), c.on);
    }
    // A value that does not fit the 50-byte buffer is off, and nothing overruns.
    t::writeText(file, "[secondLine]\nbox2=true" + std::string(60, ' ') + "x\n");
    // The value has 4 + 60 + 1 = 65 characters. Cut to the buffer it would be true followed by
    // blanks, which trimming could turn into a plain true, so off shows that a long value is
    // refused and not shortened.
    EXPECT_FALSE(zemto::app::readSettingsSwitch(file, kSettingsSwitches[1]));
}

TEST(SystemSettings, AFolderThatCannotBeMadeIsReported)
{
    t::TempFolder base;
    t::writeText(base / "config", "a file where the folder should be");
    const std::string file = zemto::app::settingsFilePath(base.path());
    // A plain file already has the name config, so no folder can be made there. The store must
    // return non-zero and must not replace that file.
    EXPECT_NE(zemto::app::storeSettingsSwitch(file, kSettingsSwitches[0], true), 0);
    EXPECT_EQ(t::readText(base / "config"), "a file where the folder should be");
}

} // namespace
