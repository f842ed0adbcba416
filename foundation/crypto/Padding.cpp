#include "crypto/Padding.h"

#include "crypto/Endian.h"
#include "utils/Random.h"

#include <cstring>
#include <random>

namespace mivat::crypto {

const char* const kErrorBlockSize = "Invalid block size, which must be a multiple of 8.";
const char* const kErrorDataSize = "Invalid data size, which must be a multiple of blockSize.";
const char* const kErrorPaddingMode = "Error Padding Mode.";
const char* const kErrorParameterData = "Invalid parameter: data.";

namespace {

void checkBlockSize(uint64_t blockSize)
{
    if (blockSize == 0 || blockSize % 8 != 0) {
        throw kErrorBlockSize;
    }
}

// A padded length is never 0 (every mode adds at least one byte or refuses
// empty data) and always a whole number of blocks.
void checkPaddedSize(uint64_t len, uint64_t blockSize)
{
    if (len == 0 || len % blockSize != 0) {
        throw kErrorDataSize;
    }
}

bool isModeKnown(PaddingMode mode)
{
    return mode >= PaddingNone && mode <= PaddingLength;
}

uint8_t randomByte()
{
    // A fresh generator per byte, seeded from the system's random device, so
    // that no generator state is shared between threads.
    std::mt19937 generator(utils::rnd());
    return static_cast<uint8_t>(generator());
}

uint8_t stuffByte(PaddingStuff kind, uint64_t count)
{
    switch (kind) {
    case StuffRandom:
        return randomByte();
    case StuffCount:
        return static_cast<uint8_t>(count);
    default:
        return 0;
    }
}

bool allBytesEqual(const uint8_t* begin, const uint8_t* end, uint8_t value)
{
    for (const uint8_t* p = begin; p < end; ++p) {
        if (*p != value) {
            return false;
        }
    }
    return true;
}

} // namespace

template <PaddingStuff Filler, PaddingStuff Last>
uint64_t PaddingImpl<Filler, Last>::padding(const uint8_t* src, uint64_t len, uint64_t blockSize,
                                            uint8_t* dst)
{
    checkBlockSize(blockSize);
    if (len > 0 && src != dst) {
        std::memmove(dst, src, len);
    }
    if constexpr (Last == StuffLength) {
        // Zero bytes, then the low 32 bits of the length, to a multiple of 8.
        const uint64_t zeros = (8 - (len + 4) % 8) % 8;
        std::memset(dst + len, 0, zeros);
        storeBE32(dst + len + zeros, static_cast<uint32_t>(len));
        return len + zeros + 4;
    } else {
        const uint64_t count = blockSize - len % blockSize; // 1 to blockSize
        uint8_t* pad = dst + len;
        for (uint64_t i = 0; i + 1 < count; ++i) {
            pad[i] = stuffByte(Filler, count);
        }
        pad[count - 1] = stuffByte(Last, count);
        return len + count;
    }
}

template <PaddingStuff Filler, PaddingStuff Last>
uint64_t PaddingImpl<Filler, Last>::unpadding(const uint8_t* data, uint64_t len, uint64_t blockSize)
{
    checkBlockSize(blockSize);
    checkPaddedSize(len, blockSize);
    // From here on len >= blockSize >= 8, so the last byte and the last four
    // bytes are inside the data.
    const uint8_t last = data[len - 1];

    if constexpr (Last == StuffLength) {
        const uint64_t stored = loadBE32(data + len - 4);
        if (stored == 0) {
            return 0;
        }
        if (stored > len - 4 || !allBytesEqual(data + stored, data + len - 4, 0)) {
            throw kErrorParameterData;
        }
        return stored;
    } else if constexpr (Last == StuffZero) {
        if (last != 0) {
            throw kErrorPaddingMode;
        }
        // Trailing zeros of the data cannot be told from the padding.
        uint64_t kept = len - 1;
        while (kept > 0 && data[kept - 1] == 0) {
            --kept;
        }
        return kept;
    } else {
        // A count above the block size would reach into the data (and past
        // the start of a one-block buffer). A count of 0 removes nothing: the
        // data are taken whole, as the format has always read them.
        const uint64_t count = last;
        if (count > blockSize) {
            throw kErrorPaddingMode;
        }
        if (count == 0) {
            return len;
        }
        const uint8_t* fillerBegin = data + len - count;
        const uint8_t* fillerEnd = data + len - 1;
        if constexpr (Filler == StuffZero) {
            if (!allBytesEqual(fillerBegin, fillerEnd, 0)) {
                throw kErrorPaddingMode;
            }
        } else if constexpr (Filler == StuffCount) {
            if (!allBytesEqual(fillerBegin, fillerEnd, last)) {
                throw kErrorPaddingMode;
            }
        }
        return len - count;
    }
}

template struct PaddingImpl<StuffZero, StuffCount>;
template struct PaddingImpl<StuffRandom, StuffCount>;
template struct PaddingImpl<StuffCount, StuffCount>;
template struct PaddingImpl<StuffZero, StuffZero>;
template struct PaddingImpl<StuffZero, StuffLength>;

uint64_t Padding::padding(const uint8_t* src, uint64_t len, uint64_t blockSize, uint8_t* dst,
                          PaddingMode mode)
{
    if (!isModeKnown(mode)) {
        throw kErrorPaddingMode;
    }
    checkBlockSize(blockSize);
    switch (mode) {
    case PaddingNone:
        // Checked before copying, so a refused call leaves dst untouched.
        checkPaddedSize(len, blockSize);
        if (src != dst) {
            std::memmove(dst, src, len);
        }
        return len;
    case PaddingZeroCount:
        return PaddingImpl<StuffZero, StuffCount>::padding(src, len, blockSize, dst);
    case PaddingRandomCount:
        return PaddingImpl<StuffRandom, StuffCount>::padding(src, len, blockSize, dst);
    case PaddingPkcs7:
    case PaddingPkcs5:
        return PaddingImpl<StuffCount, StuffCount>::padding(src, len, blockSize, dst);
    case PaddingZeros:
        return PaddingImpl<StuffZero, StuffZero>::padding(src, len, blockSize, dst);
    case PaddingLength:
        return PaddingImpl<StuffZero, StuffLength>::padding(src, len, blockSize, dst);
    }
    throw kErrorPaddingMode;
}

uint64_t Padding::unpadding(const uint8_t* data, uint64_t len, uint64_t blockSize, PaddingMode mode)
{
    if (!isModeKnown(mode)) {
        throw kErrorPaddingMode;
    }
    checkBlockSize(blockSize);
    checkPaddedSize(len, blockSize);
    switch (mode) {
    case PaddingNone:
        return len;
    case PaddingZeroCount:
        return PaddingImpl<StuffZero, StuffCount>::unpadding(data, len, blockSize);
    case PaddingRandomCount:
        return PaddingImpl<StuffRandom, StuffCount>::unpadding(data, len, blockSize);
    case PaddingPkcs7:
    case PaddingPkcs5:
        return PaddingImpl<StuffCount, StuffCount>::unpadding(data, len, blockSize);
    case PaddingZeros:
        return PaddingImpl<StuffZero, StuffZero>::unpadding(data, len, blockSize);
    case PaddingLength:
        return PaddingImpl<StuffZero, StuffLength>::unpadding(data, len, blockSize);
    }
    throw kErrorPaddingMode;
}

} // namespace mivat::crypto
