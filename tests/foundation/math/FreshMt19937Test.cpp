// The shortcut for the first output of a freshly seeded MT19937 must agree
// with the standard engine for every seed.

#include "math/FreshMt19937.h"

#include <gtest/gtest.h>

#include <random>

namespace mivat::math::bigint::detail {
namespace {

TEST(FreshMt19937, MatchesTheStandardEngine)
{
    for (uint32_t seed : {0u, 1u, 5489u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        std::mt19937 engine(seed);
        EXPECT_EQ(firstOutputOfFreshMt19937(seed), engine()) << seed;
    }
    // Seeds spread over the whole range, low and high bits alike.
    for (uint32_t i = 0; i < 20000; ++i) {
        const uint32_t seed = i * 2654435761u;
        std::mt19937 engine(seed);
        ASSERT_EQ(firstOutputOfFreshMt19937(seed), engine()) << seed;
    }
}

} // namespace
} // namespace mivat::math::bigint::detail
