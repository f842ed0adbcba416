#pragma once

#include <string>
#include <vector>

// Text helpers of the mail code.
class CStringHelper {
public:
    // The pieces of `text` between occurrences of `delimiter`, in order, each
    // trimmed of blanks (the byte 0x20 only: tabs and line breaks stay) and
    // empty pieces dropped. An empty text or an empty delimiter gives no
    // piece. Bytes are not interpreted, so UTF-8 passes through unchanged.
    std::vector<std::string> split(std::string text, std::string delimiter) const;

    // True when both texts have the same length and are equal byte by byte
    // once ASCII letters are upper-cased: a whole-text comparison (charset
    // names), not a prefix one. Bytes above 0x7F compare as they are.
    static bool strncasecmp(const std::string& a, const std::string& b);
};
