#pragma once

#include <string>

// The device's hardware address, from which scan codes are made.

// The addresses of the device's Ethernet interfaces as one text: for each
// interface, in interface-index order, its six bytes as lowercase hex pairs
// without separators. "" when no interface qualifies.
std::string getMacAddress();

namespace zemto::app {

// getMacAddress over the interface folder `sysClassNet` (normally
// /sys/class/net). An interface counts when its "type" is 1 (Ethernet), it
// has a "device" entry (a real adapter, not a bridge, tunnel or virtual
// pair), and its "address" is a well-formed, non-zero six-byte address.
std::string macAddressesIn(const std::string& sysClassNet);

} // namespace zemto::app
