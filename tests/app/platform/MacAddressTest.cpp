/*
 * Checks how MAC addresses become one text of lower-case hex digits without colons. The tests of
 * macAddressesIn point it at a temporary folder, so their expected texts are fixed. The last test
 * passes no folder and knows no address in advance, so it can only compare GetMacAddress with
 * getMacAddress.
 */
#include "MacAddress.h"
#include "ThreadEvents.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

namespace t = zemto::test;

struct Interface {
    std::string name;
    std::string type;
    // The br0 case turns on this alone: its type, address and index are all acceptable, yet
    // nothing is expected.
    bool hasDevice;
    std::string address;
    std::string index;
};

// Lays out an interface folder the way /sys/class/net shows one.
void addInterface(const t::TempFolder& root, const Interface& i)
{
    const std::string folder = root / i.name;
    std::filesystem::create_directories(folder);
    // An empty value still makes a file holding just the newline, so eth5 covers a blank type, not
    // a missing file.
    t::writeText(folder + "/type", i.type + "\n");
    t::writeText(folder + "/address", i.address + "\n");
    t::writeText(folder + "/ifindex", i.index + "\n");
    if (i.hasDevice)
        std::filesystem::create_directories(folder + "/device");
}

TEST(AppMacAddress, CountsOnlyEthernetAdaptersWithAnAddress)
{
    struct Case {
        Interface interface;
        std::string expected;
    };
    const Case cases[] = {
        {{"eth0", "1", true, "00:1c:42:0a:0b:0c", "2"}, "001c420a0b0c"},
        {{"eth0", "1", true, "A4:83:E7:11:22:33", "2"}, "a483e7112233"},    // upper case is lowered
        {{"lo", "772", false, "00:00:00:00:00:00", "1"}, ""},              // loopback
        {{"wlan0", "801", true, "a4:83:e7:11:22:33", "3"}, ""},            // not Ethernet
        {{"br0", "1", false, "a4:83:e7:11:22:33", "4"}, ""},               // bridge: no device
        {{"eth1", "1", true, "00:00:00:00:00:00", "5"}, ""},               // zero address
        {{"eth2", "1", true, "a4-83-e7-11-22-33", "6"}, ""},               // malformed
        {{"eth3", "1", true, "a4:83:e7:11:22", "7"}, ""},                  // short
        {{"eth4", "1", true, "a4:83:e7:11:22:33", "x"}, ""},               // no index
        {{"eth5", "", true, "a4:83:e7:11:22:33", "8"}, ""},                // no type
    };
    for (const Case& c : cases) {
        // A new folder for each case, or interfaces of earlier cases would join the result.
        t::TempFolder root;
        addInterface(root, c.interface);
        EXPECT_EQ(zemto::app::macAddressesIn(root.path()), c.expected) << c.interface.name << " "
                                                                         << c.interface.address;
    }
}

TEST(AppMacAddress, JoinsInterfacesInIndexOrder)
{
    t::TempFolder root;
    // Names sort the other way round; the interface index decides.
    addInterface(root, {"enp9s0", "1", true, "a4:83:e7:11:22:33", "12"});
    addInterface(root, {"enp10s0", "1", true, "00:1c:42:0a:0b:0c", "3"});
    addInterface(root, {"docker0", "1", false, "02:42:ac:11:00:02", "1"});
    // Indexes compare as numbers, 3 before 12; as text "12" would come first. docker0 has the
    // lowest index but no device, so it adds nothing.
    EXPECT_EQ(zemto::app::macAddressesIn(root.path()), "001c420a0b0ca483e7112233");
}

TEST(AppMacAddress, MissingFolderGivesNothing)
{
    t::TempFolder root;
    EXPECT_EQ(zemto::app::macAddressesIn(root / "absent"), "");
}

TEST(AppMacAddress, DeviceTextIsTheFirstTwelveDigits)
{
    char mac[13];
    // Leaves no zero byte, so the terminator that `text` needs must come from GetMacAddress.
    std::memset(mac, 'x', sizeof mac);
    GetMacAddress(mac);
    const std::string text(mac);
    const std::string all = getMacAddress();
    EXPECT_EQ(text, all.substr(0, 12));
    // Zero passes too: without a counted adapter both texts are empty.
    EXPECT_EQ(all.size() % 12, 0u);
}

} // namespace
