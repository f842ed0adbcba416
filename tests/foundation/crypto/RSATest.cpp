#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "RSATestSupport.h"
#include "crypto/AES.h"
#include "crypto/Padding.h"
#include "crypto/RSA.h"
#include "crypto/RSAUtils.h"
#include "encode/Base64.h"

namespace mivat::crypto::test {
namespace {

using math::bigint::BigInt;

Bytes randomBytes(size_t len, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes out(len);
    for (auto& b : out) {
        b = static_cast<uint8_t>(rng());
    }
    return out;
}

// One OpenSSL key for the whole suite: generating it is the slow part.
const OpenSslRsa& reference()
{
    static const OpenSslRsa key(1024);
    return key;
}

// ---------------------------------------------------------------- key texts

TEST(RsaKeyText, MatchesOpenSslKeyLaidOutByHand)
{
    const OpenSslRsa& ref = reference();
    const std::string text = ref.keyText(false);

    EXPECT_EQ(text.size(), 180u); // 4 + 128 + 3 bytes
    EXPECT_EQ(RSA::encodeKey(bigFromBytes(ref.n()), bigFromBytes(ref.e())), text);
    EXPECT_EQ(RSA::encodeKey(bigFromBytes(ref.n()), bigFromBytes(ref.d())), ref.keyText(true));

    const RSAKeyInfo key = RSA::decodeKey(text);
    EXPECT_EQ(bytesOf(key.modulus), ref.n());
    EXPECT_EQ(bytesOf(key.exponent), ref.e());
    EXPECT_EQ(RSA::blockLength(key), 128);
}

TEST(RsaKeyText, LeadingZeroBytesAndZeroValues)
{
    // L counts the bytes as written, so a modulus with zero bytes in front
    // decodes to the same number; a zero exponent contributes no bytes.
    const RSAKeyInfo padded = RSA::decodeKey("AAAAEQD/////////cgAAAAAAABMhAQAB"); // 00 + kWide modulus
    EXPECT_EQ(bytesOf(padded.modulus), fromHex(kWide.modulusHex));
    EXPECT_EQ(bytesOf(padded.exponent), fromHex("010001"));

    const std::string noExponent = RSA::encodeKey(bigFromHex(kWide.modulusHex), BigInt(0));
    EXPECT_EQ(noExponent, "AAAAEP////////9yAAAAAAAAEyE=");
    EXPECT_EQ(RSA::decodeKey(noExponent).exponent, BigInt(0));
}

// Texts that hold no usable key: every operation refuses them with the key
// error and writes nothing.
TEST(RsaKeyText, MalformedOrUnusableKeysAreRefused)
{
    const std::string longModulus = [] {
        Bytes raw = {0, 0, 0x01, 0x8d}; // L = 397
        raw.push_back(0x80);
        raw.resize(4 + 397, 0x11);
        raw.push_back(3);
        return encode::Base64::encode(raw.data(), raw.size());
    }();
    const std::string hugeModulus = [] {
        Bytes raw = {0, 0, 0x03, 0x21}; // L = 801: more than a BigInt holds
        raw.resize(4 + 801, 0x11);
        return encode::Base64::encode(raw.data(), raw.size());
    }();
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"fewer than 4 bytes", "AAAA"},
        {"L of 0", "AAAAAAEAAQ=="},
        {"L beyond the bytes", "AAAAEf////////9yAAAAAAAAEyE="},
        {"L near 2^32", "/////wEAAQ=="},
        {"character outside the alphabet", "AAAAEP//!/////9yAAAAAAAAEyEBAAE="},
        {"line break inside", "AAAAEP////////9y\nAAAAAAAAEyEBAAE="},
        {"two-byte modulus", "AAAAAv//AQAB"},
        {"zero modulus", "AAAAAwAAAAEAAQ=="},
        {"397-byte modulus", longModulus},
        {"801-byte modulus", hugeModulus},
    };
    const Bytes data = sampleData(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RSAKeyInfo key = RSA::decodeKey(c.text);
        EXPECT_FALSE(RSA::isUsable(key));
        for (bool mixin : {false, true}) {
            Bytes out(4096, 0xEE);
            EXPECT_EQ(thrownText([&] { RSA::encrypt(key, data.data(), data.size(), out.data(), mixin); }),
                      kErrorParameterKey);
            EXPECT_EQ(thrownText([&] { RSA::decrypt(c.text, data.data(), data.size(), out.data(), mixin); }),
                      kErrorParameterKey);
            EXPECT_EQ(thrownText([&] { RSA::encryptRoom(key, data.size(), mixin); }), kErrorParameterKey);
            EXPECT_EQ(out, Bytes(4096, 0xEE));
        }
    }
}

TEST(RsaKeyText, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    // Key texts read from files or handed over with their terminator: what
    // follows the Base64 text is not part of the key.
    const std::string text = reference().keyText(false);
    const RSAKeyInfo bare = RSA::decodeKey(text);
    const std::string tails[] = {"\n", "\r\n", std::string(1, '\0'), std::string("\0junk", 5), " trailing words"};
    for (const std::string& tail : tails) {
        SCOPED_TRACE(::testing::PrintToString(tail));
        const RSAKeyInfo key = RSA::decodeKey(text + tail);
        EXPECT_EQ(bytesOf(key.modulus), bytesOf(bare.modulus));
        EXPECT_EQ(bytesOf(key.exponent), bytesOf(bare.exponent));
    }
    // After the padding nothing more is read either.
    const RSAKeyInfo padded = RSA::decodeKey("AAAAEP////////9yAAAAAAAAEyEBAAE=AAAA");
    const RSAKeyInfo plain = RSA::decodeKey("AAAAEP////////9yAAAAAAAAEyEBAAE=");
    EXPECT_EQ(bytesOf(padded.modulus), bytesOf(plain.modulus));
    EXPECT_EQ(bytesOf(padded.exponent), bytesOf(plain.exponent));
}

// ------------------------------------------------ raw blocks against OpenSSL

// Our block encryption under (n, e), opened block by block with OpenSSL's
// raw private operation: each block is the lead byte and the next data bytes.
TEST(RsaOpenSsl, OurBlocksOpenWithOpenSslPrivateKey)
{
    const OpenSslRsa& ref = reference();
    const RSAKeyInfo key = ref.publicKey();
    for (size_t len : {1u, 126u, 127u, 128u, 300u}) {
        SCOPED_TRACE(len);
        const Bytes data = randomBytes(len, static_cast<uint32_t>(len));
        const Bytes cipher = rsaEncrypt(key, data, false);
        ASSERT_EQ(cipher.size() % 128, 0u);

        Bytes recovered;
        for (size_t at = 0; at < cipher.size(); at += 128) {
            const Bytes plain = ref.privateOp(Bytes(cipher.begin() + at, cipher.begin() + at + 128));
            size_t lead = 0;
            while (plain[lead] == 0) {
                ++lead;
            }
            ASSERT_LT(lead + 1, plain.size());
            recovered.insert(recovered.end(), plain.begin() + lead + 1, plain.end());
        }
        EXPECT_EQ(recovered, data);
    }
}

// Blocks made by OpenSSL in the protocol's framing: raised to d they are what
// a server sends, and our decryption with (n, e) recovers them; raised to e
// our decryption with (n, d) does.
TEST(RsaOpenSsl, OpenSslBlocksOpenWithOurDecryption)
{
    const OpenSslRsa& ref = reference();
    const Bytes data = randomBytes(200, 7);
    // Two blocks: the lead byte 0x80 and 127 data bytes (below n, whose top
    // bit is set), then 0x01 and the other 73 bytes with zeros in front.
    Bytes first(128), second(128, 0);
    first[0] = 0x80;
    std::copy(data.begin(), data.begin() + 127, first.begin() + 1);
    second[128 - 74] = 0x01;
    std::copy(data.begin() + 127, data.end(), second.begin() + 128 - 73);

    for (bool serverSide : {true, false}) {
        SCOPED_TRACE(serverSide ? "blocks raised to d" : "blocks raised to e");
        Bytes cipher = serverSide ? ref.privateOp(first) : ref.publicOp(first);
        const Bytes tail = serverSide ? ref.privateOp(second) : ref.publicOp(second);
        cipher.insert(cipher.end(), tail.begin(), tail.end());
        EXPECT_EQ(rsaDecrypt(serverSide ? ref.publicKey() : ref.privateKey(), cipher, false), data);
    }
}

TEST(RsaOpenSsl, KeyTextOverloadsAgreeWithKeys)
{
    const OpenSslRsa& ref = reference();
    const Bytes data = randomBytes(150, 3);
    for (bool mixin : {false, true}) {
        Bytes cipher(RSA::encryptRoom(ref.publicKey(), data.size(), mixin));
        cipher.resize(RSA::encrypt(ref.keyText(false), data.data(), data.size(), cipher.data(), mixin));
        Bytes plain(RSA::decryptRoom(ref.privateKey(), cipher.size(), mixin));
        plain.resize(RSA::decrypt(ref.keyText(true), cipher.data(), cipher.size(), plain.data(), mixin));
        EXPECT_EQ(plain, data) << "mixin " << mixin;
    }
}

// ----------------------------------------------------------------- framing

// Both key directions, both modes, lengths around the block edges, data that
// begin, end with or consist of zero bytes.
TEST(RsaFraming, RoundTripsInBothDirectionsAndModes)
{
    const RSAKeyInfo pub = publicKey(kWide);
    const RSAKeyInfo priv = privateKey(kWide);
    std::vector<Bytes> inputs;
    for (size_t len : {0u, 1u, 2u, 14u, 15u, 16u, 17u, 29u, 30u, 31u, 100u}) {
        inputs.push_back(randomBytes(len, static_cast<uint32_t>(len) + 100));
    }
    inputs.push_back(Bytes(40, 0));
    inputs.push_back(fromHex("000000000102030405060708090a0b0c0d0e0f1011"));
    inputs.push_back(fromHex("0102030405060708090a0b0c0d0e0f101100000000"));

    for (const Bytes& data : inputs) {
        for (bool mixin : {false, true}) {
            SCOPED_TRACE(toHex(data) + (mixin ? " mixin" : " blocks"));
            EXPECT_EQ(rsaDecrypt(priv, rsaEncrypt(pub, data, mixin), mixin), data);
            EXPECT_EQ(rsaDecrypt(pub, rsaEncrypt(priv, data, mixin), mixin), data);
        }
    }
}

TEST(RsaFraming, EmptyData)
{
    const RSAKeyInfo pub = publicKey(kWide);
    EXPECT_TRUE(rsaEncrypt(pub, {}, false).empty());
    const Bytes mixin = rsaEncrypt(pub, {}, true);
    EXPECT_EQ(mixin.size(), 16u);
    EXPECT_TRUE(rsaDecrypt(privateKey(kWide), mixin, true).empty());
}

// The rest after the first block (15 data bytes here) is length-padded to a
// multiple of 8: 4 to 11 bytes are added.
TEST(RsaFraming, MixinRestIsLengthPadded)
{
    const FixedLeadBytes leads({0x42});
    const RSAKeyInfo pub = publicKey(kWide);
    const struct {
        size_t rest;
        size_t size;
    } cases[] = {{1, 16 + 8}, {4, 16 + 8}, {5, 16 + 16}, {7, 16 + 16}, {12, 16 + 16}, {13, 16 + 24}};
    for (const auto& c : cases) {
        const Bytes data = sampleData(15 + c.rest);
        const Bytes cipher = rsaEncrypt(pub, data, true);
        EXPECT_EQ(cipher.size(), c.size) << "rest " << c.rest;
        EXPECT_EQ(rsaDecrypt(privateKey(kWide), cipher, true), data);
    }
}

// With a modulus whose top byte is 0x01, a lead byte of 0xFF and k - 1 data
// bytes do not fit: the block carries one byte less and the last byte goes
// to a second block (or to the XTEA rest in mixin mode).
TEST(RsaFraming, BlockAboveTheModulusCarriesOneByteLess)
{
    const RSAKeyInfo pub = publicKey(kNarrow);
    const RSAKeyInfo priv = privateKey(kNarrow);
    const Bytes data = sampleData(15);
    {
        const FixedLeadBytes leads({0x01});
        EXPECT_EQ(rsaEncrypt(pub, data, false).size(), 16u);
        EXPECT_EQ(rsaEncrypt(pub, data, true).size(), 16u);
    }
    const FixedLeadBytes leads({0xFF});
    const Bytes blocks = rsaEncrypt(pub, data, false);
    EXPECT_EQ(blocks.size(), 32u);
    EXPECT_EQ(rsaDecrypt(priv, blocks, false), data);
    EXPECT_LE(blocks.size() + 1, RSA::encryptRoom(pub, data.size(), false));

    const Bytes mixin = rsaEncrypt(pub, data, true);
    EXPECT_EQ(mixin.size(), 16u + 8u); // one byte left to XTEA
    EXPECT_EQ(rsaDecrypt(priv, mixin, true), data);
    EXPECT_LE(mixin.size() + 1, RSA::encryptRoom(pub, data.size(), true));
}

// Below a modulus with top byte 0x01 about half the cipher blocks have a
// zero first byte; they are still written as k bytes.
TEST(RsaFraming, CipherBlocksKeepTheirLeadingZeros)
{
    const RSAKeyInfo pub = publicKey(kNarrow);
    const Bytes data = sampleData(14);
    int zeroLed = 0;
    for (int lead = 1; lead < 256; lead += 7) {
        const FixedLeadBytes leads({static_cast<uint8_t>(lead)});
        const Bytes cipher = rsaEncrypt(pub, data, false);
        ASSERT_EQ(cipher.size(), 16u);
        zeroLed += cipher[0] == 0;
        EXPECT_EQ(rsaDecrypt(privateKey(kNarrow), cipher, false), data);
    }
    EXPECT_GT(zeroLed, 0);
}

TEST(RsaFraming, OneLeadBytePerBlockOrPerMessage)
{
    const RSAKeyInfo pub = publicKey(kWide);
    const Bytes data = sampleData(100); // 7 blocks of 15 bytes
    {
        const FixedLeadBytes leads({0x10});
        rsaEncrypt(pub, data, false);
        EXPECT_EQ(FixedLeadBytes::drawn(), 7u);
    }
    const FixedLeadBytes leads({0x10});
    rsaEncrypt(pub, data, true);
    EXPECT_EQ(FixedLeadBytes::drawn(), 1u);
}

TEST(RsaFraming, DefaultLeadBytesVary)
{
    const RSAKeyInfo pub = publicKey(kWide);
    const Bytes data = sampleData(10);
    const Bytes first = rsaEncrypt(pub, data, false);
    bool differs = false;
    for (int i = 0; i < 8 && !differs; ++i) {
        differs = rsaEncrypt(pub, data, false) != first;
    }
    EXPECT_TRUE(differs);
}

// ------------------------------------------------------------ bad cipher text

TEST(RsaMixinDecrypt, RefusesCipherTextThatCannotCarryAKey)
{
    const RSAKeyInfo priv = privateKey(kWide);
    const FixedLeadBytes leads({0x33});
    const Bytes good = rsaEncrypt(publicKey(kWide), sampleData(40), true); // 16 + 32 bytes
    ASSERT_EQ(good.size(), 48u);

    Bytes longer = good;
    longer.push_back(0);
    Bytes badPadding = good;
    badPadding.at(47) ^= 0x01;
    Bytes zeroBlock = good;
    std::fill(zeroBlock.begin(), zeroBlock.begin() + 16, 0);

    const struct {
        const char* what;
        Bytes data;
        const char* error;
    } cases[] = {
        {"empty", {}, kErrorParameterData},
        {"first block decrypts to 0", zeroBlock, kErrorParameterData},
        {"rest not a multiple of 8", longer, kErrorDataSize},
        {"length padding does not check", badPadding, kErrorParameterData},
    };
    for (const auto& c : cases) {
        Bytes out(c.data.size() + 17);
        EXPECT_EQ(thrownText([&] { RSA::decrypt(priv, c.data.data(), c.data.size(), out.data(), true); }), c.error)
            << c.what;
    }
}

// Block mode takes what it gets: a short last block and blocks made with
// another key decrypt without an error.
TEST(RsaBlockDecrypt, ForeignOrShortCipherTextIsNoError)
{
    const Bytes cipher = rsaEncrypt(publicKey(kWide), sampleData(40), false);
    EXPECT_NE(rsaDecrypt(privateKey(kNarrow), cipher, false), sampleData(40));
    const Bytes shortTail(cipher.begin(), cipher.end() - 3);
    EXPECT_NO_THROW(rsaDecrypt(privateKey(kWide), shortTail, false));
}

// ------------------------------------------------------------ XTEA key words

TEST(RsaXteaKey, WordsAreTheBlockReadCyclically)
{
    const struct {
        const char* block;
        int32_t words[4];
    } cases[] = {
        {"5a03000741000000126865 6c6c6f2c20", {0x5a030007, 0x41000000, 0x1268656c, 0x6c6f2c20}},
        {"000102030405060708090a0b0c0d0e0f1011", {0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f}},
        {"ab", {int32_t(0xabababab), int32_t(0xabababab), int32_t(0xabababab), int32_t(0xabababab)}},
        {"0102030405", {0x01020304, 0x05010203, 0x04050102, 0x03040501}},
    };
    for (const auto& c : cases) {
        std::string hex = c.block;
        hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
        const Bytes block = fromHex(hex);
        int32_t words[4] = {};
        RSA::generateXteaKey(block.data(), block.size(), words);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(words[i], c.words[i]) << hex << " word " << i;
        }
    }
    int32_t words[4];
    EXPECT_EQ(thrownText([&] { RSA::generateXteaKey(nullptr, 0, words); }), kErrorParameterData);
}

// --------------------------------------------------------- key generation

// A generated pair checked with OpenSSL's BN: (m^e)^d = m modulo n.
TEST(RsaKeyPair, GeneratedKeysInvertEachOther)
{
    const auto [privateText, publicText] = RSA::generateKeyPair(512);
    const RSAKeyInfo priv = RSA::decodeKey(privateText);
    const RSAKeyInfo pub = RSA::decodeKey(publicText);
    EXPECT_EQ(priv.modulus, pub.modulus);
    EXPECT_EQ(pub.exponent, BigInt(65537));
    BigInt n = pub.modulus;
    const int32_t bits = n.bitCount();
    EXPECT_TRUE(bits == 511 || bits == 512) << bits;

    const Bytes nBytes = bytesOf(pub.modulus);
    const Bytes dBytes = bytesOf(priv.exponent);
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    auto bn = [](const Bytes& b) {
        return std::unique_ptr<BIGNUM, decltype(&BN_free)>(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr),
                                                           BN_free);
    };
    const auto bnN = bn(nBytes);
    const auto bnD = bn(dBytes);
    const auto bnE = bn(fromHex("010001"));
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const auto m = bn(randomBytes(60, seed));
        const auto c = bn({});
        const auto back = bn({});
        ASSERT_EQ(BN_mod_exp(c.get(), m.get(), bnE.get(), bnN.get(), ctx.get()), 1);
        ASSERT_EQ(BN_mod_exp(back.get(), c.get(), bnD.get(), bnN.get(), ctx.get()), 1);
        EXPECT_EQ(BN_cmp(back.get(), m.get()), 0);
    }
    const Bytes data = randomBytes(90, 9);
    EXPECT_EQ(rsaDecrypt(priv, rsaEncrypt(pub, data, true), true), data);
}

// Tiny moduli: phi is below 65537, so e is reduced by the inverse; the keys
// still work.
TEST(RsaKeyPair, SmallestUsableSize)
{
    for (int i = 0; i < 5; ++i) {
        const auto [privateText, publicText] = RSA::generateKeyPair(18);
        const RSAKeyInfo pub = RSA::decodeKey(publicText);
        ASSERT_TRUE(RSA::isUsable(pub));
        const Bytes data = sampleData(9);
        for (bool mixin : {false, true}) {
            EXPECT_EQ(rsaDecrypt(RSA::decodeKey(privateText), rsaEncrypt(pub, data, mixin), mixin), data);
        }
    }
}

TEST(RsaKeyPair, RefusesSizesNoOperationCouldUse)
{
    for (uint32_t bits : {0u, 3u, 17u, 3170u, 100000u}) {
        EXPECT_THROW(RSA::generateKeyPair(bits), std::invalid_argument) << bits;
    }
}

// ------------------------------------------------------------ text functions

TEST(RsaText, EncryptAndDecryptTexts)
{
    const std::string plain("pass\0word with a zero byte, longer than one block", 49);
    const std::string cipher = utils::rsaEncrypt(kWide.publicText, plain);
    EXPECT_EQ(cipher.size() % 4, 0u);
    EXPECT_EQ(utils::rsaDecrypt(kWide.privateText, cipher), plain);
    EXPECT_EQ(utils::rsaDecrypt(kWide.publicText, utils::rsaEncrypt(kWide.privateText, plain)), plain);
    EXPECT_EQ(utils::rsaDecrypt(kWide.privateText, utils::rsaEncrypt(kWide.publicText, "")), "");

    EXPECT_EQ(thrownText([] { utils::rsaEncrypt("not a key", "x"); }), kErrorParameterKey);
    EXPECT_EQ(thrownText([] { utils::rsaDecrypt(kWide.privateText, "AAAA"); }), kErrorParameterData);
}

} // namespace
} // namespace mivat::crypto::test
