/*
 * Tests the password and key functions by comparing them with OpenSSL results, by round trips and
 * by feeding them malformed input. The AES tests take their key from the client configuration, so
 * they add the setting before they encode. The RSA tests share one generated key pair and pass its
 * texts directly, first to the C++ functions and then to the C functions that fill a caller's
 * buffer. The last group works on the configured key pair and, from a working folder of its own,
 * on the reload that an empty public key triggers.
 */
#include "AccountFixture.h"
#include "OpenSslOracle.h"

#include "account/PasswordKeyExports.h"
#include "account/PasswordKeys.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
namespace oracle = zemto::test::oracle;

namespace {

class PasswordKeys : public t::AccountFixture {
protected:
    // Runs before each test, so settings that one test adds are not what the next one starts from.
    void SetUp() override { startPlatform(); }

    static const oracle::RsaKeyPair& keys()
    {
        // A function-local static, so the slow key generation happens once per process and the
        // tests that use it share the pair.
        static const oracle::RsaKeyPair pair(1024);
        return pair;
    }
};

TEST_F(PasswordKeys, AesEncodeIsAes128CbcWithZeroIvAndPkcs7UnderTheLocalKey)
{
    // The key has to be configured before the first call; without it both functions give empty
    // texts, as a later test shows.
    addSetting("client.local.key", t::kLocalKey);
    std::vector<std::string> texts = {"p", "demo-Passw0rd", "密码密码", std::string("a\xff\x01", 3)};
    // Lengths 14 to 33 step across the block borders at 16 and 32, where PKCS#7 goes from a partly
    // filled last block to a whole block of padding.
    for (size_t n = 14; n <= 33; ++n) {
        texts.push_back(std::string(n, static_cast<char>('A' + n % 26)));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        // Only the first 16 characters of the configured key take part in AES-128.
        const std::string expected = oracle::base64(oracle::aes128CbcEncrypt(t::kLocalKey.substr(0, 16), text));
        const std::string encoded = zb::aesEncode(text);
        EXPECT_EQ(encoded, expected);
        // A 16-byte text gets a full block of padding, so 16 * (1 + 1) = 32 bytes, which Base64
        // turns into 4 * ((32 + 2) / 3) = 44 characters.
        EXPECT_EQ(encoded.size(), 4 * ((16 * (text.size() / 16 + 1) + 2) / 3));
        EXPECT_EQ(zb::aesDecode(encoded), text);
    }
    // An empty text stays empty; plain PKCS#7 would have made a block of 16 padding bytes from it.
    EXPECT_EQ(zb::aesEncode(""), "");
    EXPECT_EQ(zb::aesDecode(""), "");
    // A plain text comes back cut before its first NUL byte.
    EXPECT_EQ(zb::aesDecode(zb::aesEncode(std::string("ab\0cd", 5))), "ab");
}

TEST_F(PasswordKeys, AesDecodeGivesAnEmptyTextForEveryMalformedInput)
{
    addSetting("client.local.key", t::kLocalKey);
    const std::string key = t::kLocalKey.substr(0, 16);
    // One block whose last deciphered byte is 17: no PKCS#7 padding.
    const std::string badPadding = oracle::aes128CbcEncrypt(key, std::string(15, 'x') + "\x11", false);
    // Two blocks whose padding claims more bytes than it has.
    const std::string inconsistent = oracle::aes128CbcEncrypt(key, std::string(29, 'x') + std::string("\0\0\x03", 3), false);
    // Besides the two padding cases, the inputs are 20 bytes that do not fill whole blocks, a text
    // of "=" only, characters outside the Base64 alphabet, and a length that is not a multiple of
    // four.
    for (const std::string& text :
         {oracle::base64(std::string(20, 'x')), std::string("===="), oracle::base64(badPadding),
          oracle::base64(inconsistent), std::string("%%%%%%%%"), std::string("QQ")}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(zb::aesDecode(text), "");
    }
}

TEST_F(PasswordKeys, AMissingOrShortLocalKeyFailsWithEmptyTexts)
{
    // Built by OpenSSL under the right key, so an empty result below can only come from the
    // configured key and not from a bad cipher text.
    const std::string made = oracle::base64(oracle::aes128CbcEncrypt(t::kLocalKey.substr(0, 16), "pw"));
    EXPECT_EQ(zb::aesEncode("pw"), "");
    EXPECT_EQ(zb::aesDecode(made), "");

    // Nine characters are fewer than the 16 that AES-128 needs.
    addSetting("client.local.key", "short-key");
    EXPECT_EQ(zb::aesEncode("pw"), "");
    EXPECT_EQ(zb::aesDecode(made), "");
}

TEST_F(PasswordKeys, RsaEncodeOfShortDataIsOneRsaBlockThatOpenSslOpens)
{
    const std::string data = "demo-Passw0rd";
    // The old content shows that a successful call replaces the output instead of appending to it.
    std::string cipher = "old";
    const uint64_t length = zb::rsaEncode(keys().publicText(), data, cipher);
    // The returned length counts Base64 characters, not cipher bytes.
    ASSERT_EQ(length, cipher.size());

    const std::string bytes = oracle::unbase64(cipher);
    const size_t k = keys().blockLength();
    // Data that fit in the block leave no tail.
    ASSERT_EQ(bytes.size(), k);
    // The block holds a lead byte of 1 to 255 followed by the data.
    const std::string block = keys().rawPrivate(bytes.substr(0, k));
    // With a 128-byte block and 13 bytes of data the lead byte sits at index 128 - 13 - 1 = 114,
    // after 114 zero bytes, and the data starts at 115.
    const size_t lead = block.size() - data.size() - 1;
    EXPECT_EQ(block.substr(lead + 1), data);
    EXPECT_NE(block[lead], '\0');
    EXPECT_EQ(block.substr(0, lead), std::string(lead, '\0'));

    std::string plain = "old";
    EXPECT_EQ(zb::rsaDecode(keys().privateText(), cipher, plain), static_cast<int64_t>(data.size()));
    EXPECT_EQ(plain, data);
}

TEST_F(PasswordKeys, RsaTextsRoundTripAcrossLengthsAndDifferEachTime)
{
    // 125 to 128 surround the point where data and its lead byte outgrow a 128-byte block: 127 + 1
    // just fills it, 128 + 1 cannot fit. 500 lies well beyond it.
    for (size_t n : {1u, 100u, 125u, 126u, 127u, 128u, 500u}) {
        SCOPED_TRACE(n);
        std::string data(n, '\0');
        for (size_t i = 0; i < n; ++i) {
            // Letters only, because a NUL in the data would cut the decoded text short and spoil
            // the comparison.
            data[i] = static_cast<char>('a' + i % 26);
        }
        std::string cipher, plain;
        ASSERT_GT(zb::rsaEncode(keys().publicText(), data, cipher), 0u);
        EXPECT_EQ(zb::rsaDecode(keys().privateText(), cipher, plain), static_cast<int64_t>(n));
        EXPECT_EQ(plain, data);
    }
    // A fresh lead byte each time: three equal encodings would be a 1 in 65025 chance.
    std::string a, b, c;
    // The first encoding may have any lead byte, and each of the other two matches it with a
    // chance of 1 in 255, hence 255 * 255 = 65025. Two equal texts alone do not fail the test.
    zb::rsaEncode(keys().publicText(), "same", a);
    zb::rsaEncode(keys().publicText(), "same", b);
    zb::rsaEncode(keys().publicText(), "same", c);
    EXPECT_FALSE(a == b && b == c);

    // The count covers the whole plain text; the text stops at its first NUL.
    std::string cipher, plain;
    zb::rsaEncode(keys().publicText(), std::string("ab\0cd", 5), cipher);
    EXPECT_EQ(zb::rsaDecode(keys().privateText(), cipher, plain), 5);
    EXPECT_EQ(plain, "ab");
}

TEST_F(PasswordKeys, UnusableKeysAndCipherTextsAreReturnedFailures)
{
    // Long enough for an XTEA tail after the RSA block.
    std::string good;
    zb::rsaEncode(keys().publicText(), std::string(300, 'd'), good);
    const std::string bytes = oracle::unbase64(good);
    const size_t k = keys().blockLength();
    // Makes sure that there is a tail of more than one 8-byte XTEA block, so the tampered byte
    // below lies in the tail and not in the RSA block.
    ASSERT_GT(bytes.size(), k + 8);
    std::string tamperedTail = bytes;
    // XOR with a nonzero value is certain to change the byte, whatever it was.
    tamperedTail.back() = static_cast<char>(tamperedTail.back() ^ 0x5A);

    // Keys that hold no usable key.
    for (const std::string& key : {std::string(), std::string("!!!!"), oracle::base64(std::string("\0\0\0\x09xy", 6)),
                                   oracle::base64(std::string("\0\0\0\x01\x02", 5))}) {
        // In turn the keys are empty, not Base64, a modulus length of 9 with only two bytes after
        // it, and a one-byte modulus with no exponent.
        SCOPED_TRACE(key);
        std::string out = "untouched";
        // The two functions report failure differently, 0 from encoding and -1 from decoding, and
        // both must leave the output as it was.
        EXPECT_EQ(zb::rsaEncode(key, "data", out), 0u);
        EXPECT_EQ(zb::rsaDecode(key, good, out), -1);
        EXPECT_EQ(out, "untouched");
    }
    // Cipher texts that do not decipher.
    for (const std::string& text : {std::string("===="), std::string("AAAA"), oracle::base64(bytes.substr(0, k + 3)),
                                    oracle::base64(tamperedTail), std::string("%%")}) {
        // "AAAA" decodes to three bytes, far less than a block; the cut text has a whole block but
        // only three bytes of tail.
        SCOPED_TRACE(text);
        std::string out = "untouched";
        EXPECT_EQ(zb::rsaDecode(keys().privateText(), text, out), -1);
        EXPECT_EQ(out, "untouched");
    }
    std::string out = "untouched";
    EXPECT_EQ(zb::rsaEncode(keys().publicText(), "", out), 0u);
    // An empty cipher text counts as nothing to do rather than as a failure, so the result is 0
    // and not -1.
    EXPECT_EQ(zb::rsaDecode(keys().privateText(), "", out), 0);
    EXPECT_EQ(out, "untouched");
}

TEST_F(PasswordKeys, CFunctionsCopyIntoTheCallersBufferWithoutANul)
{
    const std::string pub = keys().publicText();
    const std::string priv = keys().privateText();
    // The explicit length keeps the NUL and the four letters after it in the data.
    const std::string data = std::string("pass\0word", 9);
    const size_t k = keys().blockLength();
    // Room for 4 * ((128 + 9 + 11 + 2) / 3) = 200 characters plus 8 spare ones. The "#" filling
    // makes it visible where writing stopped.
    std::vector<char> cipher(4 * ((k + data.size() + 11 + 2) / 3) + 8, '#');

    const long written = rsaEncrypt(pub.data(), static_cast<int>(pub.size()), data.data(),
                                    static_cast<long>(data.size()), cipher.data());
    ASSERT_GT(written, 0);
    // The place right after the text still holds its filling, so no terminating NUL was written.
    EXPECT_EQ(cipher[static_cast<size_t>(written)], '#');
    const std::string text(cipher.data(), static_cast<size_t>(written));

    // One block gives 172 characters, so the second operand is (516 + 3) / 4 = 129, which beats
    // the block length of 128; 8 spare places follow.
    std::vector<char> plain(std::max(k, (3 * text.size() + 3) / 4) + 8, '#');
    // The result is the length of the whole plain text, 9, although only the four bytes before the
    // NUL reach the buffer.
    EXPECT_EQ(rsaDecrypt(priv.data(), static_cast<int>(priv.size()), text.data(), static_cast<long>(text.size()),
                         plain.data()),
              9);
    // The bytes before the NUL are copied, nothing after them.
    EXPECT_EQ(std::string(plain.data(), 5), "pass#");

    std::vector<char> untouched(16, '#');
    // A length of 0 gives 0 without touching the buffer, and the decrypting call accepts even a
    // null text pointer with it.
    EXPECT_EQ(rsaEncrypt(pub.data(), static_cast<int>(pub.size()), "x", 0, untouched.data()), 0);
    EXPECT_EQ(rsaDecrypt(priv.data(), static_cast<int>(priv.size()), nullptr, 0, untouched.data()), 0);
    EXPECT_EQ(std::string(untouched.begin(), untouched.end()), std::string(16, '#'));
}

TEST_F(PasswordKeys, KeyTextsWithALineEndOrANulAfterThemStillWork)
{
    // Keys read from a file arrive with their line end; C hosts may count a
    // terminating NUL into the key length.
    const std::string data = "a remembered password";
    const size_t k = keys().blockLength();
    for (const std::string& tail : {std::string("\n"), std::string("\r\n"), std::string(1, '\0')}) {
        // PrintToString escapes the control characters, so a failure message shows which ending
        // was in use.
        SCOPED_TRACE(::testing::PrintToString(tail));
        // The tail becomes part of the string, so the key lengths passed below count it too.
        const std::string pub = keys().publicText() + tail;
        const std::string priv = keys().privateText() + tail;
        std::vector<char> cipher(4 * ((k + data.size() + 11 + 2) / 3) + 8);
        const long written = rsaEncrypt(pub.data(), static_cast<int>(pub.size()), data.data(),
                                        static_cast<long>(data.size()), cipher.data());
        ASSERT_GT(written, 0);
        // Base64 text is longer than the bytes it stands for, so a buffer of the cipher's size can
        // hold the plain text.
        std::vector<char> plain(std::max(k, cipher.size()) + 8);
        ASSERT_EQ(rsaDecrypt(priv.data(), static_cast<int>(priv.size()), cipher.data(), written, plain.data()),
                  static_cast<long>(data.size()));
        EXPECT_EQ(std::string(plain.data(), data.size()), data);
    }
}

TEST_F(PasswordKeys, CFunctionsRefuseBadArgumentsWithoutWriting)
{
    const std::string pub = keys().publicText();
    const std::string priv = keys().privateText();
    const int pubLength = static_cast<int>(pub.size());
    const int privLength = static_cast<int>(priv.size());
    // The calls share this buffer, so the single comparison at the end covers every case that was
    // given it.
    std::vector<char> out(512, '#');
    struct Case {
        const char* name;
        long result;
        long expected;
    };
    // The calls run here, in list order, while the vector is being built; the loop below only
    // compares results. Arguments that break the contract give kArgumentRefused, while well-formed
    // ones that cannot be processed give -1. "AAAA" as a key is three bytes, too few for the
    // 4-byte length field, and "AAAAAAAA" as a cipher text is six bytes, less than a block.
    const std::vector<Case> cases = {
        {"negative data length", rsaEncrypt(pub.data(), pubLength, "abc", -3, out.data()), zb::kArgumentRefused},
        {"negative key length", rsaEncrypt(pub.data(), -1, "abc", 3, out.data()), zb::kArgumentRefused},
        {"null data", rsaEncrypt(pub.data(), pubLength, nullptr, 3, out.data()), zb::kArgumentRefused},
        {"null output", rsaEncrypt(pub.data(), pubLength, "abc", 3, nullptr), zb::kArgumentRefused},
        {"data beyond 2^31", rsaEncrypt(pub.data(), pubLength, "abc", LONG_MAX, out.data()), zb::kArgumentRefused},
        {"unusable key", rsaEncrypt("AAAA", 4, "abc", 3, out.data()), -1},
        {"negative text length", rsaDecrypt(priv.data(), privLength, "AAAA", -4, out.data()), zb::kArgumentRefused},
        {"null key", rsaDecrypt(nullptr, 5, "AAAA", 4, out.data()), zb::kArgumentRefused},
        {"text of padding only", rsaDecrypt(priv.data(), privLength, "====", 4, out.data()), -1},
        {"short cipher", rsaDecrypt(priv.data(), privLength, "AAAAAAAA", 8, out.data()), -1},
        {"empty key", rsaDecrypt("", 0, "AAAAAAAA", 8, out.data()), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string(512, '#'));
}

TEST_F(PasswordKeys, PwdDecodeOpensWhatPwdEncodeMadeWithTheDeployedKeyPair)
{
    const std::string cipher = zb::pwdEncode("demo-Passw0rd");
    // With a cipher text known to exist, the empty result that follows must come from the missing
    // private key.
    ASSERT_FALSE(cipher.empty());
    // Without a client private key nothing deciphers.
    EXPECT_EQ(zb::pwdDecode(cipher), "");

    // The same cipher text now opens, so adding the setting is the only difference between the two
    // attempts.
    addSetting("client.security.privateKey", t::demoKey("private.key"));
    EXPECT_EQ(zb::pwdDecode(cipher), "demo-Passw0rd");
    EXPECT_EQ(zb::pwdEncode(""), "");
    EXPECT_EQ(zb::pwdDecode(""), "");
    EXPECT_EQ(zb::pwdDecode("AAAA"), "");
}

// Runs in a working folder whose "tmp" holds the configuration to reload.
class PwdEncodeReload : public PasswordKeys {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because writeReloadConfig copies the configuration it leaves
        // in `folder`.
        PasswordKeys::SetUp();
        char current[PATH_MAX];
        ASSERT_NE(::getcwd(current, sizeof current), nullptr);
        // Kept so that TearDown can return; the working folder belongs to the whole process and
        // would otherwise carry over into later tests.
        previous = current;
        ::mkdir((work / "tmp").c_str(), 0700);
        // From here on the relative path tmp/zemto.client.conf leads to the file that
        // writeReloadConfig makes.
        ASSERT_EQ(::chdir(work.path().c_str()), 0);
    }
    void TearDown() override
    {
        // Leaves the temporary folder before the fixture, and `work` with it, is destroyed.
        EXPECT_EQ(::chdir(previous.c_str()), 0);
        PasswordKeys::TearDown();
    }

    // The fixture's configuration with another client public key.
    void writeReloadConfig(const std::string& publicKey)
    {
        std::string text = t::readText(folder / "zemto.client.conf");
        const std::string key = "client.security.publicKey=";
        // Points just behind the "=" sign. The setting has to be present in the fixture's
        // configuration for this to hold.
        const size_t start = text.find(key) + key.size();
        // Replaces the value up to the line end and keeps the newline, so the settings after it
        // stay on their own lines.
        text.replace(start, text.find('\n', start) - start, publicKey);
        t::writeText(work / "tmp/zemto.client.conf", text);
    }

    // Separate from the fixture's `folder`, so the original configuration stays as the template
    // for each rewrite.
    t::TempFolder work;
    std::string previous;
};

TEST_F(PwdEncodeReload, AnEmptyPublicKeyIsReloadedOnEveryCall)
{
    writeReloadConfig(keys().publicText());
    // Empties only the value in memory. The file must already be in place, since the next
    // pwdEncode reads it.
    zb::config.clientPublicKey.clear();

    std::string plain;
    // Only the test's own private key opens this text, which proves that the reloaded key did the
    // encoding and not the one configured at the start.
    ASSERT_GT(zb::rsaDecode(keys().privateText(), zb::pwdEncode("first"), plain), 0);
    EXPECT_EQ(plain, "first");
    EXPECT_EQ(zb::config.clientPublicKey, keys().publicText());

    // Loaded again while the key is empty, not only the first time.
    writeReloadConfig(t::demoKey("public.key"));
    // Without this the key from the first reload would still be set and the new file would not be
    // read.
    zb::config.clientPublicKey.clear();
    const std::string second = zb::pwdEncode("second");
    EXPECT_EQ(zb::config.clientPublicKey, t::demoKey("public.key"));
    // Opening with the demo private key shows that the second file was read and used.
    ASSERT_GT(zb::rsaDecode(t::demoKey("private.key"), second, plain), 0);
    EXPECT_EQ(plain, "second");
}

TEST_F(PwdEncodeReload, AReloadThatFailsLeavesAnEmptyResult)
{
    // The file can be read but has no public key in it, so the key is still empty after the
    // reload.
    t::writeText(work / "tmp/zemto.client.conf", "sys.name=zemto\n");
    zb::config.clientPublicKey.clear();
    EXPECT_EQ(zb::pwdEncode("pw"), "");
}

} // namespace
