/*
 * Lets a C host encrypt and decrypt text with an RSA key, with results copied into its own buffer.
 * Both functions pass their work as a lambda to runRsa, which checks the arguments, builds the
 * texts and wipes them afterwards.
 */
#include "account/PasswordKeyExports.h"

#include "account/PasswordKeys.h"
#include "common/CInterface.h"
#include "common/ResultCodes.h"
#include "common/Wipe.h"

#include <cstring>
#include <limits>
#include <string>

using namespace zemto::business;

namespace {

constexpr long kUnusable = -1;

// The bound comes before the cast: a count of 2^32 + 5 would otherwise shrink to 5 and quietly cut
// the text.
bool textFromLong(const char* data, long count, std::string& out)
{
    return count >= 0 && count <= std::numeric_limits<int>::max() &&
           textFromC(data, static_cast<int>(count), out);
}

// Makes the key and data texts and, when there is data to work on, runs
// `body(key, data)`; every failure is a result, never an exception.
template <typename Body>
long runRsa(const char* key, int keyLength, const char* data, long dataLength, char* out, Body&& body) noexcept
{
    // Declared outside the try so that the catch can wipe them.
    std::string keyText, dataText;
    try {
        if (dataLength == 0 && keyLength >= 0) {
            return 0;
        }
        if (out == nullptr || !textFromC(key, keyLength, keyText) || !textFromLong(data, dataLength, dataText)) {
            return kArgumentRefused;
        }
        const long result = body(keyText, dataText);
        wipe(keyText);
        wipe(dataText);
        return result;
    } catch (...) {
        wipe(keyText);
        wipe(dataText);
        return kInternalError;
    }
}

} // namespace

ZEMTO_EXPORT long rsaEncrypt(const char* key, int keyLength, const char* data, long dataLength, char* out)
{
    return runRsa(key, keyLength, data, dataLength, out, [out](const std::string& keyText, const std::string& plain) {
        std::string cipher;
        const uint64_t length = rsaEncode(keyText, plain, cipher);
        // Empty data never gets here, so 0 means failure.
        if (length == 0) {
            return kUnusable;
        }
        std::memcpy(out, cipher.data(), length);
        return static_cast<long>(length);
    });
}

ZEMTO_EXPORT long rsaDecrypt(const char* key, int keyLength, const char* text, long textLength, char* out)
{
    return runRsa(key, keyLength, text, textLength, out, [out](const std::string& keyText, const std::string& cipher) {
        std::string plain;
        const int64_t length = rsaDecode(keyText, cipher, plain);
        // Unlike in rsaEncrypt, 0 is a valid length here.
        if (length < 0) {
            return kUnusable;
        }
        // For deciphered bytes "ab", NUL, "cd" this copies 2 and returns 5.
        std::memcpy(out, plain.data(), plain.size());
        wipe(plain);
        return static_cast<long>(length);
    });
}
