/*
 * Serves random numbers from one heap-allocated device reader.
 */
#include "utils/Random.h"

namespace mivat::utils {

Random::Random() : device_("/dev/urandom") {}

uint32_t Random::operator()()
{
    return static_cast<uint32_t>(device_());
}

// Static initialisers in other files may run before this one.
Random& rnd = *new Random;

} // namespace mivat::utils
