#pragma once

#include <array>
#include <cstdint>

namespace mivat::math::bigint {

// All 6542 primes below 65536 in ascending order (2, 3, 5, ... 65521),
// followed by 65537. Trial division uses the first 2048 entries (2 .. 17863).
extern const std::array<uint32_t, 6543> Primes;

} // namespace mivat::math::bigint
