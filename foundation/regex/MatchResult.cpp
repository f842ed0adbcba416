/*
 * Holds a match as one flat integer buffer, filled group by group and read through slot, whose -1
 * the getters pass on for a missing match or group.
 */
#include "regex/MatchResult.h"

#include <algorithm>

namespace mivat::regex {

MatchResultT::MatchResultT(int maxGroup)
{
    result_.Append(1);
    result_.Append(maxGroup);
    for (int g = 0; g <= maxGroup; ++g) {
        result_.Append(-1);
        result_.Append(-1);
    }
}

void MatchResultT::SetGroup(int group, int start, int end)
{
    int at = slot(group);
    if (at < 0)
        return;
    // PCRE2 can report a start past the end, as with \K in a lookahead; 5 and 3 become 3 and 5.
    result_.Set(at, std::min(start, end));
    result_.Set(at + 1, std::max(start, end));
}

bool MatchResultT::IsMatched() const
{
    return result_.GetSize() > 0 && result_.At(0) == 1;
}

int MatchResultT::MaxGroupNumber() const
{
    return IsMatched() ? result_.At(1) : -1;
}

int MatchResultT::slot(int group) const
{
    if (!IsMatched() || group < 0 || group > result_.At(1))
        return -1;
    // Two header elements precede the pairs, so group 3 has its start at 8 and end at 9.
    return 2 + 2 * group;
}

int MatchResultT::GetGroupStart(int group) const
{
    int at = slot(group);
    return at < 0 ? -1 : result_.At(at);
}

int MatchResultT::GetGroupEnd(int group) const
{
    int at = slot(group);
    return at < 0 ? -1 : result_.At(at + 1);
}

int MatchResultT::GetStart() const
{
    return GetGroupStart(0);
}

int MatchResultT::GetEnd() const
{
    return GetGroupEnd(0);
}

} // namespace mivat::regex
