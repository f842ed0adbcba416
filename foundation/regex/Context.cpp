// Keeps one PCRE2 match data block across matches and replaces it only when a pattern needs more
// pairs.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "regex/Context.h"

namespace mivat::regex {

CContext::CContext() = default;
CContext::~CContext() = default;

void CContext::Release::operator()(pcre2_real_match_data_8* data) const
{
    pcre2_match_data_free(data);
}

pcre2_real_match_data_8* CContext::Prepare(uint32_t pairs)
{
    if (!data_ || pairs_ < pairs) {
        data_.reset(pcre2_match_data_create(pairs, nullptr));
        // The old block is already freed, so a failed allocation leaves no capacity.
        pairs_ = data_ ? pairs : 0;
    }
    return data_.get();
}

} // namespace mivat::regex
