#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "regex/Regexp.h"


namespace mivat::regex {

void CRegexpT<char>::Release::operator()(pcre2_real_code_8* code) const
{
    pcre2_code_free(code);
}

CRegexpT<char>::CRegexpT(const char* pattern, int flags)
{
    Compile(pattern, flags);
}

bool CRegexpT<char>::Compile(const char* pattern, int flags)
{
    code_.reset();
    flags_ = flags;
    maxGroup_ = -1;
    if (pattern == nullptr)
        return false;

    int error = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0,
                              &error, &offset, nullptr));
    if (!code_)
        return false;

    uint32_t captures = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    maxGroup_ = static_cast<int>(captures);
    return true;
}

MatchResultT CRegexpT<char>::Match(const char* text, int length, int start,
                                   CContext* context) const
{
    if (!code_ || length < 0 || (text == nullptr && length > 0))
        return MatchResultT();
    if (text == nullptr)
        text = "";

    const bool rightToLeft = (flags_ & RIGHTTOLEFT) != 0;
    int begin;
    if (start < 0)
        begin = rightToLeft ? length : 0;
    else if (start > length)
        begin = rightToLeft ? length : length + 1;
    else
        begin = start;
    if (begin > length) // left to right past the end: no position to try
        return MatchResultT();

    CContext local;
    CContext& state = context != nullptr ? *context : local;
    const uint32_t pairs = static_cast<uint32_t>(maxGroup_) + 1;
    pcre2_match_data* data = state.Prepare(pairs);
    if (data == nullptr)
        return MatchResultT();

    const auto subject = reinterpret_cast<PCRE2_SPTR>(text);
    const auto size = static_cast<PCRE2_SIZE>(length);
    int rc = PCRE2_ERROR_NOMATCH;
    if (!rightToLeft) {
        // An unanchored search reports the leftmost position that matches,
        // which is the first position of a left-to-right scan.
        rc = pcre2_match(code_.get(), subject, size, static_cast<PCRE2_SIZE>(begin), 0, data,
                         nullptr);
    } else {
        for (int at = begin; at >= 0 && rc == PCRE2_ERROR_NOMATCH; --at)
            rc = pcre2_match(code_.get(), subject, size, static_cast<PCRE2_SIZE>(at),
                             PCRE2_ANCHORED, data, nullptr);
    }
    if (rc <= 0) // no match, an engine limit, or (never, by Prepare) too few pairs
        return MatchResultT();

    MatchResultT result(maxGroup_);
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data);
    // Groups at or above rc took no part in the match and stay at -1.
    for (int group = 0; group < rc && group <= maxGroup_; ++group) {
        PCRE2_SIZE from = offsets[2 * group];
        PCRE2_SIZE to = offsets[2 * group + 1];
        if (from == PCRE2_UNSET || to == PCRE2_UNSET)
            continue;
        // Offsets lie within the subject, whose length fits an int.
        result.SetGroup(group, static_cast<int>(from), static_cast<int>(to));
    }
    return result;
}

} // namespace mivat::regex
