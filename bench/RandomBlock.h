#pragma once

// Input of the throughput benchmarks: `size` pseudo-random bytes, the same
// for every run (the generator is seeded with the size), made once per size.

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

inline const std::vector<uint8_t>& randomBlock(size_t size)
{
    static std::map<size_t, std::vector<uint8_t>> blocks;
    std::vector<uint8_t>& data = blocks[size];
    if (data.size() != size) {
        std::mt19937 rng(static_cast<uint32_t>(size));
        data.resize(size);
        for (auto& b : data) {
            b = static_cast<uint8_t>(rng());
        }
    }
    return data;
}
