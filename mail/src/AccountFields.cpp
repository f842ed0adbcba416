/*
 * Reads account settings held as text into ints, a leading whole number and a choice index, both
 * falling back to 0 for text they cannot use.
 */
#include "AccountFields.h"

#include <climits>

namespace zemto::mail {

int leadingMinutes(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // Accumulated as a negative number, whose range includes INT_MIN.
    long long value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        value = value * 10 - (text[at] - '0');
        // Checked after each digit, so the long long cannot overflow however many digits follow.
        if (value < static_cast<long long>(INT_MIN))
            return 0;
    }
    if (!digits)
        return 0;
    // 2147483648 without a minus has no int form; with one it is INT_MIN.
    if (!negative && value == static_cast<long long>(INT_MIN))
        return 0;
    return static_cast<int>(negative ? value : -value);
}

int verifyChoiceIndex(const std::string& text)
{
    if (text == "自定义")
        return 1;
    if (text == "不需要验证")
        return 2;
    return 0;
}

} // namespace zemto::mail
