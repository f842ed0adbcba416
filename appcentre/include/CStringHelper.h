#pragma once

#include <string>
#include <vector>

// Text helpers shared by the application centre and the mail windows.
class CStringHelper {
public:
    // The pieces of `text` between occurrences of `delimiter`, in order, each
    // trimmed of blanks (the byte 0x20 only: tabs and line breaks stay) and
    // empty pieces dropped. An empty text or an empty delimiter gives no
    // piece. Bytes are not interpreted, so UTF-8 passes through unchanged.
    std::vector<std::string> split(std::string text, std::string delimiter) const;
};
