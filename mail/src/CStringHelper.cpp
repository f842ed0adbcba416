#include "CStringHelper.h"

namespace {

std::string trimBlanks(const std::string& piece)
{
    const size_t first = piece.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = piece.find_last_not_of(' ');
    return piece.substr(first, last - first + 1);
}

} // namespace

std::vector<std::string> CStringHelper::split(std::string text, std::string delimiter) const
{
    std::vector<std::string> pieces;
    if (text.empty() || delimiter.empty())
        return pieces;
    // Closing the text with a delimiter makes the last piece end like every other.
    text += delimiter;
    size_t position = 0;
    while (position < text.size()) {
        const size_t end = text.find(delimiter, position);
        // Only a tail shorter than the delimiter can lack one (the text's own
        // end overlapping the appended delimiter); it is not a piece.
        if (end == std::string::npos)
            break;
        std::string piece = trimBlanks(text.substr(position, end - position));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        position = end + delimiter.size();
    }
    return pieces;
}

bool CStringHelper::strncasecmp(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        // Plain ASCII folding: the C library's toupper would follow the
        // process locale.
        const unsigned char ux = (x >= 'a' && x <= 'z') ? x - 32 : x;
        const unsigned char uy = (y >= 'a' && y <= 'z') ? y - 32 : y;
        if (ux != uy)
            return false;
    }
    return true;
}
