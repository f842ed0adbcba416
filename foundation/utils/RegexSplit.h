#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "regex/Regexp.h"

namespace mivat::utils {

// One piece of a split text, as a byte offset and length into that text.
struct SplitResult {
    int64_t start = 0;
    int64_t length = 0;
};

// Cuts `text` at the matches of `expression` into `pieces` (cleared first):
// the text before each match, the match itself too when `withDelimiters` is
// set, and the rest after the last match when it is not empty. Pieces between
// adjacent matches have length 0. Matching stops at the first NUL byte of the
// text, while the last piece runs to the text's full length. After an empty
// match the search goes on one byte further, and a match that does not lie
// past the previous search start (as a right-to-left expression finds) ends
// the split, so every split ends.
void splitString(const std::string& text, std::vector<SplitResult>& pieces,
                 const regex::CRegexpT<char>& expression, bool withDelimiters);

} // namespace mivat::utils
