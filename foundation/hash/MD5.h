#pragma once

#include <cstdint>
#include <string>

namespace mivat::hash {

// The MD5 message digest (RFC 1321). The object has no state: every digest
// runs on a context of its own, so any number of threads may share one.
class MD5 {
public:
    // The running state of one digest.
    struct md5_context {
        uint32_t total[2];   // input bits fed so far, modulo 2^64, low word first
        uint32_t state[4];   // chaining value A, B, C, D
        uint8_t buffer[64];  // input bytes that do not yet fill a block
    };

    MD5() = default;

    // The digest of `length` bytes at `data` as 32 lowercase hexadecimal characters.
    std::string GenerateMD5(const void* data, uint64_t length) const;

    // The 16 digest bytes, in memory order, each printed as "%02x".
    std::string toString(const uint32_t* digest) const;

    void md5_starts(md5_context& ctx) const;
    // Completes a buffered block first, then digests whole blocks straight
    // from `data`, then buffers the rest.
    void md5_update(md5_context& ctx, const void* data, uint64_t length) const;
    // One compression step over a 64-byte block.
    void md5_process(md5_context& ctx, const uint8_t* block) const;
    // Appends the padding and the bit count and writes the 16 digest bytes.
    void md5_finish(md5_context& ctx, uint8_t* digest) const;
};

// Each file that includes this header has its own helper object to call.
[[maybe_unused]] static MD5 MD5Utils;

} // namespace mivat::hash
