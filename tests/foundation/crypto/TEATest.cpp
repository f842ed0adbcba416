/*
 * Holds TEAUtils to published cipher texts, to round trips under three padding modes, and to
 * refusal of cipher texts of a wrong length. The vectors run without padding and so pin down the
 * cipher itself, while the round trips show that padding and the operation argument of crypt undo
 * each other. Each case builds its own buffers, so the tests can run in any order.
 */
#include "crypto/TEA.h"

#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

namespace mivat::crypto {
namespace {

using test::BlockVector;
using test::Bytes;
using test::fromHex;
using test::keyWords;
using test::sampleData;
using test::swapWordBytes;
using test::thrownText;
using test::toHex;

// Published TEA vectors (32 cycles, halves and key words big-endian).
const BlockVector kTeaVectors[] = {
    {"00000000000000000000000000000000", "0000000000000000", "41ea3a0a94baa940"},
    {"00000000000000000000000000000000", "0102030405060708", "6a2f9cf3fccf3c55"},
    {"0123456712345678234567893456789a", "0000000000000000", "34e943b0900f5dcb"},
    {"0123456712345678234567893456789a", "0102030405060708", "773dc179878a81c0"},
};

TEST(Tea, MatchesPublishedVectorsWithLittleEndianHalves)
{
    for (const BlockVector& v : kTeaVectors) {
        SCOPED_TRACE(v.key + " " + v.plain);
        const auto key = keyWords(v.key);
        // The vectors write each 32-bit half big-endian and the cipher takes halves little-endian,
        // so the bytes are swapped on the way in and swapped back before the comparison.
        const Bytes plain = swapWordBytes(fromHex(v.plain));
        Bytes out(8);
        ASSERT_EQ(TEAUtils::encrypt(plain.data(), 8, key.data(), out.data(), PaddingNone), 8u);
        EXPECT_EQ(toHex(swapWordBytes(out)), v.cipher);
        Bytes back(8);
        ASSERT_EQ(TEAUtils::decrypt(out.data(), 8, key.data(), back.data(), PaddingNone), 8u);
        EXPECT_EQ(back, plain);
    }
}

TEST(Tea, RoundTripsWithPaddingAndCrypt)
{
    const auto key = keyWords("0123456712345678234567893456789a");
    for (PaddingMode mode : {PaddingZeroCount, PaddingPkcs7, PaddingLength}) {
        for (size_t len = 0; len <= 40; ++len) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " L " + std::to_string(len));
            const Bytes data = sampleData(len);
            // PaddingLength needs the most room: 4 bytes for the length and up to 7 of fill, so 5
            // data bytes become 16.
            Bytes cipher(len + 11);
            const uint64_t cipherLen = TEAUtils::crypt(data.data(), len, key.data(), cipher.data(), 1, mode);
            Bytes plain(cipherLen);
            ASSERT_EQ(TEAUtils::crypt(cipher.data(), cipherLen, key.data(), plain.data(), 2, mode), len);
            EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), data);
        }
    }
}

TEST(Tea, MalformedCipherTextIsRefused)
{
    const auto key = keyWords("0123456712345678234567893456789a");
    // 0 is a multiple of 8 and is still refused, since PKCS7 cipher text holds at least one block;
    // 12 is a block and a half.
    for (size_t len : {0u, 3u, 12u}) {
        const Bytes cipher = sampleData(len);
        Bytes plain(len);
        EXPECT_EQ(thrownText([&] { TEAUtils::decrypt(cipher.data(), len, key.data(), plain.data(), PaddingPkcs7); }),
                  "Invalid data size, which must be a multiple of blockSize.")
            << "L " << len;
    }
}

} // namespace
} // namespace mivat::crypto
