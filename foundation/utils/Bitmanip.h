#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace mivat::utils {

// Stores values into a byte vector, most significant byte first. The vector
// grows with zero bytes when the value reaches past its end, so a write at
// the current size appends and a write at an earlier position patches in place.
class Bitmanip {
public:
    // Stores `value` at `position` and returns the number of bytes stored.
    // Integers (and bool, stored as 0 or 1) take their width in two's
    // complement; a string stores its bytes unchanged and returns its length.
    template <typename T>
    static uint64_t write(const T& value, std::vector<uint8_t>& target, uint64_t position)
    {
        if constexpr (std::is_same_v<T, std::string>) {
            reserve(target, position, value.size());
            for (uint64_t i = 0; i < value.size(); ++i) {
                target[position + i] = static_cast<uint8_t>(value[i]);
            }
            return value.size();
        } else {
            static_assert(isWritable<T>,
                          "Bitmanip writes char, unsigned char, bool, short, unsigned short, int, "
                          "unsigned int, long long and unsigned long long only");
            constexpr uint64_t width = sizeof(T);
            using Unsigned = std::make_unsigned_t<std::conditional_t<std::is_same_v<T, bool>, unsigned char, T>>;
            const Unsigned bits = static_cast<Unsigned>(value);
            reserve(target, position, width);
            for (uint64_t i = 0; i < width; ++i) {
                const unsigned shift = static_cast<unsigned>(8 * (width - 1 - i));
                target[position + i] = static_cast<uint8_t>(bits >> shift);
            }
            return width;
        }
    }

private:
    // Exactly the fixed-width types of the wire format. `long` and
    // `unsigned long` are left out on purpose: the wire names 64-bit fields
    // `long long`, and on LP64 systems `uint64_t` is a different type.
    template <typename T>
    static constexpr bool isWritable =
        std::is_same_v<T, char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, bool> ||
        std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
        std::is_same_v<T, unsigned int> || std::is_same_v<T, long long> ||
        std::is_same_v<T, unsigned long long>;

    static void reserve(std::vector<uint8_t>& target, uint64_t position, uint64_t width)
    {
        if (target.size() < position + width) {
            target.resize(position + width, 0);
        }
    }
};

} // namespace mivat::utils
