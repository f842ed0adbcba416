#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// Reading numbers and texts that reach the message store from outside
// (C callers, JSON from a front end, columns of rows) without exceptions.
namespace zemto::business {

// The text that stands for an empty conversation name: "Zemto会员".
extern const std::string g_zemtoDefalutName;

// Parses the whole text as a decimal integer: an optional "-" or "+" and
// one or more digits, nothing else (no blanks), within the 64-bit range.
// False, with `value` unchanged, for anything else.
bool parseDecimal(const std::string& text, int64_t& value);

// Member `key` of a JSON object as text: a string as it is, an integer as
// its decimal text, anything else (missing, null, fraction, bool, array,
// object) as "". A value that is not an object gives "".
std::string jsonMemberText(const Json::Value& object, const char* key);

} // namespace zemto::business
