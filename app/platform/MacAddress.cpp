/*
 * Builds one text from the addresses of the physical Ethernet adapters that Linux lists in sysfs.
 * macAddressesIn walks the interface folders, reads their small attribute files through firstLine,
 * and skips an interface that fails a check. The parsers answer a missing file and a malformed
 * value alike, with "" or -1, so one test covers both. The survivors are sorted before they are
 * joined, because readdir promises no order.
 */
#include "MacAddress.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace zemto::app {

namespace {

// The first line of a small sysfs attribute file; "" when it cannot be read.
std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// "aa:bb:cc:dd:ee:ff" (either case) -> "aabbccddeeff"; "" for anything else
// and for the all-zero address.
std::string hexOfAddress(const std::string& text)
{
    if (text.size() != 17)
        return "";
    std::string hex;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Indices 2, 5, 8, 11 and 14 must be colons; the other twelve must be hex digits, so 17
        // characters give 12.
        if (i % 3 == 2) {
            if (c != ':')
                return "";
        } else {
            if (!std::isxdigit(c))
                return "";
            hex += static_cast<char>(std::tolower(c));
        }
    }
    if (hex.find_first_not_of('0') == std::string::npos)
        return "";
    return hex;
}

// A decimal interface index; -1 when the attribute is missing or malformed.
long indexOf(const std::string& text)
{
    // Nine digits at most keep stol from overflowing even a 32-bit long: 999999999 is below
    // 2147483647.
    if (text.empty() || text.size() > 9
        || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
    return std::stol(text);
}

} // namespace

std::string macAddressesIn(const std::string& sysClassNet)
{
    std::vector<std::pair<long, std::string>> found;
    DIR* dir = ::opendir(sysClassNet.c_str());
    if (!dir)
        return "";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string folder = sysClassNet + "/" + name;
        if (firstLine(folder + "/type") != "1" || !exists(folder + "/device"))
            continue;
        const std::string hex = hexOfAddress(firstLine(folder + "/address"));
        const long index = indexOf(firstLine(folder + "/ifindex"));
        if (hex.empty() || index < 0)
            continue;
        found.emplace_back(index, hex);
    }
    ::closedir(dir);

    // Pairs compare by index first, as numbers: interface 2 comes before 10, which text order
    // would reverse.
    std::sort(found.begin(), found.end());
    std::string text;
    for (const auto& item : found)
        text += item.second;
    return text;
}

} // namespace zemto::app

std::string getMacAddress()
{
    return zemto::app::macAddressesIn("/sys/class/net");
}
