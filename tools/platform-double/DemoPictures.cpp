/*
 * Draws a two-tone square and packs it as a PNG in memory, with zlib doing the compression and the
 * checksums. squarePng lays out the raw pixel rows, compresses them and then writes the signature
 * and three chunks, each through appendChunk. Nothing is kept between calls.
 */
#include "DemoPictures.h"

#include <zlib.h>

#include <algorithm>

namespace platform_double {

namespace {

// PNG stores its integers with the highest byte first: 48 becomes 00 00 00 30.
void appendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// One chunk: length, type, data, CRC over type and data.
void appendChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, without the type or the CRC.
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    // The inner call, with no buffer, returns the start value that zlib wants for a new checksum.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()),
                            static_cast<uInt>(typed.size()));
    appendBigEndian(out, static_cast<uint32_t>(crc));
}

// Goes half of the way to 255, so it can't overflow: 52 becomes 52 + 203 / 2 = 153, and 255 stays
// as it is.
uint8_t lighter(uint8_t value)
{
    return static_cast<uint8_t>(value + (255 - value) / 2);
}

} // namespace

std::string squarePng(int side, uint8_t red, uint8_t green, uint8_t blue)
{
    // Keeps the sizes below positive and bounded; a side of 0 gives a picture of one pixel.
    side = std::clamp(side, 1, 512);
    // Rows of RGB pixels, each led by filter type 0.
    std::string rows;
    rows.reserve(static_cast<size_t>(side) * (side * 3 + 1));
    for (int y = 0; y < side; ++y) {
        rows += '\0';
        for (int x = 0; x < side; ++x) {
            // The middle third in both directions: pixels 16 to 31 for a side of 48.
            const bool middle = x >= side / 3 && x < side * 2 / 3 && y >= side / 3 && y < side * 2 / 3;
            rows += static_cast<char>(middle ? lighter(red) : red);
            rows += static_cast<char>(middle ? lighter(green) : green);
            rows += static_cast<char>(middle ? lighter(blue) : blue);
        }
    }
    // compressBound gives the worst case to allocate; compress then overwrites packedSize with the
    // real length, and the resize cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                 static_cast<uLong>(rows.size())) != Z_OK)
        return std::string();
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(header, static_cast<uint32_t>(side));
    appendBigEndian(header, static_cast<uint32_t>(side));
    header += '\x08'; // bit depth
    header += '\x02'; // colour type: RGB
    header += std::string(3, '\0'); // deflate, adaptive filtering, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    // The closing chunk has no data but still carries a length of 0 and a CRC over its type.
    appendChunk(png, "IEND", "");
    return png;
}

} // namespace platform_double
