/*
 * Prepares address-list texts for display: badges, shortened titles, colours, counts and the
 * department path with its breadcrumb placement. Cuts in non-ASCII text go by the sequences
 * sequenceLength finds, so a cut falls between characters and a stray byte counts as one of its
 * own. Number texts that cannot be read become 0. BreadcrumbLayout alone keeps state between
 * calls, so its labels must be placed in display order.
 */
#include "AddressRows.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace zemto::mail {

namespace {

// Length of the UTF-8 sequence starting at `pos`, or 1 for a byte that does
// not start a well-formed one.
std::size_t sequenceLength(const std::string& text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so those bytes
    // stand alone.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // Must come before the loop, which would otherwise read past a text that ends inside a
    // character.
    if (length == 1 || pos + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80)
            return 1;
    return length;
}

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The code point of one character from utf8Characters (0 for a stray byte).
unsigned codePoint(const std::string& character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1)
        return lead < 0x80 ? lead : 0;
    // The shift drops the length marker of the lead byte: for E5 A7 93 the mask is 0x0F, and the
    // value grows from 5 to 0x167 to 0x59D3.
    unsigned value = lead & (0xFF >> (character.size() + 1));
    for (std::size_t k = 1; k < character.size(); ++k)
        value = (value << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
    return value;
}

bool letterOrIdeograph(const std::string& character)
{
    const unsigned c = codePoint(character);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x4E00 && c <= 0x9FA5);
}

std::string joinCharacters(const std::vector<std::string>& characters, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t k = from; k < to && k < characters.size(); ++k)
        out += characters[k];
    return out;
}

int hexPair(const std::string& pair)
{
    char* end = nullptr;
    const long value = std::strtol(pair.c_str(), &end, 16);
    if (end == pair.c_str())
        return 0;
    // strtol accepts a sign, so "-1" arrives as -1 and wraps to 255; the result stays within 0 to
    // 255.
    return static_cast<int>(((value % 256) + 256) % 256);
}

} // namespace

std::vector<std::string> utf8Characters(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = sequenceLength(text, pos);
        out.push_back(text.substr(pos, length));
        pos += length;
    }
    return out;
}

long leadingNumber(const std::string& text)
{
    // strtol leaves errno alone on success, so an old ERANGE would turn a good number into 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE)
        return 0;
    return value;
}

// An ASCII name gives its first two characters, any other its last two: "Anna" becomes "An", "王小明"
// becomes "小明". Shorter names come back whole.
std::string nameInitials(const std::string& name)
{
    if (isAscii(name))
        return name.substr(0, 2);
    const std::vector<std::string> characters = utf8Characters(name);
    const std::size_t from = characters.size() > 2 ? characters.size() - 2 : 0;
    return joinCharacters(characters, from, characters.size());
}

std::string firstCharacter(const std::string& name)
{
    if (name.empty())
        return std::string();
    return name.substr(0, sequenceLength(name, 0));
}

std::string jsonEmployeeBadge(const std::string& name)
{
    // Without a '0', find returns npos and substr keeps the whole name.
    std::string badge = name.substr(0, name.find('0'));
    const std::vector<std::string> characters = utf8Characters(badge);
    // From three characters on the first is dropped, so "王小明" gives "小明".
    if (characters.size() >= 3)
        return joinCharacters(characters, 1, characters.size());
    return badge;
}

std::string colourHex(const Rgb& colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
    return text;
}

Rgb parseColourHex(const std::string& text, const Rgb& current)
{
    if (text.empty())
        return current;
    Rgb colour;
    const std::size_t n = text.size();
    colour.red = hexPair(text.substr(0, 2));
    // Six or more characters set all three components, exactly four set red and green, any other
    // length red alone; the rest keep Rgb's defaults.
    if (n >= 6) {
        colour.green = hexPair(text.substr(2, 2));
        colour.blue = hexPair(text.substr(4, 2));
    } else if (n == 4) {
        colour.green = hexPair(text.substr(2, 2));
    }
    return colour;
}

Rgb parseColourTriple(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The added comma closes the last piece like the others, so nothing is left over after the
    // loop.
    const std::string padded = text + ",";
    for (std::size_t comma = padded.find(','); comma != std::string::npos; comma = padded.find(',', start)) {
        std::string piece = padded.substr(start, comma - start);
        const auto first = piece.find_first_not_of(' ');
        if (first != std::string::npos)
            pieces.push_back(piece.substr(first));
        start = comma + 1;
    }
    if (pieces.size() < 3)
        return Rgb();
    auto component = [](const std::string& piece) {
        // Out-of-range numbers wrap: 300 gives 44 and -1 gives 255.
        return static_cast<int>(((leadingNumber(piece) % 256) + 256) % 256);
    };
    return Rgb{component(pieces[0]), component(pieces[1]), component(pieces[2])};
}

std::string treeNumberText(const std::string& text)
{
    const long n = leadingNumber(text);
    return n != 0 ? "(" + std::to_string(n) + ")" : std::string();
}

bool shortenTitle(std::string& title)
{
    const std::vector<std::string> characters = utf8Characters(title);
    const bool lettersOnly =
        !characters.empty() && std::all_of(characters.begin(), characters.end(), letterOrIdeograph);
    // A cut title keeps one character less than this limit: 7 when it holds only letters and
    // ideographs, 24 once a digit, blank or other character occurs.
    const std::size_t cutFrom = lettersOnly ? 8 : 25;
    if (characters.size() < cutFrom)
        return false;
    title = joinCharacters(characters, 0, cutFrom - 1) + "...";
    return true;
}

DepartmentPath departmentPath(const std::vector<DepartmentEntry>& departments, const std::string& departmentId)
{
    DepartmentPath path;
    // An empty list must leave here, since the loop indexes departments[0] and takes a remainder
    // by the size.
    if (departmentId.empty() || departments.empty())
        return path;
    std::unordered_set<std::string> seen;
    std::string cur = departmentId;
    std::size_t i = 0;
    std::size_t sinceMatch = 0;
    while (true) {
        const DepartmentEntry& entry = departments[i];
        if (entry.id == cur) {
            if (!seen.insert(entry.id).second)
                break; // the parents lead back to a department already on the path
            // The walk climbs from child to parent, so inserting at the front leaves the topmost
            // department first.
            path.ids.insert(path.ids.begin(), entry.id);
            path.names.insert(path.names.begin(), entry.name);
            cur = entry.parentId;
            sinceMatch = 0;
        } else if (++sinceMatch >= departments.size()) {
            break; // a whole round without the sought id
        }
        if (cur == "-1" || cur.empty())
            break;
        // The search wraps round because a parent may stand before or after its child in the list.
        i = (i + 1) % departments.size();
    }
    return path;
}

BreadcrumbLayout::Placement BreadcrumbLayout::place(int textWidth)
{
    Placement placement;
    const std::size_t k = m_labels++;
    m_sum += textWidth + kWidthPad;
    if (m_sum > kFirstRowLimit) {
        placement.secondRow = true;
        // The sum is not reset for the second row, so with non-negative widths later labels land
        // there too and m_firstRow stays fixed. With three labels in the first row, the fourth has
        // k = 3 and gets position 0.
        placement.position = k - m_firstRow;
    } else {
        placement.position = k;
        ++m_firstRow;
    }
    return placement;
}

std::vector<std::string> sortFirst(std::size_t count, std::vector<std::string> texts)
{
    // Keeps the end iterator below inside the vector; texts beyond the count keep their places.
    count = std::min(count, texts.size());
    std::stable_sort(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count));
    return texts;
}

} // namespace zemto::mail
