#pragma once

#include <cstdint>
#include <string>

namespace zemto::business {

// The signed-in user, written by the login calls.
struct UserState {
    UserState();

    uint64_t userId;
    std::string token;
    float balance;
    int16_t clientType; // -1 before any login
    uint64_t loginCount;
};

} // namespace zemto::business
