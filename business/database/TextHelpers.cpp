#include "database/TextHelpers.h"

#include "utils/Utils.h"

#include <cctype>

namespace zemto::business {

int StringToLowerOrUpper(std::string& text, bool lower)
{
    // The classification functions take an unsigned char value; a plain char
    // above 0x7F would be negative and undefined for them.
    for (char& c : text) {
        const int byte = static_cast<unsigned char>(c);
        c = static_cast<char>(lower ? std::tolower(byte) : std::toupper(byte));
    }
    return 0;
}

int String2Lower(std::string& text)
{
    return StringToLowerOrUpper(text, true);
}

std::vector<std::string> splitStr(std::string text, std::string delimiter)
{
    std::vector<std::string> pieces;
    if (text.empty() || delimiter.empty())
        return pieces;
    text += delimiter;
    size_t start = 0;
    for (size_t found = text.find(delimiter); found != std::string::npos;
         found = text.find(delimiter, start)) {
        std::string piece = mivat::utils::trim(text.substr(start, found - start));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        start = found + delimiter.size();
    }
    return pieces;
}

} // namespace zemto::business
