#pragma once

#include <string>

// Turning outside texts into pieces of the application page and of the
// scripts the program runs in it. Names, ids and icon paths come from the
// server's mirror and must never become markup, nor a name end the address
// of its icon; texts handed to page functions must never end their string
// literal.
namespace zemto::appcentre {

// Element text: &, < and > as character references.
std::string escapeHtmlText(const std::string& text);

// A double-quoted attribute value: escapeHtmlText plus the double quote.
std::string escapeHtmlAttribute(const std::string& text);

// The text as a double-quoted script string literal, in JSON string form:
// quote, backslash and control characters escaped, and <, >, &, U+2028 and
// U+2029 written as \u escapes so that the literal is safe in any script
// context. Bytes that are not valid UTF-8 become U+FFFD, so the result is
// always valid UTF-8 and survives the conversion to a toolkit string.
std::string scriptString(const std::string& text);

// An absolute file path as the path of an address: each piece between the
// slashes percent-encoded as a path segment (every byte but the ASCII
// letters, digits and "-._~" as %XX), the slashes kept. A "#", "?" or "%" in
// a file name would otherwise end the path or change the file it names.
std::string urlPathOf(const std::string& filePath);

// `function(<scriptString(argument)>)`, e.g. jumpUrl("...").
std::string scriptCall(const std::string& function, const std::string& argument);

} // namespace zemto::appcentre
