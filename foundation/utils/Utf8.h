#pragma once

#include <string>
#include <string_view>

namespace mivat::utils {

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD (EF BF BD),
// one replacement for each maximal subpart of an ill-formed sequence, as
// Unicode recommends: a lone continuation byte, a cut-short sequence, an
// overlong form, a surrogate or a value above U+10FFFF. Well-formed text
// comes back byte for byte.
std::string toValidUtf8(std::string_view text);

} // namespace mivat::utils
