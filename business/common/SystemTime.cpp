#include "common/SystemTime.h"

#include <chrono>

namespace zemto::business {

int64_t __getSystemTime()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string __getCurrentSystemTime(int32_t n)
{
    // The clock in milliseconds is about 1.7e12, so the product stays far
    // below the 64-bit limit.
    return std::to_string(__getSystemTime() * 1000 + n);
}

} // namespace zemto::business
