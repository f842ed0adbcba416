#pragma once

#include <cstdint>
#include <random>

namespace mivat::utils {

// Non-deterministic source of 32-bit numbers read from the system's random
// device. Each call is one independent read, so the object may be shared
// between threads without a lock.
class Random {
public:
    Random();
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    // One uniformly distributed unsigned 32-bit number.
    uint32_t operator()();

private:
    std::random_device device_;
};

// The library's one random device, opened on "/dev/urandom" at start-up.
// Callers seed a fresh std::mt19937 with one draw for each random value.
// Never destroyed (nor closed): a detached thread may still draw from it
// while the process exits.
extern Random& rnd;

} // namespace mivat::utils
