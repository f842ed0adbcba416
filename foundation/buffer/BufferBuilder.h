#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "container/Any.h"
#include "utils/Bitmanip.h"

namespace mivat::buffer {

// Field tags of the packet body. A tag not listed here carries no value.
namespace tag {
constexpr uint8_t Char = 1;
constexpr uint8_t UChar = 2;
constexpr uint8_t Short = 3;
constexpr uint8_t UShort = 4;
constexpr uint8_t Int = 5;
constexpr uint8_t UInt = 6;
constexpr uint8_t LongLong = 7;
constexpr uint8_t ULongLong = 8;
constexpr uint8_t Float = 32;
constexpr uint8_t Double = 33;
constexpr uint8_t LongDouble = 34;
constexpr uint8_t Bool = 48;
constexpr uint8_t UCharAlt = 64; // second tag of unsigned char, accepted when reading
constexpr uint8_t String = 65;
} // namespace tag

// The 16-byte image of a long double field: six unused bytes, the 16-bit
// sign-and-exponent word and the 64-bit significand with its explicit
// integer bit (80-bit extended precision), each most significant byte first.
struct ExtendedImage {
    uint16_t signExponent = 0;
    uint64_t significand = 0;
};
ExtendedImage toExtended(long double value);
long double fromExtended(const ExtendedImage& image);

// Appends tagged big-endian fields to a byte vector it does not own.
class BufferBuilder {
public:
    explicit BufferBuilder(std::vector<uint8_t>* buffer) : buffer_(buffer) {}

    // Later writes go to `buffer`.
    void setBuffer(std::vector<uint8_t>* buffer) { buffer_ = buffer; }

    // Appends one field: the type's tag when `withTag` is set, then the value.
    // A string is preceded by its length when `withLength` is set and
    // `lengthWidth` > 0: 16 bits (the length's low 16 bits) for width 2,
    // 32 bits otherwise. Returns the string's length, or the number of value
    // bytes for the other types.
    template <typename T>
    uint64_t put(const T& value, bool withTag, bool withLength, int lengthWidth)
    {
        static_assert(container::Any::isValueType<T>,
                      "fields are one of the thirteen wire value types; name 64-bit integers "
                      "`long long` / `unsigned long long`");
        std::vector<uint8_t>& out = *buffer_;
        if (withTag) {
            out.push_back(tagOf<T>());
        }
        if constexpr (std::is_same_v<T, std::string>) {
            if (withLength && lengthWidth > 0) {
                if (lengthWidth == 2) {
                    utils::Bitmanip::write(static_cast<unsigned short>(value.size()), out, out.size());
                } else {
                    utils::Bitmanip::write(static_cast<unsigned int>(value.size()), out, out.size());
                }
            }
            return utils::Bitmanip::write(value, out, out.size());
        } else if constexpr (std::is_same_v<T, float>) {
            static_assert(sizeof(float) == 4, "float must be IEEE 754 single precision");
            unsigned int bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            return utils::Bitmanip::write(bits, out, out.size());
        } else if constexpr (std::is_same_v<T, double>) {
            static_assert(sizeof(double) == 8, "double must be IEEE 754 double precision");
            unsigned long long bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            return utils::Bitmanip::write(bits, out, out.size());
        } else if constexpr (std::is_same_v<T, long double>) {
            const ExtendedImage image = toExtended(value);
            out.insert(out.end(), 6, 0);
            utils::Bitmanip::write(static_cast<unsigned short>(image.signExponent), out, out.size());
            utils::Bitmanip::write(static_cast<unsigned long long>(image.significand), out, out.size());
            return 16;
        } else {
            return utils::Bitmanip::write(value, out, out.size());
        }
    }

    template <typename T>
    static constexpr uint8_t tagOf()
    {
        if constexpr (std::is_same_v<T, char>) return tag::Char;
        else if constexpr (std::is_same_v<T, unsigned char>) return tag::UChar;
        else if constexpr (std::is_same_v<T, short>) return tag::Short;
        else if constexpr (std::is_same_v<T, unsigned short>) return tag::UShort;
        else if constexpr (std::is_same_v<T, int>) return tag::Int;
        else if constexpr (std::is_same_v<T, unsigned int>) return tag::UInt;
        else if constexpr (std::is_same_v<T, long long>) return tag::LongLong;
        else if constexpr (std::is_same_v<T, unsigned long long>) return tag::ULongLong;
        else if constexpr (std::is_same_v<T, float>) return tag::Float;
        else if constexpr (std::is_same_v<T, double>) return tag::Double;
        else if constexpr (std::is_same_v<T, long double>) return tag::LongDouble;
        else if constexpr (std::is_same_v<T, bool>) return tag::Bool;
        else return tag::String;
    }

private:
    std::vector<uint8_t>* buffer_;
};

} // namespace mivat::buffer
