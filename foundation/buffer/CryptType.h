#pragma once

namespace mivat::buffer {

// How the body of a packet travels; the header, names and trailer are always
// in the clear. The numeric values are what the configuration names.
enum class CryptType : int {
    None = 0,      // the fields as they are
    Xtea = 1,      // XTEA over the body
    Aes128Cbc = 2, // AES-128-CBC over the body
    Rsa = 3,       // RSA blocks
    RsaMixin = 4,  // RSA blocks carrying an XTEA session key
};

} // namespace mivat::buffer
