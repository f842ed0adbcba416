// The low-level OpenSSL MD5 interface serves as the reference; it is
// deprecated for applications, not for a test oracle.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "hash/MD5.h"

#include <gtest/gtest.h>
#include <openssl/md5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// OpenSSL declares a global function MD5, so the class is named with its namespace.
using Md5 = mivat::hash::MD5;
using mivat::hash::MD5Utils;

namespace {

std::string opensslMd5(const uint8_t* data, size_t size)
{
    unsigned char digest[MD5_DIGEST_LENGTH];
    ::MD5(data, size, digest);
    char text[2 * MD5_DIGEST_LENGTH + 1];
    for (int i = 0; i < MD5_DIGEST_LENGTH; ++i) {
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    }
    return text;
}

std::vector<uint8_t> randomBytes(std::mt19937& rng, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(rng());
    }
    return bytes;
}

} // namespace

TEST(MD5Test, RfcTestSuite)
{
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(MD5Utils.GenerateMD5(c.input, std::char_traits<char>::length(c.input)), c.digest);
    }
}

// Every length from 0 to 300 crosses each padding boundary (55, 56, 63, 64,
// 65 bytes and their multiples) several times.
TEST(MD5Test, MatchesOpenSslOnEveryLengthUpTo300)
{
    std::mt19937 rng(20240601);
    const Md5 md5;
    for (size_t size = 0; size <= 300; ++size) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> data = randomBytes(rng, size);
        EXPECT_EQ(md5.GenerateMD5(data.data(), size), opensslMd5(data.data(), size));
    }
}

// Feeding the input in pieces of any size gives the digest of the whole.
TEST(MD5Test, PiecewiseUpdatesMatchOneShot)
{
    std::mt19937 rng(7);
    const Md5 md5;
    for (int round = 0; round < 200; ++round) {
        const std::vector<uint8_t> data = randomBytes(rng, rng() % 1000);
        Md5::md5_context ctx;
        md5.md5_starts(ctx);
        size_t at = 0;
        while (at < data.size()) {
            const size_t piece = std::min<size_t>(rng() % 130, data.size() - at);
            md5.md5_update(ctx, data.data() + at, piece);
            at += piece;
        }
        uint32_t digest[4];
        md5.md5_finish(ctx, reinterpret_cast<uint8_t*>(digest));
        EXPECT_EQ(md5.toString(digest), opensslMd5(data.data(), data.size()));
    }
}

// The bit count is 64 bits kept in two words; the carry from the low word
// happens after 512 MiB, so both contexts are started just below it.
TEST(MD5Test, BitCountCarriesIntoTheHighWord)
{
    std::mt19937 rng(3);
    const std::vector<uint8_t> data = randomBytes(rng, 200);
    const Md5 md5;
    for (const uint32_t low : {0xFFFFFE00u, 0xFFFFFA00u}) {
        SCOPED_TRACE(low);
        Md5::md5_context ours;
        md5.md5_starts(ours);
        ours.total[0] = low;
        MD5_CTX reference;
        MD5_Init(&reference);
        reference.Nl = low;

        md5.md5_update(ours, data.data(), data.size());
        MD5_Update(&reference, data.data(), data.size());
        EXPECT_EQ(ours.total[1], reference.Nh);
        EXPECT_EQ(ours.total[0], reference.Nl);

        uint8_t digestOurs[16];
        unsigned char digestReference[16];
        md5.md5_finish(ours, digestOurs);
        MD5_Final(digestReference, &reference);
        EXPECT_EQ(0, std::memcmp(digestOurs, digestReference, 16));
    }
}

TEST(MD5Test, ToStringPrintsBytesInMemoryOrderLowercase)
{
    const Md5 md5;
    const uint32_t zeros[4] = {};
    EXPECT_EQ(md5.toString(zeros), std::string(32, '0'));

    uint32_t words[4];
    const uint8_t bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                               0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    std::memcpy(words, bytes, sizeof bytes);
    EXPECT_EQ(md5.toString(words), "0123456789abcdeffedcba9876543210");
}
