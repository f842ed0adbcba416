#pragma once

#include <cstdint>
#include <string>

namespace zemto::business {

// Milliseconds since 1970-01-01 00:00 UTC by the system clock.
int64_t __getSystemTime();

// The decimal text of __getSystemTime() * 1000 + n: the clock in
// milliseconds followed by three more digits that carry n.
std::string __getCurrentSystemTime(int32_t n);

} // namespace zemto::business
