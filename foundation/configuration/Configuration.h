#pragma once

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace mivat {

// Read-only key=value file. Each line is split at its first "="; key and
// value are cleaned by trim_all; lines without "=" are skipped and the last
// line of a repeated key wins. Lines longer than 4095 bytes are handled in
// pieces of that size. A missing file is created empty; a file that cannot
// be read, and a path that names anything but a regular file (a named pipe,
// a device, a folder), read as an empty file, without waiting, and are left
// as they are.
class Configuration {
public:
    explicit Configuration(const std::string& path);

    // The value of `key` as T: text as is; numbers by stream input, with an
    // empty value read as 0 and unreadable text as 0; bool true exactly for
    // "1", "true", "True" and "TRUE". A missing key throws std::out_of_range.
    template <class T>
    T get(const std::string& key) const;

    // Removes, once each and in this order, the leading and then trailing
    // runs of: blanks, U+3000 (whole three-byte sequences only), tabs,
    // vertical tabs, CR/LF, CR, LF. Characters of an earlier pass that a
    // later pass uncovers stay.
    static std::string trim_all(const std::string& text);

private:
    const std::string& value(const std::string& key) const;

    std::map<std::string, std::string> values_;
};

template <class T>
T Configuration::get(const std::string& key) const
{
    const std::string& text = value(key);
    if constexpr (std::is_same_v<T, std::string>) {
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return text == "1" || text == "true" || text == "True" || text == "TRUE";
    } else {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, char>
                          && !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char>,
                      "Configuration::get reads text, bool and numbers wider than a byte");
        // Stream input leaves 0 for text that is not a number and the type's
        // limit for a number out of range.
        T result {};
        std::istringstream in(text.empty() ? std::string("0") : text);
        in >> result;
        return result;
    }
}

} // namespace mivat
