/*
 * Turns a run of bytes into its MD5 digest and prints that digest as hexadecimal text. GenerateMD5
 * drives the whole path: md5_starts sets up a context, md5_update cuts the input into 64-byte
 * blocks for md5_process, md5_finish feeds the padding and length back through md5_update, and
 * toString formats the result. The steps share only the md5_context, whose bit count also tells
 * how full its buffer is. A context must be started before it is updated, and started again after
 * md5_finish, which leaves the padding counted in it.
 */
#include "hash/MD5.h"

#include <cstring>

namespace mivat::hash {

namespace {

inline uint32_t load32le(const uint8_t* p)
{
    // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more would
    // be shifted into the sign bit. Bytes 01 02 03 04 give 0x04030201 whatever the host's byte
    // order.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void store32le(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t rotl(uint32_t x, unsigned n)
{
    // n must stay within 1 to 31, since 0 would shift right by the full 32 bits, which is
    // undefined. The steps below use 4 to 23.
    return (x << n) | (x >> (32 - n));
}

// The four round functions, in forms with short dependency chains:
// F = (x & y) | (~x & z), G = (x & z) | (y & ~z) (the two terms never share a
// set bit, so | may be +), H = x ^ y ^ z, I = y ^ (x | ~z).
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) + (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Arguments are evaluated more than once and `a` is assigned, so pass plain variables. Sums wrap
// modulo 2^32, as the algorithm requires.
#define MD5_STEP(f, a, b, c, d, x, s, t)         \
    do {                                         \
        (a) += f((b), (c), (d)) + (x) + (t);     \
        (a) = rotl((a), (s)) + (b);              \
    } while (0)

// One 0x80 byte and 63 zeros: enough for the longest padding md5_finish asks for, 64 bytes.
const uint8_t kPadding[64] = {0x80};

} // namespace

void MD5::md5_starts(md5_context& ctx) const
{
    // A zero count also marks the buffer as empty, so its bytes need no clearing.
    ctx.total[0] = 0;
    ctx.total[1] = 0;
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xEFCDAB89;
    ctx.state[2] = 0x98BADCFE;
    ctx.state[3] = 0x10325476;
}

void MD5::md5_process(md5_context& ctx, const uint8_t* block) const
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = load32le(block + 4 * i);
    }
    uint32_t a = ctx.state[0];
    uint32_t b = ctx.state[1];
    uint32_t c = ctx.state[2];
    uint32_t d = ctx.state[3];

    // Instead of moving values between registers, each step names them in rotated order (a, d, c,
    // b), so every four steps the roles are back where they began. This round takes the words in
    // order.
    MD5_STEP(F, a, b, c, d, x[0], 7, 0xD76AA478);
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xE8C7B756);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070DB);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xC1BDCEEE);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xF57C0FAF);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787C62A);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xA8304613);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xFD469501);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098D8);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8B44F7AF);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xFFFF5BB1);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895CD7BE);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6B901122);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xFD987193);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xA679438E);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49B40821);

    // Word index is (1 + 5i) mod 16: 1, 6, 11, 0 and so on.
    MD5_STEP(G, a, b, c, d, x[1], 5, 0xF61E2562);
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xC040B340);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265E5A51);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xE9B6C7AA);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xD62F105D);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xD8A1E681);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xE7D3FBC8);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21E1CDE6);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xC33707D6);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xF4D50D87);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455A14ED);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xA9E3E905);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xFCEFA3F8);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676F02D9);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8D2A4C8A);

    // Word index is (5 + 3i) mod 16.
    MD5_STEP(H, a, b, c, d, x[5], 4, 0xFFFA3942);
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771F681);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6D9D6122);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xFDE5380C);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xA4BEEA44);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4BDECFA9);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xF6BB4B60);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xBEBFBC70);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289B7EC6);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xEAA127FA);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xD4EF3085);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881D05);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xD9D4D039);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xE6DB99E5);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1FA27CF8);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xC4AC5665);

    // Word index is 7i mod 16.
    MD5_STEP(I, a, b, c, d, x[0], 6, 0xF4292244);
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432AFF97);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xAB9423A7);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xFC93A039);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655B59C3);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8F0CCC92);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xFFEFF47D);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845DD1);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6FA87E4F);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xFE2CE6E0);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xA3014314);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4E0811A1);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xF7537E82);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xBD3AF235);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2AD7D2BB);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xEB86D391);

    // The block's result is added to the state it started from, not stored over it; this chains
    // the blocks together.
    ctx.state[0] += a;
    ctx.state[1] += b;
    ctx.state[2] += c;
    ctx.state[3] += d;
}

void MD5::md5_update(md5_context& ctx, const void* data, uint64_t length) const
{
    // Returning here keeps a null `data` with zero length away from memcpy.
    if (length == 0) {
        return;
    }
    const uint8_t* input = static_cast<const uint8_t*>(data);
    // Bytes already buffered: the byte count modulo 64 is the bit count / 8.
    const uint32_t buffered = (ctx.total[0] >> 3) & 0x3F;

    // The bit count wraps modulo 2^64, carrying from the low word to the high.
    const uint64_t bits = (uint64_t{ctx.total[1]} << 32 | ctx.total[0]) + (length << 3);
    ctx.total[0] = static_cast<uint32_t>(bits);
    ctx.total[1] = static_cast<uint32_t>(bits >> 32);

    uint64_t left = length;
    if (buffered != 0) {
        const uint32_t room = 64 - buffered;
        // With 60 bytes buffered, room is 4: 3 more bytes only join the buffer, while 4 complete
        // the block and empty it.
        if (left < room) {
            std::memcpy(ctx.buffer + buffered, input, left);
            return;
        }
        std::memcpy(ctx.buffer + buffered, input, room);
        md5_process(ctx, ctx.buffer);
        input += room;
        left -= room;
    }
    while (left >= 64) {
        md5_process(ctx, input);
        input += 64;
        left -= 64;
    }
    if (left > 0) {
        // Any earlier partial block is complete by now, so the rest, under 64 bytes, goes to the
        // buffer's start.
        std::memcpy(ctx.buffer, input, left);
    }
}

void MD5::md5_finish(md5_context& ctx, uint8_t* digest) const
{
    // The count is saved first because the padding's md5_update adds to ctx.total, and the digest
    // must cover the message length alone.
    uint8_t count[8];
    store32le(count, ctx.total[0]);
    store32le(count + 4, ctx.total[1]);

    // Pad with 0x80 and zeros up to 56 bytes modulo 64, then the bit count.
    const uint32_t buffered = (ctx.total[0] >> 3) & 0x3F;
    // The padding is 1 to 64 bytes, leaving 8 for the count. With 3 bytes buffered it is 53 (3 +
    // 53 + 8 = 64); with 60 the count no longer fits, so it is 60 and runs into a second block (60
    // + 60 + 8 = 128).
    const uint32_t padding = buffered < 56 ? 56 - buffered : 120 - buffered;
    md5_update(ctx, kPadding, padding);
    // These 8 bytes end exactly on a block boundary, so this call runs the last compression and
    // the state is final.
    md5_update(ctx, count, sizeof count);

    for (int i = 0; i < 4; ++i) {
        store32le(digest + 4 * i, ctx.state[i]);
    }
}

std::string MD5::toString(const uint32_t* digest) const
{
    static const char kHex[] = "0123456789abcdef";
    // Reading bytes rather than words keeps the text the same on any byte order, as store32le laid
    // them out.
    const auto* bytes = reinterpret_cast<const uint8_t*>(digest);
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // High nibble first: 0x3A becomes "3a".
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::string MD5::GenerateMD5(const void* data, uint64_t length) const
{
    md5_context ctx;
    md5_starts(ctx);
    md5_update(ctx, data, length);
    // Declared as words to match toString's parameter, though md5_finish fills it bytewise.
    uint32_t digest[4];
    md5_finish(ctx, reinterpret_cast<uint8_t*>(digest));
    return toString(digest);
}

} // namespace mivat::hash
