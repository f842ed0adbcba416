/*
 * Pins down how the client configuration file becomes typed fields. The cases build a file text
 * from one table of valid keys, altering or dropping single entries, write it to a temporary
 * folder and load it. Keys are read in a fixed order and the first missing one throws, so fields
 * before it are already set while later ones keep their old values. Loading also publishes the
 * platform id in the global g_clientPlatform, and loadConfig fills the shared configuration that
 * configSnapshot returns.
 */
#include "common/Config.h"
#include "common/Globals.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace t = zemto::test;
using zemto::Config;

namespace {

// Every key the client reads, in file order.
const std::vector<std::pair<std::string, std::string>> kKeys = {
    {"sys.name", "zemto"},
    {"sys.versionNo", "1.0.0"},
    {"sys.security.publicKey", "AAAAgK3s6t3wdF653b6WDyWq2PasuNsXTByFDUcqM7AvRqSDGatW0/1aiLStlzorwoD/3ZRNj1nQ2sTfbBj4ie0+dv8vdinxsD7A/uJjtdQlZdXU8Ovz1uQMp/iIRm/njOCSI4VkqKhHmIe1atSnU9gc3DxooGApNmFjxOpg4+z2Rb3rAQAB"},
    {"sys.protocol.magic", "4660"},
    {"sys.protocol.crypt", "0"},
    {"sys.protocal.keepAlive", "true"},
    {"server.host.authentication", "auth.example.test"},
    {"server.port.authentication", "9001"},
    {"server.port.cloud", "9002"},
    {"server.port.im", "9003"},
    {"server.port.file", "9004"},
    {"isv.gateway.url", "http://gateway.example.test/app?x=1"},
    {"client.isnormal", "1"},
    {"client.productId", "77"},
    {"clinet.synchrodata.interval", "30000"},
    {"client.security.publicKey", "a2V5"},
    {"client.pridatabase.versionNo", "2"},
    {"client.pubdatabase.versionNo", "3"},
    {"app.pridatabase.versionNo", "4"},
    {"app.pubdatabase.versionNo", "5"},
    {"client.platformId", "70000"},
};

// Builds the file from the table, leaving out the key named by drop and swapping in values from
// replace. A replace entry whose key is not in the table has no effect, so extra or misspelled
// keys must be appended to the returned text by the caller.
std::string configText(const std::map<std::string, std::string>& replace = {},
                       const std::string& drop = "")
{
    std::string text;
    for (const auto& [key, value] : kKeys) {
        if (key == drop)
            continue;
        const auto changed = replace.find(key);
        text += key + " = " + (changed == replace.end() ? value : changed->second) + "\n";
    }
    return text;
}

TEST(Config, EveryKeyIsReadIntoItsField)
{
    const t::TempFolder folder;
    t::writeText(folder / "zemto.client.conf", configText());
    Config config;
    config.load(folder / "zemto.client.conf");
    EXPECT_EQ(config.sysName, "zemto");
    EXPECT_EQ(config.sysVersionNo, "1.0.0");
    // Numbers are read as decimal. The two switches are written differently in the table, "0" for
    // crypt and "true" for keep-alive, and both forms are understood.
    EXPECT_EQ(config.protocolMagic, 4660);
    EXPECT_FALSE(config.protocolCrypt);
    EXPECT_TRUE(config.protocolKeepAlive);
    EXPECT_EQ(config.authHost, "auth.example.test");
    EXPECT_EQ(config.authPort, 9001);
    EXPECT_EQ(config.cloudPort, 9002);
    EXPECT_EQ(config.imPort, 9003);
    EXPECT_EQ(config.filePort, 9004);
    EXPECT_EQ(config.isvGatewayUrl, "http://gateway.example.test/app?x=1");
    EXPECT_EQ(config.clientIsNormal, 1);
    EXPECT_EQ(config.clientProductId, 77u);
    EXPECT_EQ(config.syncInterval, 30000u);
    EXPECT_EQ(config.clientPublicKey, "a2V5");
    EXPECT_EQ(config.clientPriDatabaseVersionNo, "2");
    EXPECT_EQ(config.clientPubDatabaseVersionNo, "3");
    EXPECT_EQ(config.appPriDatabaseVersionNo, "4");
    EXPECT_EQ(config.appPubDatabaseVersionNo, "5");
    // The login calls send only the low 16 bits; the whole id is kept.
    EXPECT_EQ(config.clientPlatformId, 70000u);
    // The global has to hold the full id too: 70000 cut to 16 bits would be 4464.
    EXPECT_EQ(g_clientPlatform.load(), 70000u);
}

TEST(Config, AMissingKeyStopsTheLoadWhereItIs)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // Key names match exactly, including case and the spellings "clinet" and "protocal" that
    // existing files use. Correcting such a spelling in the reader would make those files fail to
    // load.
    const Case cases[] = {
        {"a key left out", configText({}, "server.port.im")},
        {"the interval spelled client", configText({}, "clinet.synchrodata.interval") +
                                            "client.synchrodata.interval=30000\n"},
        {"keep-alive spelled protocol", configText({}, "sys.protocal.keepAlive") +
                                            "sys.protocol.keepAlive=1\n"},
        {"a key in other case", configText({}, "server.port.im") + "SERVER.PORT.IM=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const t::TempFolder folder;
        t::writeText(folder / "zemto.client.conf", c.text);
        // The global and the field start with different values, 1 and 3, so a write to either one
        // shows up in the checks below. The platform id is the last key read, hence a failure at
        // any earlier key must leave both alone.
        g_clientPlatform = 1;
        Config config;
        config.imPort = 1;
        config.syncInterval = 2;
        config.clientPlatformId = 3;
        try {
            config.load(folder / "zemto.client.conf");
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            // The text is compared exactly, two spaces included, because the failed start prints
            // it in its log line.
            EXPECT_STREQ(e.what(), "map::at:  key not found");
        }
        EXPECT_EQ(config.sysName, "zemto"); // read before the missing key
        EXPECT_EQ(config.clientPlatformId, 3u);
        EXPECT_EQ(g_clientPlatform.load(), 1u);
    }
}

TEST(Config, AMissingFileIsCreatedEmptyAndStopsAtTheFirstKey)
{
    const t::TempFolder folder;
    Config config;
    // The load creates the absent file as a side effect and still throws, since an empty file
    // lacks even the first key.
    EXPECT_THROW(config.load(folder / "zemto.client.conf"), std::out_of_range);
    EXPECT_TRUE(t::exists(folder / "zemto.client.conf"));
    EXPECT_EQ(config.sysName, "");
}

TEST(Config, AReloadReplacesEveryValue)
{
    const t::TempFolder folder;
    t::writeText(folder / "a.conf", configText({{"server.host.authentication", "a"}, {"client.platformId", "2"}}));
    // The keys are present here but their values are empty. That is no error: an empty host stays
    // empty and an empty port reads as 0.
    t::writeText(folder / "b.conf", configText({{"server.host.authentication", ""}, {"client.platformId", "1"},
                                                {"server.port.cloud", ""}}));
    Config config;
    config.load(folder / "a.conf");
    // Loading twice into the same object shows that nothing from the first file lingers, neither
    // the host "a" nor port 9002.
    config.load(folder / "b.conf");
    EXPECT_EQ(config.authHost, "");
    EXPECT_EQ(config.cloudPort, 0);
    EXPECT_EQ(g_clientPlatform.load(), 1u);
}

TEST(Config, TheSessionStartsEmpty)
{
    const zemto::business::UserState state;
    EXPECT_EQ(state.userId, 0u);
    EXPECT_EQ(state.token, "");
    // The client type starts at -1, not 0, so an unset type can be told from type 0.
    EXPECT_EQ(state.clientType, -1);
    EXPECT_EQ(state.loginCount, 0u);
    // These are process-wide globals, so the checks hold only as long as no earlier case in the
    // same process has filled the lists or signed in.
    EXPECT_TRUE(zemto::business::g_serverList_cloud.empty());
    EXPECT_TRUE(zemto::business::g_serverList_auth.empty());
    EXPECT_FALSE(zemto::business::g_isLogin.load());
}

// The only case that writes beside this suite's executable.
TEST(Config, TheFileBesideTheExecutableWins)
{
    // readlink writes no terminator. The zeroed array and the byte held back from the size supply
    // one.
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string beside = std::filesystem::path(exe).parent_path().string() + "/zemto.client.conf";
    const t::TempFolder folder;
    t::writeText(folder / "zemto.client.conf", configText({{"sys.name", "given folder"}}));

    // With nothing beside the executable yet, the given folder is used. This first load proves
    // that the later change comes from the new file.
    zemto::business::loadConfig(folder.path());
    EXPECT_EQ(zemto::business::configSnapshot().sysName, "given folder");

    t::writeText(beside, configText({{"sys.name", "beside the executable"}}));
    zemto::business::loadConfig(folder.path());
    // Removed before the checks, so that a failed expectation cannot leave a file that would
    // override the folder given by other cases.
    std::filesystem::remove(beside);
    EXPECT_EQ(zemto::business::configSnapshot().sysName, "beside the executable");
    // The snapshot and the global it is taken from must agree after the load.
    EXPECT_EQ(zemto::business::config.sysName, "beside the executable");
}

} // namespace
