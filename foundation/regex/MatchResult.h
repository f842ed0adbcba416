#pragma once

#include "regex/Buffer.h"

namespace mivat::regex {

template <typename CharT>
class CRegexpT;

// Result of one match. Layout of the integer buffer: element 0 is 1 when the
// text matched (a result without a match holds nothing), element 1 the
// highest group number, then for each group from 0 (the whole match) to the
// highest its start and end offsets, the smaller first, or -1 and -1 when the
// group took no part.
class MatchResultT {
public:
    MatchResultT() = default;

    bool IsMatched() const;
    int MaxGroupNumber() const;       // -1 without a match
    int GetStart() const;             // start of group 0, -1 without a match
    int GetEnd() const;               // end of group 0, -1 without a match
    int GetGroupStart(int group) const; // -1 for a group that took no part or does not exist
    int GetGroupEnd(int group) const;

    // The raw result buffer described above.
    const CBufferRefT<int>& GetBuffer() const { return result_; }

private:
    friend class CRegexpT<char>;

    // A matched result with every group absent; the matcher fills the groups in.
    explicit MatchResultT(int maxGroup);
    void SetGroup(int group, int start, int end);

    int slot(int group) const; // index of the group's start, -1 when out of range

    CBufferT<int> result_;
};

} // namespace mivat::regex
