/*
 * Holds the request that signs this terminal off from messaging, whose fields are handed to the
 * Message base for writing, and its reply, which adds nothing to CodeReply.
 */
#pragma once

#include "buffer/Message.h"
#include "common/CodeReply.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::business {

// Tells the messaging server that this terminal leaves.
struct DisConnectIMRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "DisConnectIMRequest_01";
    unsigned long long userId = 0;
    std::string token;
    unsigned long long employeeId = 0;
    short clientType = 0;
    short reason = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        // Only what is listed here is passed on, so a field added above must be added to this call
        // too.
        return Message::serialize(out, kTypeName, callName, userId, token, employeeId, clientType,
                                  reason);
    }
};

struct DisConnectIMResponse_01 : CodeReply {};

} // namespace zemto::business
