#pragma once

#include <cstdint>

namespace mivat::math::bigint::detail {

// The first output of a std::mt19937 freshly constructed from seed, i.e.
// std::mt19937(seed)(). Every random word of BigInt comes from such a fresh
// engine; the first output depends only on state words 0, 1 and 397, so the
// rest of the 624-word state and its full twist are never built.
uint32_t firstOutputOfFreshMt19937(uint32_t seed);

} // namespace mivat::math::bigint::detail
