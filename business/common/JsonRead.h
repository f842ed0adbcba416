#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace zemto::business {

// Reads a JSON text that came from outside (a server reply, a page, a host).
// Comments are allowed. False, with `out` null, when the text is not JSON,
// or nests deeper than the reader's limit: jsoncpp throws for that, and a
// text too deep is as bad as one that does not parse.
bool readOutsideJson(std::string_view text, Json::Value& out);

// A member of a JSON object as text: strings as they are, whole numbers in
// decimal (user ids arrive as numbers), anything else, nothing, or a value
// that is not an object as "".
std::string memberText(const Json::Value& object, const char* name);

} // namespace zemto::business
