#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "RSATestSupport.h"
#include "buffer/BodyCipher.h"
#include "buffer/Message.h"
#include "buffer/Packet.h"
#include "hash/MD5.h"

namespace replies {

struct EchoResponse_01 : mivat::buffer::Message {
    short code = 0;
    std::string text;

    void setValue(std::vector<mivat::container::Any>& values)
    {
        code = values.at(0).cast<short>();
        text = values.at(1).cast<std::string>();
    }
};

} // namespace replies

namespace mivat::crypto::test {
namespace {

using buffer::CryptType;
using buffer::Message;
using buffer::Packet;
using container::Any;
using replies::EchoResponse_01;

constexpr uint16_t kMagic = 0x1234;
const std::string kText = "hello, mixin world";
const std::string kXteaKeyText = "0123456789abcdef";
const std::string kAesKeyText = "fedcba9876543210";

// Header of a packet with type name "A" and call name "b": magic, L, names.
constexpr size_t kHeader = 12;

Bytes build(CryptType crypt, const std::string& key, const RSAKeyInfo* rsaKey, short code, const std::string& text)
{
    Bytes packet;
    EXPECT_TRUE(Packet::build(packet, kMagic, crypt, key, rsaKey, "A", "b", code, text));
    return packet;
}

struct Parsed {
    bool ok = false;
    std::vector<Any> values;
    std::string stdoutText;
};

Bytes buildEcho(const RSAKeyInfo* rsaKey, short code, const std::string& text)
{
    Bytes packet;
    EXPECT_TRUE(Packet::build(packet, kMagic, CryptType::RsaMixin, "", rsaKey, "EchoResponse_01", "echo_01", code,
                              text));
    return packet;
}

Parsed parse(const Bytes& packet, CryptType crypt, const std::string& key, const RSAKeyInfo* rsaKey)
{
    Parsed result;
    std::string typeName, callName;
    testing::internal::CaptureStdout();
    result.ok = Packet::parse(result.values, packet.data(), packet.size(), kMagic, crypt, key, rsaKey, typeName,
                              callName);
    result.stdoutText = testing::internal::GetCapturedStdout();
    return result;
}

void expectEcho(const Parsed& parsed, short code, const std::string& text)
{
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(parsed.values.size(), 2u);
    EXPECT_EQ(parsed.values[0].cast<short>(), code);
    EXPECT_EQ(parsed.values[1].cast<std::string>(), text);
}

// A packet around any body bytes, with a correct length and trailer, so that
// only the body decides the outcome.
Bytes frame(const Bytes& body)
{
    Bytes packet = {0x12, 0x34, 0, 0, 0, 0, 0, 1, 'A', 0, 1, 'b'};
    packet.insert(packet.end(), body.begin(), body.end());
    const uint32_t length = static_cast<uint32_t>(packet.size() + 2 - 6);
    packet[2] = uint8_t(length >> 24);
    packet[3] = uint8_t(length >> 16);
    packet[4] = uint8_t(length >> 8);
    packet[5] = uint8_t(length);
    const Bytes digest = fromHex(hash::MD5Utils.GenerateMD5(packet.data(), packet.size()));
    packet.insert(packet.end(), digest.begin(), digest.begin() + 2);
    return packet;
}

Bytes bodyOf(const Bytes& packet)
{
    return Bytes(packet.begin() + kHeader, packet.end() - 2);
}

// --------------------------------------------------------- CryptType 4, RSA

// A request under the kWide public key with the lead byte 0x5A. Derived apart
// from this library: the first block 5A 03 00 07 41 00 00 00 12 'hello, ' is
// raised to 65537 modulo n (16 bytes); the XTEA key is that block as four
// big-endian words (5A030007 41000000 1268656C 6C6F2C20); the rest
// 'mixin world' (11 bytes) with four zero bytes and its length 0000000B is
// enciphered with XTEA, 64 cycles, little-endian halves; the trailer is the
// start of the MD5 digest of the 44 bytes before it.
TEST(BodyCipherRsaMixin, BuildsTheKnownPacketByteForByte)
{
    const FixedLeadBytes leads({0x5A});
    const RSAKeyInfo pub = publicKey(kWide);
    const RSAKeyInfo priv = privateKey(kWide);
    const Bytes packet = build(CryptType::RsaMixin, "", &pub, 7, kText);
    EXPECT_EQ(toHex(packet), "12340000002800014100016228"
                             "78a944989d91baf580e767ec291b60"
                             "003e890e80db8376cdb76fdc81d54ffd"
                             "ca8f");
    expectEcho(parse(packet, CryptType::RsaMixin, "", &priv), 7, kText);
}

// Client request under (n, e) read by the server with (n, d); server reply
// built with (n, d) read by the client with (n, e). Only the body changes:
// the header and names stay in the clear, L counts the encrypted body and the
// trailer covers the encrypted bytes.
TEST(BodyCipherRsaMixin, RoundTripsWithAMatchingKeyPair)
{
    // A lead byte of 1 keeps every first block below n: 127 data bytes each.
    const FixedLeadBytes leads({0x01});
    const OpenSslRsa ref(1024);
    const RSAKeyInfo pub = ref.publicKey();
    const RSAKeyInfo priv = ref.privateKey();
    const std::string longText(700, 'x');

    for (const RSAKeyInfo* sender : {&pub, &priv}) {
        const RSAKeyInfo* receiver = sender == &pub ? &priv : &pub;
        const Bytes packet = build(CryptType::RsaMixin, "", sender, -9, longText);
        const Bytes clear = build(CryptType::None, "", nullptr, -9, longText);

        EXPECT_EQ(Bytes(packet.begin() + 6, packet.begin() + kHeader), Bytes(clear.begin() + 6, clear.begin() + kHeader));
        const Bytes body = bodyOf(packet);
        EXPECT_NE(body, bodyOf(clear));
        EXPECT_EQ(body.size(), 128u + (bodyOf(clear).size() - 127 + 4 + 7) / 8 * 8);
        EXPECT_EQ(frame(body), packet);

        const Parsed parsed = parse(packet, CryptType::RsaMixin, "", receiver);
        EXPECT_EQ(parsed.stdoutText, "");
        expectEcho(parsed, -9, longText);
    }
}

TEST(BodyCipherRsaMixin, EmptyBodyStillCarriesOneBlock)
{
    const RSAKeyInfo pub = publicKey(kWide);
    const RSAKeyInfo priv = privateKey(kWide);
    Bytes packet;
    ASSERT_TRUE(Packet::build(packet, kMagic, CryptType::RsaMixin, "", &pub, "A", "b"));
    EXPECT_EQ(packet.size(), kHeader + 16 + 2);
    const Parsed parsed = parse(packet, CryptType::RsaMixin, "", &priv);
    EXPECT_TRUE(parsed.ok);
    EXPECT_TRUE(parsed.values.empty());
}

TEST(BodyCipherRsaBlocks, RoundTripsAndWritesWholeBlocks)
{
    const RSAKeyInfo pub = publicKey(kWide);
    const RSAKeyInfo priv = privateKey(kWide);
    const Bytes packet = build(CryptType::Rsa, "", &pub, 3, kText);
    EXPECT_EQ(bodyOf(packet).size(), 2u * 16u); // 26 bytes in blocks of 15
    expectEcho(parse(packet, CryptType::Rsa, "", &priv), 3, kText);
}

// ------------------------------------------------- protocol settings

class BodyCipherSettings : public testing::Test {
protected:
    void TearDown() override
    {
        Message::settings(0, CryptType::None, "");
        buffer::_rsaKey.reset();
    }
};

TEST_F(BodyCipherSettings, BothFormsInstallTheRsaKey)
{
    const RSAKeyInfo priv = privateKey(kWide);
    // Under the first form the key text is decoded; under the second the key
    // is taken as given. Either way a reply the server builds with d reads.
    const Bytes reply = buildEcho(&priv, 0, kText);
    const auto install = {
        +[] { Message::settings(kMagic, CryptType::RsaMixin, kWide.publicText); },
        +[] { Message::settings(kMagic, std::make_shared<const RSAKeyInfo>(publicKey(kWide)), true); },
    };
    for (auto settings : install) {
        settings();
        EXPECT_EQ(buffer::_crypt, CryptType::RsaMixin);
        ASSERT_NE(buffer::_rsaKey, nullptr);
        EXPECT_EQ(buffer::_rsaKey->modulus, publicKey(kWide).modulus);

        std::string callName;
        const auto echo = Message::deserialize<EchoResponse_01>(reply.data(), reply.size(), callName);
        ASSERT_TRUE(echo.has_value());
        EXPECT_EQ(echo->text, kText);

        Bytes request;
        ASSERT_TRUE(Message::serialize(request, "A", "b", short{1}, kText));
        expectEcho(parse(request, CryptType::RsaMixin, "", &priv), 1, kText);
    }

    Message::settings(kMagic, std::make_shared<const RSAKeyInfo>(publicKey(kWide)), false);
    EXPECT_EQ(buffer::_crypt, CryptType::Rsa);
}

TEST_F(BodyCipherSettings, MalformedKeyTextLeavesNoKeyAndNothingIsSent)
{
    for (const char* text : {"", "AAAA", "AAAAAv//AQAB", "AAAAEP//!/////9yAAAAAAAAEyEBAAE="}) {
        Message::settings(kMagic, CryptType::RsaMixin, text);
        EXPECT_EQ(buffer::_rsaKey, nullptr) << text;
        EXPECT_EQ(buffer::decodeRsaKey(text), nullptr) << text;
        Bytes request = {1, 2, 3};
        EXPECT_FALSE(Message::serialize(request, "A", "b", short{1}));
        EXPECT_TRUE(request.empty());
    }
}

// A reply made with another key decodes into bytes that are no fields of the
// reply class: the call sees an undecodable reply.
TEST_F(BodyCipherSettings, ReplyUnderAnotherKeyIsUndecodable)
{
    const FixedLeadBytes leads({0x77});
    const RSAKeyInfo otherPrivate = privateKey(kNarrow);
    const RSAKeyInfo ownPrivate = privateKey(kWide);
    Message::settings(kMagic, std::make_shared<const RSAKeyInfo>(publicKey(kWide)), true);
    std::string callName;
    const Bytes good = buildEcho(&ownPrivate, 0, kText);
    EXPECT_TRUE(Message::deserialize<EchoResponse_01>(good.data(), good.size(), callName).has_value());

    const Bytes foreign = buildEcho(&otherPrivate, 0, kText);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Message::deserialize<EchoResponse_01>(foreign.data(), foreign.size(), callName).has_value());
    testing::internal::GetCapturedStdout();
}

// ------------------------------------------------ CryptType 1 and 2

TEST(BodyCipherXtea, RoundTripsUnderTheKeyText)
{
    const std::string text = "sixteen byte txt"; // body of 3 + 5 + 16 = 24 bytes
    const Bytes packet = build(CryptType::Xtea, kXteaKeyText, nullptr, 5, text);
    const Bytes clear = build(CryptType::None, "", nullptr, 5, text);
    EXPECT_EQ(packet.size(), clear.size());
    EXPECT_NE(bodyOf(packet), bodyOf(clear));
    expectEcho(parse(packet, CryptType::Xtea, kXteaKeyText, nullptr), 5, text);
    // Only the first 16 bytes of the key text are the key.
    expectEcho(parse(packet, CryptType::Xtea, kXteaKeyText + "tail", nullptr), 5, text);
    const Parsed wrongKey = parse(packet, CryptType::Xtea, "0123456789abcdeF", nullptr);
    EXPECT_FALSE(wrongKey.ok && wrongKey.values.size() == 2 && wrongKey.values[1].cast<std::string>() == text);
}

// The AES body checked against OpenSSL's AES-128-CBC with a zero IV.
TEST(BodyCipherAes, MatchesOpenSslAndRoundTrips)
{
    const std::string text(24, 'q'); // body of 32 bytes
    const Bytes packet = build(CryptType::Aes128Cbc, kAesKeyText, nullptr, 9, text);
    const Bytes plain = bodyOf(build(CryptType::None, "", nullptr, 9, text));

    Bytes expected(plain.size() + 16);
    int written = 0;
    int last = 0;
    const uint8_t iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    ASSERT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                 reinterpret_cast<const uint8_t*>(kAesKeyText.data()), iv),
              1);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    ASSERT_EQ(EVP_EncryptUpdate(ctx.get(), expected.data(), &written, plain.data(), static_cast<int>(plain.size())), 1);
    ASSERT_EQ(EVP_EncryptFinal_ex(ctx.get(), expected.data() + written, &last), 1);
    expected.resize(static_cast<size_t>(written + last));

    EXPECT_EQ(bodyOf(packet), expected);
    expectEcho(parse(packet, CryptType::Aes128Cbc, kAesKeyText, nullptr), 9, text);
}

TEST(BodyCipherBlockCiphers, RefuseBodiesAndKeysTheyCannotTake)
{
    const struct {
        const char* what;
        CryptType crypt;
        std::string key;
        std::string text;
    } cases[] = {
        {"XTEA, body not a multiple of 8", CryptType::Xtea, kXteaKeyText, "seventeen bytes!!"},
        {"XTEA, key text below 16 bytes", CryptType::Xtea, "short key", "sixteen byte txt"},
        {"AES, body not a multiple of 16", CryptType::Aes128Cbc, kAesKeyText, "sixteen byte txt"},
        {"AES, key text below 16 bytes", CryptType::Aes128Cbc, "short key", std::string(24, 'q')},
    };
    for (const auto& c : cases) {
        Bytes packet = {1};
        EXPECT_FALSE(Packet::build(packet, kMagic, c.crypt, c.key, nullptr, "A", "b", short{1}, c.text)) << c.what;
        EXPECT_TRUE(packet.empty()) << c.what;

        // The same body read from the wire fails as well.
        const Bytes plain = bodyOf(build(CryptType::None, "", nullptr, 1, c.text));
        EXPECT_FALSE(parse(frame(plain), c.crypt, c.key, nullptr).ok) << c.what;
    }
}

// --------------------------------------- bad keys and bad bodies from the wire

// Every one of these must come back as a failed decode: no crash, no
// exception, no read or write outside the buffers (checked under ASan).
TEST(BodyCipherMalformed, BadBodiesAndKeysAreDecodingFailures)
{
    const FixedLeadBytes leads({0x21});
    const RSAKeyInfo pub = publicKey(kWide);
    const RSAKeyInfo priv = privateKey(kWide);
    const Bytes mixinBody = bodyOf(build(CryptType::RsaMixin, "", &pub, 7, kText)); // 16 + 16
    const Bytes blockBody = bodyOf(build(CryptType::Rsa, "", &pub, 7, kText));     // 2 x 16

    auto edited = [](Bytes body, auto&& edit) {
        edit(body);
        return body;
    };
    Bytes longModulus(400, 0x5A);
    longModulus[0] = 0x80;
    const RSAKeyInfo tooLong(bigFromBytes(longModulus), math::bigint::BigInt(3));
    const RSAKeyInfo tooShort(bigFromHex("ffff"), math::bigint::BigInt(3));
    const RSAKeyInfo zero;

    const struct {
        const char* what;
        CryptType crypt;
        const RSAKeyInfo* key;
        Bytes body;
    } cases[] = {
        {"blocks: not a multiple of k", CryptType::Rsa, &priv,
         edited(blockBody, [](Bytes& b) { b.pop_back(); })},
        {"blocks: one byte", CryptType::Rsa, &priv, {0x01}},
        {"mixin: shorter than one block", CryptType::RsaMixin, &priv, Bytes(mixinBody.begin(), mixinBody.begin() + 15)},
        {"mixin: empty", CryptType::RsaMixin, &priv, {}},
        {"mixin: first block decrypts to 0", CryptType::RsaMixin, &priv,
         edited(mixinBody, [](Bytes& b) { std::fill(b.begin(), b.begin() + 16, 0); })},
        {"mixin: first block equals n", CryptType::RsaMixin, &priv,
         edited(mixinBody, [](Bytes& b) {
             const Bytes n = fromHex(kWide.modulusHex);
             std::copy(n.begin(), n.end(), b.begin());
         })},
        {"mixin: rest not a multiple of 8", CryptType::RsaMixin, &priv,
         edited(mixinBody, [](Bytes& b) { b.push_back(0); })},
        {"mixin: length padding does not check", CryptType::RsaMixin, &priv,
         edited(mixinBody, [](Bytes& b) { b.back() ^= 0x40; })},
        {"blocks: no key", CryptType::Rsa, nullptr, blockBody},
        {"mixin: no key", CryptType::RsaMixin, nullptr, mixinBody},
        {"mixin: zero key", CryptType::RsaMixin, &zero, mixinBody},
        {"mixin: two-byte modulus", CryptType::RsaMixin, &tooShort, mixinBody},
        {"blocks: two-byte modulus", CryptType::Rsa, &tooShort, blockBody},
        {"mixin: modulus beyond 99 words", CryptType::RsaMixin, &tooLong, mixinBody},
        {"blocks: modulus beyond 99 words", CryptType::Rsa, &tooLong, blockBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed parsed = parse(frame(c.body), c.crypt, "", c.key);
        EXPECT_FALSE(parsed.ok);
        EXPECT_TRUE(parsed.values.empty());

        Bytes out = {1, 2, 3};
        const bool decrypted = buffer::decryptBody(c.crypt, "", c.key, c.body.data(), c.body.size(), out);
        EXPECT_FALSE(decrypted);
        EXPECT_TRUE(out.empty());
    }

    // A key the operations refuse builds nothing either.
    for (const RSAKeyInfo* key : {&zero, &tooShort, &tooLong}) {
        for (CryptType crypt : {CryptType::Rsa, CryptType::RsaMixin}) {
            Bytes packet = {1};
            EXPECT_FALSE(Packet::build(packet, kMagic, crypt, "", key, "A", "b", short{1}));
            EXPECT_TRUE(packet.empty());
        }
    }
}

} // namespace
} // namespace mivat::crypto::test
