#include "math/FreshMt19937.h"

namespace mivat::math::bigint::detail {

uint32_t firstOutputOfFreshMt19937(uint32_t seed)
{
    // Seeding: x[0] = seed, x[i] = 1812433253 * (x[i-1] ^ (x[i-1] >> 30)) + i.
    constexpr int kMiddle = 397;
    const uint32_t x0 = seed;
    uint32_t x1 = 0;
    uint32_t x = seed;
    for (uint32_t i = 1; i <= kMiddle; ++i) {
        x = 1812433253u * (x ^ (x >> 30)) + i;
        if (i == 1)
            x1 = x;
    }
    // The twist of word 0, then the tempering of the output.
    const uint32_t y = (x0 & 0x80000000u) | (x1 & 0x7FFFFFFFu);
    uint32_t z = x ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    z ^= z >> 11;
    z ^= (z << 7) & 0x9D2C5680u;
    z ^= (z << 15) & 0xEFC60000u;
    z ^= z >> 18;
    return z;
}

} // namespace mivat::math::bigint::detail
