/*
 * Checks AES-128 in CBC mode against published vectors and OpenSSL, then covers padding modes, key
 * length, in-place use and refused input. Two thin wrappers choose the direction of
 * AESUtils::crypt and pass raw buffer pointers, so each test sizes its output itself and uses the
 * returned length to find the end of the result. Errors are compared by their exception text. The
 * padding tests build cipher text without padding and decipher it with a padding mode, which gives
 * full control over the last block.
 */
#include "crypto/AES.h"

#include "CryptoTestSupport.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>

namespace mivat::crypto {
namespace {

using test::Bytes;
using test::fromHex;
using test::sampleData;
using test::thrownText;
using test::toHex;

using AES128 = AES<4, 4, 10>;

const std::string kDataSizeError = "Invalid data size, which must be a multiple of blockSize.";
const std::string kModeError = "Error Padding Mode.";

// The key is passed on as raw bytes, not hex. Copying by range keeps zero bytes, such as the first
// byte of the first FIPS key, which would end a C string.
std::string keyText(const Bytes& key)
{
    return std::string(key.begin(), key.end());
}

// out must already have room for the padded result, up to 16 bytes more than data, since crypt
// receives no output size. A null iv stands for sixteen zero bytes.
uint64_t encrypt(const Bytes& data, const std::string& key, Bytes& out, PaddingMode mode,
                 const uint8_t* iv = nullptr)
{
    return AESUtils::crypt<AES128, 1>(data.data(), data.size(), key, out.data(), iv, mode);
}

uint64_t decrypt(const Bytes& data, const std::string& key, Bytes& out, PaddingMode mode,
                 const uint8_t* iv = nullptr)
{
    return AESUtils::crypt<AES128, 2>(data.data(), data.size(), key, out.data(), iv, mode);
}

// AES-128-CBC through OpenSSL; PKCS#7 padding when `pad`, none otherwise.
Bytes opensslCbc(bool encrypting, const Bytes& data, const Bytes& key, const Bytes& iv, bool pad)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(),
                                encrypting ? 1 : 0),
              1);
    // OpenSSL pads by default, so it has to be turned off for the comparison without padding;
    // otherwise encryption would add a block and decryption would look for a padding count.
    EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
    Bytes out(data.size() + 32);
    int written = 0;
    int last = 0;
    EXPECT_EQ(EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), int(data.size())), 1);
    // The final call writes the last block, if there is one, directly behind what the update
    // wrote. The result is the sum of both lengths, and the 32 spare bytes leave room for it.
    EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last), 1);
    out.resize(size_t(written + last));
    return out;
}

struct KnownAnswer {
    std::string key;
    std::string plain;
    std::string cipher;
};

// FIPS-197 appendix C.1 and the worked example of appendix B. With a zero IV
// the first CBC block is the plain cipher.
const KnownAnswer kFips197[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
};

TEST(Aes, MatchesFips197)
{
    for (const KnownAnswer& v : kFips197) {
        SCOPED_TRACE(v.key);
        const std::string key = keyText(fromHex(v.key));
        const Bytes plain = fromHex(v.plain);
        Bytes cipher(16);
        ASSERT_EQ(encrypt(plain, key, cipher, PaddingNone), 16u);
        EXPECT_EQ(toHex(cipher), v.cipher);
        Bytes back(16);
        ASSERT_EQ(decrypt(cipher, key, back, PaddingNone), 16u);
        EXPECT_EQ(back, plain);
    }
}

// Every length 0 to 100, without padding (whole blocks only) and with PKCS#7,
// against OpenSSL in both directions, for a zero IV and a random one.
TEST(Aes, CbcMatchesOpenSslForEveryLength)
{
    // The fixed seed gives the same keys and data on each run, so a failing length can be
    // repeated.
    std::mt19937 generator(20240611);
    auto randomBytes = [&](size_t n) {
        Bytes out(n);
        for (uint8_t& b : out) {
            b = uint8_t(generator());
        }
        return out;
    };
    for (bool zeroIv : {true, false}) {
        const Bytes key = randomBytes(16);
        const Bytes iv = zeroIv ? Bytes(16, 0) : randomBytes(16);
        // Our side gets a null pointer while OpenSSL gets sixteen real zero bytes, which proves
        // that the two mean the same.
        const uint8_t* ivArg = zeroIv ? nullptr : iv.data();
        for (size_t len = 0; len <= 100; ++len) {
            SCOPED_TRACE("L " + std::to_string(len) + (zeroIv ? " zero IV" : " random IV"));
            const Bytes data = randomBytes(len);

            Bytes pkcs7(len + 16);
            // encrypt fills the buffer first and its return value then cuts it to size. PKCS#7
            // adds 1 to 16 bytes: length 15 gives 16, and length 16 gives 32.
            pkcs7.resize(encrypt(data, keyText(key), pkcs7, PaddingPkcs7, ivArg));
            EXPECT_EQ(pkcs7, opensslCbc(true, data, key, iv, true));
            Bytes plain(pkcs7.size());
            // The input is OpenSSL's cipher text, not our own, so an error made the same way in
            // both of our directions cannot cancel itself out.
            ASSERT_EQ(decrypt(opensslCbc(true, data, key, iv, true), keyText(key), plain, PaddingPkcs7, ivArg),
                      len);
            EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), data);

            Bytes raw(len);
            // Without padding only whole blocks are accepted, and empty data is refused as well
            // although 0 is a multiple of 16.
            if (len == 0 || len % 16 != 0) {
                EXPECT_EQ(thrownText([&] { encrypt(data, keyText(key), raw, PaddingNone, ivArg); }),
                          kDataSizeError);
                continue;
            }
            ASSERT_EQ(encrypt(data, keyText(key), raw, PaddingNone, ivArg), len);
            EXPECT_EQ(raw, opensslCbc(true, data, key, iv, false));
            Bytes rawPlain(len);
            ASSERT_EQ(decrypt(opensslCbc(true, data, key, iv, false), keyText(key), rawPlain, PaddingNone, ivArg),
                      len);
            EXPECT_EQ(rawPlain, data);
        }
    }
}

TEST(Aes, RoundTripsEveryLengthInEveryBlockMode)
{
    // The key text has 18 characters, of which the first 16 are used.
    const std::string key = "zemto-local-key-17";
    for (PaddingMode mode : {PaddingZeroCount, PaddingRandomCount, PaddingPkcs7, PaddingPkcs5, PaddingZeros}) {
        for (size_t len = 0; len <= 100; ++len) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " L " + std::to_string(len));
            const Bytes data = sampleData(len); // never ends in a zero byte
            Bytes cipher(len + 16);
            const uint64_t cipherLen = encrypt(data, key, cipher, mode);
            // A whole block is added even when the data already ends on a block boundary, so
            // lengths 0 to 15 give 16 and length 16 gives 32. This holds for PaddingZeros too,
            // where a zero at the end of the data could not be told from filler.
            EXPECT_EQ(cipherLen, (len / 16 + 1) * 16);
            cipher.resize(cipherLen);
            Bytes plain(cipherLen);
            ASSERT_EQ(decrypt(cipher, key, plain, mode), len);
            EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), data);
        }
    }
}

TEST(Aes, KeyTextBeyondSixteenBytesIsIgnored)
{
    const Bytes data = sampleData(20);
    Bytes a(32), b(32), c(32);
    encrypt(data, "0123456789abcdefX", a, PaddingPkcs7);
    encrypt(data, "0123456789abcdefYZ", b, PaddingPkcs7);
    // This key differs from the others in its sixteenth character, the last one that counts, so
    // its result must differ. The first two keys differ only beyond that point.
    encrypt(data, "0123456789abcdeX", c, PaddingPkcs7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Aes, ShortKeyTextIsRefused)
{
    const Bytes data = sampleData(16);
    Bytes out(32, 0xEE);
    // Both an empty key and one of 15 characters, a single one too few, are refused in either
    // direction. The 0xEE fill shows that nothing was written before the exception.
    for (const std::string& key : {std::string(), std::string("0123456789abcde")}) {
        EXPECT_EQ(thrownText([&] { encrypt(data, key, out, PaddingPkcs7); }), "Invalid parameter: key.");
        EXPECT_EQ(thrownText([&] { decrypt(data, key, out, PaddingPkcs7); }), "Invalid parameter: key.");
    }
    EXPECT_EQ(out, Bytes(32, 0xEE));
}

TEST(Aes, EqualBlocksChainToDifferentCipherBlocks)
{
    // The two plain blocks are equal. The second is mixed with the first cipher block before it is
    // enciphered; without that chaining both halves would come out the same.
    const Bytes data(32, 0x5A);
    Bytes cipher(32);
    ASSERT_EQ(encrypt(data, "0123456789abcdef", cipher, PaddingNone), 32u);
    EXPECT_NE(Bytes(cipher.begin(), cipher.begin() + 16), Bytes(cipher.begin() + 16, cipher.end()));
}

TEST(Aes, InPlaceMatchesSeparateBuffers)
{
    const std::string key = "0123456789abcdef";
    const Bytes data = sampleData(37);
    Bytes apart(48);
    ASSERT_EQ(encrypt(data, key, apart, PaddingPkcs7), 48u);
    Bytes buffer(data);
    buffer.resize(48);
    // The length is given as 37 because the buffer is already 48 bytes long, leaving room for 11
    // bytes of padding. The extra parentheses keep the comma between the template arguments from
    // splitting the macro's arguments.
    ASSERT_EQ((AESUtils::crypt<AES128, 1>(buffer.data(), 37, key, buffer.data(), nullptr, PaddingPkcs7)), 48u);
    EXPECT_EQ(buffer, apart);
    // Deciphering in place needs each cipher block after its position has been overwritten,
    // because the next block is combined with it. A lost copy would spoil every block after the
    // first.
    ASSERT_EQ((AESUtils::crypt<AES128, 2>(buffer.data(), 48, key, buffer.data(), nullptr, PaddingPkcs7)), 37u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 37), data);
}

TEST(Aes, LengthPaddingIsRefused)
{
    // It pads to a multiple of 8 only: 4 bytes would leave one half block,
    // unenciphered, in the output.
    const Bytes data = sampleData(4);
    Bytes out(32, 0xEE);
    EXPECT_EQ(thrownText([&] { encrypt(data, "0123456789abcdef", out, PaddingLength); }), kModeError);
    EXPECT_EQ(out, Bytes(32, 0xEE));
    // Sixteen bytes pass the size rule, so the refusal here comes from the padding mode alone.
    const Bytes cipher = sampleData(16);
    EXPECT_EQ(thrownText([&] { decrypt(cipher, "0123456789abcdef", out, PaddingLength); }), kModeError);
}

// Cipher texts that did not come from this cipher. Buffers are exactly sized,
// so a read or write outside them shows under the address sanitizer.
TEST(Aes, MalformedCipherTextIsRefused)
{
    const std::string key = "0123456789abcdef";
    struct Case {
        size_t len;
        PaddingMode mode;
        std::string error;
    };
    // Empty cipher text is refused even with PKCS#7, since enciphering empty data already gives
    // one block. The last row has a valid length, so it gets as far as the mode check.
    const Case cases[] = {
        {0, PaddingNone, kDataSizeError},  {0, PaddingPkcs7, kDataSizeError},
        {1, PaddingPkcs7, kDataSizeError}, {8, PaddingNone, kDataSizeError},
        {15, PaddingZeros, kDataSizeError}, {17, PaddingPkcs7, kDataSizeError},
        {24, PaddingPkcs7, kDataSizeError}, {16, static_cast<PaddingMode>(7), kModeError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("L " + std::to_string(c.len) + " mode " + std::to_string(c.mode));
        const Bytes cipher = sampleData(c.len);
        Bytes plain(c.len);
        EXPECT_EQ(thrownText([&] { decrypt(cipher, key, plain, c.mode); }), c.error);
    }
}

// Damaged padding after a correct decryption: each last plain block is
// enciphered without padding and then deciphered as if it were padded.
TEST(Aes, DamagedPaddingIsRefused)
{
    const std::string key = "0123456789abcdef";
    const std::string aa15 = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    struct Case {
        std::string lastBlock;
        PaddingMode mode;
        std::string error;
    };
    // The last byte holds the count, except with PaddingZeros. 0x11 is 17, one more than a block.
    // 0x20 is 32, which equals the whole data length but still exceeds the block. In 03020303 the
    // count is 3, yet one of the three bytes is 02. The final row is well formed and expects no
    // error, which shows that the others fail because of their padding.
    const Case cases[] = {
        {aa15 + "11", PaddingPkcs7, kModeError},          // count above the block
        {aa15 + "ff", PaddingPkcs5, kModeError},
        {"aaaaaaaaaaaaaaaaaaaaaaaa03020303", PaddingPkcs7, kModeError}, // filler differs
        {"aaaaaaaaaaaaaaaaaaaaaaaa00010004", PaddingZeroCount, kModeError},
        {aa15 + "20", PaddingRandomCount, kModeError},    // count fits the data, not the block
        {aa15 + "01", PaddingZeros, kModeError},
        {"aaaaaaaaaaaaaaaaaaaaaaaa04040404", PaddingPkcs7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastBlock);
        Bytes plain = sampleData(16);
        const Bytes last = fromHex(c.lastBlock);
        // The leading block makes the data 32 bytes long, so a count checked against the data
        // length instead of the block would let the 0x20 row through.
        plain.insert(plain.end(), last.begin(), last.end());
        Bytes cipher(32);
        ASSERT_EQ(encrypt(plain, key, cipher, PaddingNone), 32u);
        Bytes out(32);
        EXPECT_EQ(thrownText([&] { decrypt(cipher, key, out, c.mode); }), c.error);
    }
}

} // namespace
} // namespace mivat::crypto
