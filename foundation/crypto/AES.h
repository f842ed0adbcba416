#pragma once

#include "crypto/Padding.h"

#include <cstdint>
#include <string.h> // explicit_bzero
#include <string>

namespace mivat::crypto {

// Thrown (as a bare text, like the padding errors) for a key text shorter than
// the 16 bytes AES-128 needs.
extern const char* const kErrorParameterKey; // "Invalid parameter: key."

// FIPS-197 AES in CBC mode. Nk key words, Nb block words, Nr rounds; only
// AES<4,4,10> (AES-128) is built. Round-key words hold four bytes with the
// first byte in the low 8 bits, matching how the block is loaded.
//
// The object holds expanded key material: it wipes both round-key arrays when
// it is destroyed, so a failure between keying and use leaves nothing behind.
template <int Nk, int Nb, int Nr>
class AES {
    static_assert(Nk == 4 && Nb == 4 && Nr == 10, "only AES-128 is built");

public:
    static constexpr int kBlockSize = 4 * Nb;
    static constexpr int kRoundKeyWords = Nb * (Nr + 1);

    // iv points to 16 bytes that are read and never written; null means 16
    // zero bytes. The caller keeps them alive while the object is used.
    explicit AES(const uint8_t* iv);
    ~AES();
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    // Expands the first 16 bytes of key into the encryption round keys and
    // the equivalent-inverse-cipher decryption round keys. Further bytes are
    // ignored; fewer than 16 throw kErrorParameterKey.
    void keyExpansion(const uint8_t* key, uint64_t keyLen);

    // Applies InvMixColumns in place to the four words of one round key.
    static void invMixColumns(uint32_t* roundKey);

    // Pads len bytes into out with block size 16 and enciphers them in CBC
    // mode; returns the padded length. out needs room for len (PaddingNone)
    // or len + 16 (modes 1 to 5) bytes; data and out may be the same buffer.
    // PaddingLength is refused with "Error Padding Mode.": it pads to a
    // multiple of 8 only, which would leave a final half block in the clear.
    uint64_t encrypt(const uint8_t* data, uint64_t len, uint8_t* out, PaddingMode mode) const;

    // Copies len bytes to out, deciphers every whole block in CBC mode and
    // returns the data length left after unpadding. out needs room for len
    // bytes. A len that is 0 or not a multiple of 16 throws after the whole
    // blocks have been deciphered.
    uint64_t decrypt(const uint8_t* data, uint64_t len, uint8_t* out, PaddingMode mode) const;

    // Overwrites both round-key arrays with zero bytes.
    void wipe();

private:
    void encryptWords(uint32_t s[4]) const;
    void decryptWords(uint32_t s[4]) const;
    // Deciphers two independent blocks at once.
    void decryptWordsTwice(uint32_t a[4], uint32_t b[4]) const;

    uint32_t encKeys_[kRoundKeyWords] = {};
    uint32_t decKeys_[kRoundKeyWords] = {};
    const uint8_t* iv_;
};

extern template class AES<4, 4, 10>;

// One-call AES: keys a fresh cipher object, runs one operation and wipes the
// key material on every path, also when the operation throws.
class AESUtils {
public:
    // Operation 1 encrypts, 2 decrypts. key is the key text: its first 16
    // bytes are the AES key. iv may be null for 16 zero bytes. Returns the
    // cipher text length (encryption) or the plain text length (decryption);
    // room needed at out as for Cipher::encrypt and Cipher::decrypt.
    template <class Cipher, int Operation>
    static uint64_t crypt(const uint8_t* data, uint64_t len, std::string key, uint8_t* out,
                          const uint8_t* iv, PaddingMode mode);
};

template <class Cipher, int Operation>
uint64_t AESUtils::crypt(const uint8_t* data, uint64_t len, std::string key, uint8_t* out,
                         const uint8_t* iv, PaddingMode mode)
{
    static_assert(Operation == 1 || Operation == 2, "operation 1 encrypts, 2 decrypts");

    // The key text is this function's own copy: wipe it on the way out too.
    struct KeyTextWiper {
        std::string& text;
        ~KeyTextWiper() { explicit_bzero(text.data(), text.size()); }
    } keyTextWiper{key};

    Cipher cipher(iv); // its destructor wipes the round keys
    cipher.keyExpansion(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    if constexpr (Operation == 1) {
        return cipher.encrypt(data, len, out, mode);
    } else {
        return cipher.decrypt(data, len, out, mode);
    }
}

} // namespace mivat::crypto
