#include "buffer/BufferBuilder.h"

#include <cmath>
#include <limits>

namespace mivat::buffer {

namespace {
constexpr int kExponentBias = 16383;
constexpr uint16_t kExponentMax = 0x7FFF;
constexpr uint16_t kSignBit = 0x8000;
constexpr uint64_t kIntegerBit = 0x8000000000000000ULL;
constexpr uint64_t kQuietNan = 0xC000000000000000ULL;
} // namespace

// Built from the value's parts rather than its memory image, so the wire
// layout does not depend on how this platform stores a long double. Where the
// platform's significand is wider than 64 bits, the low bits are dropped.
ExtendedImage toExtended(long double value)
{
    ExtendedImage image;
    const uint16_t sign = std::signbit(value) ? kSignBit : 0;
    if (std::isnan(value)) {
        image.signExponent = static_cast<uint16_t>(sign | kExponentMax);
        image.significand = kQuietNan;
        return image;
    }
    const long double magnitude = std::fabs(value);
    if (std::isinf(magnitude)) {
        image.signExponent = static_cast<uint16_t>(sign | kExponentMax);
        image.significand = kIntegerBit;
        return image;
    }
    if (magnitude == 0) {
        image.signExponent = sign;
        return image;
    }
    int exponent = 0;
    // magnitude = fraction * 2^exponent with fraction in [0.5, 1), so
    // fraction * 2^64 lies in [2^63, 2^64) and keeps the integer bit on top.
    const long double fraction = std::frexp(magnitude, &exponent);
    uint64_t significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
    int biased = exponent - 1 + kExponentBias;
    if (biased <= 0) {
        // Below the normal range: denormal with exponent field 0.
        const int shift = 1 - biased;
        significand = shift >= 64 ? 0 : significand >> shift;
        biased = 0;
    } else if (biased >= kExponentMax) {
        image.signExponent = static_cast<uint16_t>(sign | kExponentMax);
        image.significand = kIntegerBit;
        return image;
    }
    image.signExponent = static_cast<uint16_t>(sign | static_cast<uint16_t>(biased));
    image.significand = significand;
    return image;
}

long double fromExtended(const ExtendedImage& image)
{
    const bool negative = (image.signExponent & kSignBit) != 0;
    const int biased = image.signExponent & kExponentMax;
    long double magnitude;
    if (biased == kExponentMax) {
        magnitude = (image.significand << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                                  : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // An exponent field of 0 means the denormal scale of 2^(1 - bias).
        const int exponent = (biased == 0 ? 1 : biased) - kExponentBias - 63;
        magnitude = std::ldexp(static_cast<long double>(image.significand), exponent);
    }
    return negative ? -magnitude : magnitude;
}

} // namespace mivat::buffer
