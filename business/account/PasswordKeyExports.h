#pragma once

// The RSA text helpers for C hosts. They hand their result back in the
// caller's buffer, without a NUL after it, and leave the stored JSON result
// alone. Texts are (bytes, count) pairs; the key count is an int, the data
// count a 64-bit long.
//
// Results: the number of bytes written to `out`, 0 for empty data (nothing
// written), or a negative value with nothing written:
//   -1     the key text holds no usable key, or the text does not decipher
//   -1005  an argument cannot be used: a negative count, null bytes with a
//          non-zero count, a null `out`, a count beyond 2^31 - 1
//   -1006  an unexpected error inside

#include "common/Export.h"

// Room at `out`: 4 * ceil((k + dataLength + 11) / 3) bytes, k being the
// key's modulus length in bytes. Writes the Base64 text of the cipher.
ZEMTO_EXPORT long rsaEncrypt(const char* key, int keyLength, const char* data, long dataLength, char* out);

// Room at `out`: the larger of k and ceil(3 * textLength / 4) bytes. Writes
// the deciphered bytes before their first NUL byte and returns the whole
// deciphered length.
ZEMTO_EXPORT long rsaDecrypt(const char* key, int keyLength, const char* text, long textLength, char* out);
