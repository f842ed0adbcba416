#pragma once

#include <string>

// The call that inserts a table into the mail editor's page, built from what
// the user typed in the table dialog. Only well-formed numbers and sizes get
// through, and the texts go in as script string literals, so nothing typed
// can change what the call does. Texts are UTF-8.
namespace zemto::mail {

struct TableInput {
    std::string rows;        // an integer 1-99
    std::string columns;     // an integer 1-99
    std::string width;       // N, N% or Npx; N alone means N%
    std::string borderWidth; // an integer 0-99 (pixels)
    std::string borderColour; // "#RRGGBB", or empty when none was picked
};

// The script, or the empty text when an input is refused; `problem` then
// names the first refused input, as the dialog tells the user.
std::string buildTableScript(const TableInput& input, std::string& problem);

} // namespace zemto::mail
