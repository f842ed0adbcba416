#pragma once

#include <cstdint>
#include <string>

namespace platform_double {

// A square PNG picture of `side` pixels: a field of the colour (red, green,
// blue) with a lighter square in its middle, as the demo's application icons
// and head picture. The bytes of a complete PNG file.
std::string squarePng(int side, uint8_t red, uint8_t green, uint8_t blue);

} // namespace platform_double
