/*
 * Reads the texts of a page command into the ids, numbers and path parts its handler needs.
 * Malformed ids give nullopt; a missing argument or folder gives empty strings.
 */
#include "PageCommands.h"

#include "utils/Utils.h"

#include <limits>

namespace zemto::appcentre {

std::string commandArgument(const PageTexts& texts)
{
    // The argument is the second text; the first is skipped.
    return texts.size() >= 2 ? texts[1] : std::string();
}

std::optional<ApplicationIds> applicationIdsOf(const std::string& argument)
{
    std::vector<std::string> parts;
    mivat::utils::splitString(argument, parts, ",");
    std::vector<std::string> pieces;
    for (const std::string& part : parts) {
        std::string piece = mivat::utils::trim(part);
        // Empty pieces are dropped before counting: "4, 7,,9" gives 4, 7 and 9. Pieces after the
        // third are ignored.
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    }
    if (pieces.size() < 3)
        return std::nullopt;
    return ApplicationIds{pieces[0], pieces[1], pieces[2]};
}

std::optional<uint64_t> applicationIdOf(const std::string& argument)
{
    if (argument.empty())
        return std::nullopt;
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (const char c : argument) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, as unsigned overflow would wrap silently. After
        // 1844674407370955161 a digit 5 still fits, a 6 is refused.
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::pair<std::string, std::string> folderAndNameOf(const std::string& source)
{
    const size_t slash = source.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), std::string()};
    return {source.substr(0, slash), source.substr(slash + 1)};
}

} // namespace zemto::appcentre
