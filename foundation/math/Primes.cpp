#include "math/Primes.h"

namespace mivat::math::bigint {

namespace {

// Sieve of the odd numbers below 65536, evaluated by the compiler so that
// the table is constant data without a hand-written list.
constexpr std::array<uint32_t, 6543> makePrimes()
{
    constexpr uint32_t kLimit = 65536;
    std::array<bool, kLimit / 2> oddComposite{}; // entry i stands for 2i + 1
    for (uint32_t p = 3; p * p < kLimit; p += 2) {
        if (oddComposite[p / 2])
            continue;
        for (uint32_t m = p * p; m < kLimit; m += 2 * p)
            oddComposite[m / 2] = true;
    }
    std::array<uint32_t, 6543> table{};
    std::size_t count = 0;
    table[count++] = 2;
    for (uint32_t i = 1; i < kLimit / 2; ++i) {
        if (!oddComposite[i])
            table[count++] = 2 * i + 1;
    }
    table[count] = 65537;
    return table;
}

constexpr std::array<uint32_t, 6543> kPrimes = makePrimes();
static_assert(kPrimes[2047] == 17863 && kPrimes[6541] == 65521 && kPrimes[6542] == 65537,
              "prime table layout");

} // namespace

const std::array<uint32_t, 6543> Primes = kPrimes;

} // namespace mivat::math::bigint
