#pragma once

#include <string>

namespace zemto::business {

// Business start-up, called by the host before any business call: ignores
// SIGPIPE, loads "zemto.client.conf" (loadConfig with `folder`) and installs
// the protocol settings of the packet layer (magic; RSA with an XTEA session
// key when "sys.protocol.crypt" is on, plain bodies otherwise).
// A configuration that cannot be loaded throws (std::out_of_range
// "map::at:  key not found", or std::invalid_argument for a key text that is
// not a valid key); the packet layer is then left as it was.
void init(const std::string& folder);

} // namespace zemto::business
