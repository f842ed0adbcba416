/*
 * Checks the typed table settings and turns them into one create_table call for the page. The
 * fields are tested one after another, and the first that fails ends the work with a message and
 * an empty script. Numbers and width are written anew from their parsed values, so of the typed
 * text only a colour that passed hexColour goes into the script as it came.
 */
#include "TableScript.h"

#include "PageText.h"

namespace zemto::mail {

namespace {

// Signs, spaces and decimal points all fail, and so does an empty text, which std::stoi would
// answer with an exception.
bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A whole number from `low` to `high`, written without a sign; leading zeros
// are allowed, at most four digits.
bool smallNumber(const std::string& text, int low, int high, int& value)
{
    // The length is tested before the conversion, so std::stoi sees 9999 at most and cannot
    // overflow. "007" gives 7, but "00001" is refused for its five digits.
    if (!allDigits(text) || text.size() > 4)
        return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}

// Short forms such as #fff and colour names are refused.
bool hexColour(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The size test must come first: with a text shorter than the tail, the unsigned subtraction would
// wrap round and compare would throw.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The width as the page takes it: N% or Npx, N a whole number 1-9999.
bool tableWidth(const std::string& typed, std::string& width)
{
    std::string number = typed;
    // A bare number counts as a percentage: "50" becomes "50%", "050%" also becomes "50%", and
    // "300px" stays as it is. "%" alone leaves an empty number, which is refused.
    std::string unit = "%";
    if (endsWith(typed, "%")) {
        number = typed.substr(0, typed.size() - 1);
    } else if (endsWith(typed, "px")) {
        number = typed.substr(0, typed.size() - 2);
        unit = "px";
    }
    int value = 0;
    if (!smallNumber(number, 1, 9999, value))
        return false;
    width = std::to_string(value) + unit;
    return true;
}

} // namespace

// An empty result means failure with `problem` set; on success `problem` is cleared. With several
// wrong fields only the first in the order below is reported.
std::string buildTableScript(const TableInput& input, std::string& problem)
{
    int rows = 0;
    int columns = 0;
    int border = 0;
    std::string width;
    if (!smallNumber(input.rows, 1, 99, rows)) {
        problem = "行数应为1到99之间的整数";
        return std::string();
    }
    if (!smallNumber(input.columns, 1, 99, columns)) {
        problem = "列数应为1到99之间的整数";
        return std::string();
    }
    if (!tableWidth(input.width, width)) {
        problem = "表格宽度应为数字、百分比或像素值，例如 50%、300px";
        return std::string();
    }
    if (!smallNumber(input.borderWidth, 0, 99, border)) {
        problem = "边框宽度应为0到99之间的整数";
        return std::string();
    }
    // An empty colour is allowed: the style then names none and the page applies its default.
    if (!input.borderColour.empty() && !hexColour(input.borderColour)) {
        problem = "边框颜色无效";
        return std::string();
    }
    problem.clear();
    const std::string style = "border: " + std::to_string(border) + "px solid " + input.borderColour;
    return "create_table(" + std::to_string(rows) + "," + std::to_string(columns) + "," +
           zemto::appcentre::scriptString(width) + "," + zemto::appcentre::scriptString(style) + ");";
}

} // namespace zemto::mail
