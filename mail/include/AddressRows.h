#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Text rules of the address-book lists, without the toolkit: initials and
// badges, colour texts, title shortening, the department path behind the
// breadcrumb and where each breadcrumb label goes. Names are UTF-8 and are
// always cut at whole characters.
namespace zemto::mail {

// The UTF-8 characters of a text, one entry each. A byte that does not start
// a well-formed sequence is one entry on its own, so nothing is dropped.
std::vector<std::string> utf8Characters(const std::string& text);

// The leading decimal number of a text (blanks and a sign allowed first, as
// strtol reads it); 0 when there is none or it does not fit.
long leadingNumber(const std::string& text);

// The initials in a person's badge: an ASCII name gives its first two
// letters, any other its last two characters; a name of one character gives
// itself and an empty name the empty text.
std::string nameInitials(const std::string& name);

// The first character of a name (empty for an empty name).
std::string firstCharacter(const std::string& name);

// The badge of an employee listed from the organisation JSON: the name cut
// before its first "0", then, from three characters on, without its first
// character.
std::string jsonEmployeeBadge(const std::string& name);

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// "rrggbb" in lower-case hexadecimal, two digits each.
std::string colourHex(const Rgb& colour);

// Reads a badge colour text: six or more characters give red, green and blue
// from the pairs 1-2, 3-4, 5-6; four give red and green with blue 0; one,
// two, three or five give red from the first pair only. Each component is
// the pair's leading hexadecimal number modulo 256 (0 without one). An empty
// text keeps `current`.
Rgb parseColourHex(const std::string& text, const Rgb& current);

// The colour of a tree row, "r,g,b" in decimal: with three or more pieces
// the leading numbers of the first three modulo 256, else black.
Rgb parseColourTriple(const std::string& text);

// The tree's number text: "(n)" for a non-zero leading number n, else "".
std::string treeNumberText(const std::string& text);

// The title shortening of the tree renderer: a title of only ASCII letters
// and the ideographs U+4E00-U+9FA5 is cut from 8 characters on to its first
// 7 plus "..."; any other title from 25 characters on to its first 24 plus
// "...". Returns whether it cut; `title` is changed only then.
bool shortenTitle(std::string& title);

// A department as the breadcrumb walk reads it.
struct DepartmentEntry {
    std::string id;
    std::string name;
    std::string parentId;
};

// The departments from the top level down to one department.
struct DepartmentPath {
    std::vector<std::string> names;
    std::vector<std::string> ids;
};

// Walks from `departmentId` up through the parents, scanning the list
// round from where the last match was found, until a parent "-1" or "".
// The walk ends with the labels found so far when the sought id is missing
// (a whole round without a match) or when an id comes round a second time
// (the parents form a loop). An empty id gives an empty path.
DepartmentPath departmentPath(const std::vector<DepartmentEntry>& departments, const std::string& departmentId);

// Where the breadcrumb puts its labels: in the first row while the summed
// label widths stay at most 400 pixels, then every further label in the
// second row.
class BreadcrumbLayout {
public:
    static constexpr int kWidthPad = 15;
    static constexpr int kHeightPad = 10;
    static constexpr int kFirstRowLimit = 400;

    struct Placement {
        bool secondRow = false;
        // Index within its row, in front of the row's stretch spacer.
        std::size_t position = 0;
    };

    // Places the next label, `textWidth` wide before padding.
    Placement place(int textWidth);
    void clear() { *this = BreadcrumbLayout(); }

    std::size_t labels() const { return m_labels; }
    std::size_t firstRowCount() const { return m_firstRow; }
    int summedWidth() const { return m_sum; }

private:
    std::size_t m_labels = 0;
    std::size_t m_firstRow = 0;
    int m_sum = 0;
};

// The list with its first `count` entries sorted byte-wise ascending; the
// rest stays in place. A count past the end sorts the whole list.
std::vector<std::string> sortFirst(std::size_t count, std::vector<std::string> texts);

} // namespace zemto::mail
