#include "utils/RegexSplit.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace mivat::utils {

void splitString(const std::string& text, std::vector<SplitResult>& pieces,
                 const regex::CRegexpT<char>& expression, bool withDelimiters)
{
    pieces.clear();
    // The matcher counts in int; a longer text is matched over its first
    // INT_MAX bytes and the rest becomes part of the last piece.
    const size_t scanned = std::min(std::strlen(text.c_str()), static_cast<size_t>(INT_MAX));
    const int length = static_cast<int>(scanned);

    regex::CContext context;
    int64_t position = 0;   // end of the last match
    int searchFrom = 0;     // where the next search starts; grows every round
    regex::MatchResultT match = expression.Match(text.c_str(), length, -1, &context);
    while (match.IsMatched() && match.GetStart() >= searchFrom) {
        const int start = match.GetStart();
        const int end = match.GetEnd();
        pieces.push_back({position, start - position});
        if (withDelimiters)
            pieces.push_back({start, end - start});
        position = end;
        // An empty match would be found again at the same place.
        searchFrom = end > start ? end : end + 1;
        match = expression.Match(text.c_str(), length, searchFrom, &context);
    }
    if (position != static_cast<int64_t>(text.size()))
        pieces.push_back({position, static_cast<int64_t>(text.size()) - position});
}

} // namespace mivat::utils
