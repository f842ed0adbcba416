#pragma once

#include <cstdint>

// Internal to the library and its tests: not part of the RSA interface.
namespace mivat::crypto::detail {

// Where the RSA operations take the lead byte (1 to 255) of each plain block.
// By default a fresh MT19937 generator seeded with one draw of the library's
// random device. A test installs a fixed sequence to reproduce a cipher text
// byte for byte; it must restore the previous source before it ends. Returns
// the source that was installed; null restores the default.
using LeadByteSource = uint8_t (*)();
LeadByteSource setLeadByteSource(LeadByteSource source);

} // namespace mivat::crypto::detail
