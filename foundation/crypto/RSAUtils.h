#pragma once

#include <string>

namespace mivat::utils {

// Text forms of the RSA mixin mode: the key is a key text (see crypto/RSA.h).
// Both throw what the RSA operations throw: kErrorParameterKey for a key text
// that holds no usable key, and for rsaDecrypt the mixin decryption errors.

// The Base64 text of the mixin encryption of the plain bytes.
std::string rsaEncrypt(const std::string& keyText, const std::string& plain);

// The plain bytes of a Base64 text made by rsaEncrypt with the matching key,
// exactly as many as were encrypted (zero bytes inside included).
std::string rsaDecrypt(const std::string& keyText, const std::string& text);

} // namespace mivat::utils
