#pragma once

#include <cstdint>
#include <string>

namespace platform_double {

// A "zemto.client.conf" for a client that talks to the double: every key the
// client requires, aimed at the double's ports on 127.0.0.1.
struct ClientConfig {
    uint16_t authPort = 0;
    uint16_t cloudPort = 0;
    uint16_t imPort = 0;
    uint16_t magic = 4660;
    bool crypt = false;
    // Key text of the protocol's public key (always required by the client).
    std::string publicKey;
    // Optional deployment settings written after the required keys; empty
    // ones are left out.
    std::string clientPrivateKey;
    std::string platformId = "1";
};

std::string clientConfigText(const ClientConfig& config);

// Writes `text` to `path` through a temporary file in the same folder, so a
// reader never sees half a file. False on failure.
bool writeFileAtomically(const std::string& path, const std::string& text);

} // namespace platform_double
