#pragma once

#include <string.h> // explicit_bzero

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::business {

// Overwrites secret bytes (a password, a request packet that carries one in
// the clear) before the memory goes back to the allocator, then empties the
// container. The write cannot be optimised away.
inline void wipe(std::string& secret)
{
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

inline void wipe(std::vector<uint8_t>& secret)
{
    // An empty vector may have no storage at all (data() is null).
    if (!secret.empty()) {
        explicit_bzero(secret.data(), secret.size());
    }
    secret.clear();
}

} // namespace zemto::business
