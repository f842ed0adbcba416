/*
 * Wraps the RSA mixin mode in Base64 text. Both functions parse the key text, size a buffer from
 * the key and the data length, run the mode and convert the result.
 */
#include "crypto/RSAUtils.h"

#include <string.h> // explicit_bzero

#include <vector>

#include "crypto/RSA.h"
#include "encode/Base64.h"

namespace mivat::utils {

using crypto::RSA;
using crypto::RSAKeyInfo;

std::string rsaEncrypt(const std::string& keyText, const std::string& plain)
{
    const RSAKeyInfo key = RSA::decodeKey(keyText);
    // The room includes the trailing 0 byte that encrypt writes, so only `written` bytes are
    // encoded below.
    std::vector<uint8_t> out(RSA::encryptRoom(key, plain.size(), true));
    const uint64_t written = RSA::encrypt(key, reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                                          out.data(), true);
    return encode::Base64::encode(out.data(), written);
}

std::string rsaDecrypt(const std::string& keyText, const std::string& text)
{
    const RSAKeyInfo key = RSA::decodeKey(keyText);
    std::vector<uint8_t> cipher(text.size() + 1);
    const uint64_t length = encode::Base64::decode(text, cipher.data());
    std::vector<uint8_t> out(RSA::decryptRoom(key, length, true));
    // The buffer holds plain bytes on every path, also when unpadding throws.
    struct Wipe {
        std::vector<uint8_t>& bytes;
        ~Wipe() { explicit_bzero(bytes.data(), bytes.size()); }
    } wipe{out};
    const uint64_t written = RSA::decrypt(key, cipher.data(), length, out.data(), true);
    // The explicit length keeps zero bytes inside the plain data. The string is built before
    // `wipe` clears `out`.
    return std::string(reinterpret_cast<const char*>(out.data()), written);
}

} // namespace mivat::utils
