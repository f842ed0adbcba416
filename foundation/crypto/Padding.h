#pragma once

#include <cstdint>

namespace mivat::crypto {

// How a block cipher brings data to whole blocks. The numbers are part of the
// interface: callers store and pass them as plain integers. Below, L is the
// data length, B the block size and n = B - (L mod B), from 1 to B.
enum PaddingMode : int {
    PaddingNone = 0,        // nothing added; L must be a non-zero multiple of B
    PaddingZeroCount = 1,   // n - 1 zero bytes, then the byte n
    PaddingRandomCount = 2, // n - 1 random bytes, then the byte n
    PaddingPkcs7 = 3,       // n bytes of value n
    PaddingPkcs5 = 4,       // same bytes as PaddingPkcs7
    PaddingZeros = 5,       // n zero bytes
    PaddingLength = 6,      // zero bytes, then L as a 32-bit big-endian number, to a multiple of 8
};

// The kinds of bytes the padding modes are built from.
enum PaddingStuff : int {
    StuffZero = 1,   // a zero byte
    StuffRandom = 2, // a random byte
    StuffCount = 3,  // the padding count n as one byte
    StuffLength = 4, // the data length L as a 32-bit big-endian number
};

// The error texts. They are thrown as bare `const char*` values; callers
// catch `const char*` and compare or log the text.
extern const char* const kErrorBlockSize; // "Invalid block size, which must be a multiple of 8."
extern const char* const kErrorDataSize;  // "Invalid data size, which must be a multiple of blockSize."
extern const char* const kErrorPaddingMode; // "Error Padding Mode."
extern const char* const kErrorParameterData; // "Invalid parameter: data."

// One padding mode: Filler is the kind of the filler bytes, Last the kind of
// the closing bytes. Instantiated for (1,3), (2,3), (3,3), (1,1) and (1,4).
template <PaddingStuff Filler, PaddingStuff Last>
struct PaddingImpl {
    // Copies len bytes from src to dst (which may be the same buffer), appends
    // the padding and returns the padded length. dst must hold len + blockSize
    // bytes (len + 11 for the length form).
    static uint64_t padding(const uint8_t* src, uint64_t len, uint64_t blockSize, uint8_t* dst);

    // Checks the padding at the end of len bytes and returns the data length.
    static uint64_t unpadding(const uint8_t* data, uint64_t len, uint64_t blockSize);
};

// Entry points that dispatch on the mode. Both throw one of the texts above.
class Padding {
public:
    // Copies len bytes from src to dst and pads them; returns the padded
    // length. src and dst may be the same buffer; no other overlap is allowed.
    // Room needed at dst: len for PaddingNone, len + blockSize for modes 1 to 5,
    // len + 11 for PaddingLength. Nothing is written when an error is thrown.
    static uint64_t padding(const uint8_t* src, uint64_t len, uint64_t blockSize, uint8_t* dst,
                            PaddingMode mode);

    // Returns the data length of len padded bytes; reads only data[0, len)
    // and changes nothing.
    static uint64_t unpadding(const uint8_t* data, uint64_t len, uint64_t blockSize, PaddingMode mode);
};

} // namespace mivat::crypto
