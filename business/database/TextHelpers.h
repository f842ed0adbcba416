#pragma once

#include <string>
#include <vector>

// Text helpers of the local database's C interface, also used by the
// message store (e-mail comparison, lists of message ids).
namespace zemto::business {

// Maps every byte through the C library's lower-case (lower true) or
// upper-case mapping of the current locale. In the default locale only the
// ASCII letters change, so UTF-8 sequences stay intact. Returns 0.
int StringToLowerOrUpper(std::string& text, bool lower);

// StringToLowerOrUpper with lower true. Returns 0.
int String2Lower(std::string& text);

// The pieces of `text` between occurrences of `delimiter`, each trimmed of
// blanks, in order; empty pieces are dropped. An empty text or delimiter
// gives an empty list.
std::vector<std::string> splitStr(std::string text, std::string delimiter);

} // namespace zemto::business
