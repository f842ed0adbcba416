/*
 * Passes a finished call to the C host's hook as pointer and length pairs into the caller's
 * strings, or does nothing without one.
 */
#include "common/CallCompleted.h"

namespace zemto::business {

void (*__onCallCompleted)(const char*, int, int, const char*, int) = nullptr;

void _onCallCompleted(const std::string& command, int16_t code, const std::string& message)
{
    if (__onCallCompleted != nullptr) {
        __onCallCompleted(command.data(), static_cast<int>(command.size()), code, message.data(),
                          static_cast<int>(message.size()));
    }
}

} // namespace zemto::business
