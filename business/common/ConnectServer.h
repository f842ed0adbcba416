#pragma once

#include "net/Client.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zemto::business {

// Connects `client` to one host of `servers` on `port` with the configured
// protocol magic. Entries are drawn uniformly at random, a failed one may be
// drawn again, until one connects (0) or every position has failed at least
// once (-1001, client left unconnected). An empty list gives -10002 and
// leaves the client alone. `message` is emptied.
int16_t connectServer(const std::vector<std::string>& servers, const uint16_t& port,
                      mivat::net::Client& client, std::string& message);

// Connects `client` to the configured authentication server: 0, or -1001
// with the client's socket discarded. `message` is emptied.
int16_t connectServer(mivat::net::Client& client, std::string& message);

namespace detail {

// The drawing behind connectServer, over positions 0 .. count-1: calls
// `attempt` with drawn positions until it returns true (0) or every
// position has failed once (-1001). `count` must not be 0.
int16_t tryRandomPositions(size_t count, const std::function<bool(size_t)>& attempt);

} // namespace detail

} // namespace zemto::business
