#pragma once

#include <cstdint>
#include <string>

namespace zemto::business {

// Completion callback of a business call: command name, code, message text.
// Optional everywhere; a null callback is not called.
using CallCompleted = void (*)(const std::string& command, int16_t code, const std::string& message);

// Hook for C hosts: (command bytes, command length, code, message bytes,
// message length). Null until a host sets it.
extern void (*__onCallCompleted)(const char* command, int commandLength, int code,
                                 const char* message, int messageLength);

// Hands a completion to __onCallCompleted when it is set.
void _onCallCompleted(const std::string& command, int16_t code, const std::string& message);

// Calls `done` when it is given.
inline void notifyCompleted(CallCompleted done, const std::string& command, int16_t code,
                            const std::string& message)
{
    if (done != nullptr) {
        done(command, code, message);
    }
}

} // namespace zemto::business
