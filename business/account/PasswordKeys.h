#pragma once

#include <cstdint>
#include <string>

// Short texts enciphered and carried as Base64 text. None of these throws:
// a key, cipher text or padding that cannot be used is a returned failure.
namespace zemto::business {

// AES-128-CBC (zero IV, PKCS#7) under the local key, the deployment setting
// "client.local.key" (its first 16 bytes are the key). The remembered login
// password is kept this way, so the key must not change while stored
// passwords are to be read back. Equal texts give equal results.
// "" for an empty text, and when the local key is missing or shorter than
// 16 bytes.
std::string aesEncode(const std::string& plain);

// The text that aesEncode made: "" for an empty text and on every error
// (no local key, undecodable Base64, a length that is no multiple of 16,
// bad padding). The plain text is cut before its first NUL byte.
std::string aesDecode(const std::string& text);

// RSA with an XTEA tail (RSA::encrypt in mixin mode) under an RSA key text;
// `out` becomes the Base64 text of the cipher and its length is returned.
// 0, `out` unchanged, for empty data, a key text that holds no usable key,
// or data of 1 GiB or more. A fresh random lead byte makes two encodings of
// one text differ as a rule.
uint64_t rsaEncode(const std::string& keyText, const std::string& data, std::string& out);

// Deciphers a text that rsaEncode made with the matching key: `out` becomes
// the plain bytes before their first NUL byte, and the whole deciphered
// length is returned. 0, `out` unchanged, for an empty text; -1, `out`
// unchanged, for a key text that holds no usable key and for a cipher text
// that does not decipher (too short, a tail that is no multiple of 8 bytes,
// bad padding).
int64_t rsaDecode(const std::string& keyText, const std::string& text, std::string& out);

// rsaEncode under the client public key ("client.security.publicKey"). While
// that key is empty the configuration is loaded again from "./tmp" (or the
// file beside the executable) on every call; a reload that fails leaves the
// key empty. "" for an empty text or an unusable key.
std::string pwdEncode(const std::string& plain);

// rsaDecode under the client private key ("client.security.privateKey");
// "" for an empty text, a missing key or a text that does not decipher.
std::string pwdDecode(const std::string& text);

} // namespace zemto::business
