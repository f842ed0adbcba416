// A pattern and a text from the input through the regular-expression
// splitter. Every split must end, and every piece must lie inside the text,
// in order, without overlapping the piece before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "regex/Regexp.h"
#include "utils/RegexSplit.h"

using mivat::regex::CRegexpT;
using mivat::utils::SplitResult;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Layout: flags (1 byte), pattern length (1 byte), pattern, text.
    if (size < 2)
        return 0;
    const int flags = data[0] & 0x0F;
    const bool withDelimiters = (data[0] & 0x10) != 0;
    const size_t patternLength = std::min<size_t>(data[1], size - 2);
    const std::string pattern(reinterpret_cast<const char*>(data + 2), patternLength);
    const std::string text(reinterpret_cast<const char*>(data + 2 + patternLength), size - 2 - patternLength);

    const CRegexpT<char> expression(pattern.c_str(), flags);
    std::vector<SplitResult> pieces;
    mivat::utils::splitString(text, pieces, expression, withDelimiters);

    const auto length = static_cast<int64_t>(text.size());
    int64_t end = 0;
    for (const SplitResult& piece : pieces) {
        if (piece.start < 0 || piece.length < 0 || piece.start > length || piece.length > length - piece.start)
            __builtin_trap(); // a piece outside the text
        if (piece.start < end)
            __builtin_trap(); // pieces out of order
        end = piece.start + piece.length;
    }
    return 0;
}
