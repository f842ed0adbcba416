/*
 * Pins down XTEA through two entry points: the XTEA object, which takes its cycle count from the
 * caller, and XTEAUtils, whose output must equal that of an object with 64 cycles. Published
 * vectors check the cipher itself, round trips check the padding modes, and further cases cover
 * block independence, work in place and refused input. Refusals are compared by exact message
 * text, so rewording an error in the library fails tests here. No state is shared between tests
 * beyond constants.
 */
#include "crypto/XTEA.h"

#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Expected both when unpadded data of a wrong length is enciphered and when cipher text of a wrong
// length is deciphered.
const std::string kDataSizeError = "Invalid data size, which must be a multiple of blockSize.";

// Published XTEA vectors (32 cycles, halves and key words big-endian).
const BlockVector kXteaVectors[] = {
    {"000102030405060708090a0b0c0d0e0f", "4142434445464748", "497df3d072612cb5"},
    {"000102030405060708090a0b0c0d0e0f", "4141414141414141", "e78f2d13744341d8"},
    {"000102030405060708090a0b0c0d0e0f", "5a5b6e278948d77f", "4141414141414141"},
    {"00000000000000000000000000000000", "4142434445464748", "a0390589f8b8efa5"},
    {"00000000000000000000000000000000", "4141414141414141", "ed23375a821a8c2d"},
    {"00000000000000000000000000000000", "70e1225d6e4e7655", "4141414141414141"},
    {"00000000000000000000000000000000", "0000000000000000", "dee9d4d8f7131ed9"},
};

TEST(Xtea, MatchesPublishedVectorsWithLittleEndianHalves)
{
    for (const BlockVector& v : kXteaVectors) {
        SCOPED_TRACE(v.key + " " + v.plain);
        const auto key = keyWords(v.key);
        // The vectors are for 32 cycles, so they go through the object; XTEAUtils runs 64 and
        // would give other cipher texts.
        const XTEA cipher(key.data(), 32);
        const Bytes plain = swapWordBytes(fromHex(v.plain));
        Bytes out(8);
        ASSERT_EQ(cipher.encrypt(plain.data(), 8, out.data(), PaddingNone), 8u);
        EXPECT_EQ(toHex(swapWordBytes(out)), v.cipher);
        Bytes back(8);
        ASSERT_EQ(cipher.decrypt(out.data(), 8, back.data(), PaddingNone), 8u);
        EXPECT_EQ(back, plain);
    }
}

TEST(Xtea, UtilsRunSixtyFourCycles)
{
    const auto key = keyWords("000102030405060708090a0b0c0d0e0f");
    const Bytes data = sampleData(24);
    Bytes viaUtils(24), viaObject(24), thirtyTwo(24);
    XTEAUtils::encrypt(data.data(), 24, key.data(), viaUtils.data(), PaddingNone);
    XTEA(key.data(), 64).encrypt(data.data(), 24, viaObject.data(), PaddingNone);
    XTEA(key.data(), 32).encrypt(data.data(), 24, thirtyTwo.data(), PaddingNone);
    EXPECT_EQ(viaUtils, viaObject);
    // Without this check the test would also pass if the cycle count were ignored, because all
    // three results would then be equal.
    EXPECT_NE(viaUtils, thirtyTwo);
}

TEST(Xtea, RoundTripsEveryLengthInEveryMode)
{
    const auto key = keyWords("0123456712345678234567893456789a");
    const PaddingMode modes[] = {PaddingNone,  PaddingZeroCount, PaddingRandomCount, PaddingPkcs7,
                                 PaddingPkcs5, PaddingZeros,     PaddingLength};
    for (PaddingMode mode : modes) {
        for (size_t len = 0; len <= 100; ++len) {
            // Without padding the data must already fill whole blocks, and empty cipher text is
            // refused on decryption, which leaves the lengths 8, 16 and so on up to 96.
            if (mode == PaddingNone && (len == 0 || len % 8 != 0)) {
                continue;
            }
            SCOPED_TRACE("mode " + std::to_string(mode) + " L " + std::to_string(len));
            // Zero padding stores no count, so a 0 at the end of the data could not be told from
            // the fill and the length would come back short.
            const Bytes data = sampleData(len); // never ends in a zero byte
            Bytes cipher(len + 11);
            const uint64_t cipherLen = XTEAUtils::encrypt(data.data(), len, key.data(), cipher.data(), mode);
            cipher.resize(cipherLen); // exact size for the decryption
            Bytes plain(cipherLen);
            const uint64_t plainLen = XTEAUtils::decrypt(cipher.data(), cipherLen, key.data(), plain.data(), mode);
            ASSERT_EQ(plainLen, len);
            EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), data);
        }
    }
}

// The mode stores a 4-byte length inside the padded text. 5 + 4 = 9 bytes round up to two blocks,
// while 4 + 4 = 8 fill one block exactly and no further block is added.
TEST(Xtea, LengthPaddingSizes)
{
    const auto key = keyWords("00000000000000000000000000000000");
    Bytes out(16);
    EXPECT_EQ(XTEAUtils::encrypt(sampleData(5).data(), 5, key.data(), out.data(), PaddingLength), 16u);
    EXPECT_EQ(XTEAUtils::encrypt(sampleData(4).data(), 4, key.data(), out.data(), PaddingLength), 8u);
}

TEST(Xtea, RefusedInputLeavesNoCipherText)
{
    const auto key = keyWords("00000000000000000000000000000000");
    // The fill value shows any write. 12 bytes contain one whole block, so a refusal that came
    // only after enciphering it would change the first 8 bytes.
    Bytes out(12, 0xEE);
    EXPECT_EQ(thrownText([&] {
                  XTEAUtils::encrypt(sampleData(12).data(), 12, key.data(), out.data(), PaddingNone);
              }),
              kDataSizeError);
    EXPECT_EQ(out, Bytes(12, 0xEE));
}

TEST(Xtea, BlocksAreIndependent)
{
    const auto key = keyWords("000102030405060708090a0b0c0d0e0f");
    Bytes data = sampleData(32);
    Bytes before(32), after(32);
    XTEAUtils::encrypt(data.data(), 32, key.data(), before.data(), PaddingNone);
    // Byte 13 lies in block 13 / 8 = 1. If blocks were chained, the change would also reach blocks
    // 2 and 3.
    data[13] ^= 0x01; // in the second block
    XTEAUtils::encrypt(data.data(), 32, key.data(), after.data(), PaddingNone);
    for (size_t block = 0; block < 4; ++block) {
        const bool same = std::equal(before.begin() + 8 * block, before.begin() + 8 * block + 8,
                                     after.begin() + 8 * block);
        EXPECT_EQ(same, block != 1) << "block " << block;
    }
}

TEST(Xtea, CryptDecryptsForEveryOperationButOne)
{
    const auto key = keyWords("000102030405060708090a0b0c0d0e0f");
    const Bytes data = sampleData(10);
    Bytes cipher(24);
    const uint64_t cipherLen = XTEAUtils::crypt(data.data(), 10, key.data(), cipher.data(), 1, PaddingPkcs7);
    ASSERT_EQ(cipherLen, 16u);
    // Operation 1 enciphers; these other values must all decipher. PKCS7 adds 6 bytes to the 10,
    // which gives the 16 expected above.
    for (int32_t operation : {2, 0, -1}) {
        Bytes plain(16);
        EXPECT_EQ(XTEAUtils::crypt(cipher.data(), cipherLen, key.data(), plain.data(), operation, PaddingPkcs7),
                  10u)
            << "operation " << operation;
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 10), data);
    }
}

TEST(Xtea, InPlaceMatchesSeparateBuffers)
{
    const auto key = keyWords("000102030405060708090a0b0c0d0e0f");
    const Bytes data = sampleData(21);
    Bytes apart(32);
    const uint64_t cipherLen = XTEAUtils::encrypt(data.data(), 21, key.data(), apart.data(), PaddingPkcs7);
    Bytes buffer(data);
    // Padding takes 21 bytes to 24. The resize fills with zeros, as in the other buffer, so
    // comparing all 32 bytes also shows that nothing was written past the cipher text.
    buffer.resize(32);
    EXPECT_EQ(XTEAUtils::encrypt(buffer.data(), 21, key.data(), buffer.data(), PaddingPkcs7), cipherLen);
    EXPECT_EQ(buffer, apart);
    EXPECT_EQ(XTEAUtils::decrypt(buffer.data(), cipherLen, key.data(), buffer.data(), PaddingPkcs7), 21u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 21), data);
}

TEST(Xtea, NoCyclesLeavesThePaddedData)
{
    const auto key = keyWords("000102030405060708090a0b0c0d0e0f");
    // A negative count must act like 0 and not wrap to a huge number of cycles. With no cycles
    // run, loading and storing the halves has to give back the same bytes.
    for (int32_t cycles : {0, -5}) {
        Bytes out(8);
        XTEA(key.data(), cycles).encrypt(sampleData(8).data(), 8, out.data(), PaddingNone);
        EXPECT_EQ(out, sampleData(8));
        Bytes back(8);
        XTEA(key.data(), cycles).decrypt(out.data(), 8, back.data(), PaddingNone);
        EXPECT_EQ(back, sampleData(8));
    }
}

// Cipher texts that did not come from this cipher. Buffers are exactly sized,
// so a read or write outside them shows under the address sanitizer.
TEST(Xtea, MalformedCipherTextIsRefused)
{
    const auto key = keyWords("000102030405060708090a0b0c0d0e0f");
    struct Case {
        size_t len;
        PaddingMode mode;
        std::string error;
    };
    // Length 0 must be refused with or without padding. In the last case a length of 8 passes the
    // size check, so the call gets as far as the mode, and the value 9 is refused there.
    const Case cases[] = {
        {0, PaddingNone, kDataSizeError},     {0, PaddingPkcs7, kDataSizeError},
        {0, PaddingLength, kDataSizeError},   {1, PaddingPkcs7, kDataSizeError},
        {7, PaddingNone, kDataSizeError},     {9, PaddingZeroCount, kDataSizeError},
        {15, PaddingLength, kDataSizeError},  {23, PaddingZeros, kDataSizeError},
        {8, static_cast<PaddingMode>(9), "Error Padding Mode."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("L " + std::to_string(c.len) + " mode " + std::to_string(c.mode));
        const Bytes cipher = sampleData(c.len);
        Bytes plain(c.len);
        EXPECT_EQ(thrownText([&] {
                      XTEAUtils::decrypt(cipher.data(), c.len, key.data(), plain.data(), c.mode);
                  }),
                  c.error);
    }
}

// Damaged padding after a correct decryption: each plain block is enciphered
// without padding and then deciphered as if it were padded.
TEST(Xtea, DamagedPaddingIsRefused)
{
    const auto key = keyWords("000102030405060708090a0b0c0d0e0f");
    struct Case {
        std::string plain;
        PaddingMode mode;
        std::string error;
    };
    // A PKCS7 byte of 9 or a count of 0xff exceeds the 8-byte block, and zero-padded text cannot
    // end in 01. In the length mode the last 4 bytes are a big-endian length, which leaves room
    // for 4 data bytes: 255 and 5 are too long, while 4 is the largest that fits.
    const Case cases[] = {
        {"aaaaaaaaaaaaaa09", PaddingPkcs7, "Error Padding Mode."},
        {"aaaaaaaaaaaaaaff", PaddingZeroCount, "Error Padding Mode."},
        {"aaaaaaaaaaaaaa01", PaddingZeros, "Error Padding Mode."},
        {"aaaaaaaa000000ff", PaddingLength, "Invalid parameter: data."},
        {"aaaaaaaa00000005", PaddingLength, "Invalid parameter: data."},
        {"aaaaaaaa00000004", PaddingLength, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        const Bytes plain = fromHex(c.plain);
        Bytes cipher(8);
        XTEAUtils::encrypt(plain.data(), 8, key.data(), cipher.data(), PaddingNone);
        Bytes out(8);
        EXPECT_EQ(thrownText([&] { XTEAUtils::decrypt(cipher.data(), 8, key.data(), out.data(), c.mode); }),
                  c.error);
    }
}

} // namespace
} // namespace mivat::crypto
