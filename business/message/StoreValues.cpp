/*
 * Turns texts and JSON members from outside into values by checking them first, so bad input comes
 * back as false or an empty text.
 */
#include "message/StoreValues.h"

#include <cerrno>
#include <cstdlib>

namespace zemto::business {

const std::string g_zemtoDefalutName = "Zemto会员";

bool parseDecimal(const std::string& text, int64_t& value)
{
    size_t digitsFrom = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        digitsFrom = 1;
    if (digitsFrom == text.size())
        return false;
    // strtoll alone would skip leading blanks and stop quietly inside "12x"; this loop refuses
    // both.
    for (size_t i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    // Only sign and digits remain, so strtoll reads all of it; errno tells
    // an overflow.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    // 9223372036854775808, one past the range, ends here with `value` untouched.
    if (errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

std::string jsonMemberText(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return "";
    const Json::Value& member = object[key];
    if (member.isString())
        return member.asString();
    if (member.isInt64())
        return std::to_string(member.asInt64());
    // Reached only by integers above 2^63-1, since isInt64 takes the smaller ones.
    if (member.isUInt64())
        return std::to_string(member.asUInt64());
    return "";
}

} // namespace zemto::business
