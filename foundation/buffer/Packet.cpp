#include "buffer/Packet.h"

#include <cstring>
#include <iostream>
#include <limits>
#include <optional>

#include "buffer/BodyCipher.h"
#include "hash/MD5.h"
#include "log/RepeatedLine.h"
#include "utils/Utils.h"

namespace mivat::buffer {

namespace {

constexpr uint64_t kFrameSize = 6;   // magic and L
constexpr uint64_t kTrailerSize = 2; // first two digest bytes
constexpr uint64_t kNameLimit = std::numeric_limits<uint16_t>::max();
// Readers take L as a signed 32-bit number; a larger packet cannot be read back.
constexpr uint64_t kLengthLimit = std::numeric_limits<int32_t>::max();

uint16_t load16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t load32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint64_t load64(const uint8_t* p)
{
    return (uint64_t{load32(p)} << 32) | load32(p + 4);
}

// The two trailer bytes: the first four hexadecimal characters of the digest.
void trailerOf(const uint8_t* data, uint64_t size, uint8_t trailer[2])
{
    utils::strToByte_hex(hash::MD5Utils.GenerateMD5(data, size), trailer, 4);
}

// The bytes a field takes after its tag, or nothing for a string whose
// length field runs past the body. `v` points at the byte after the tag and
// `remaining` counts the body bytes from there.
std::optional<uint64_t> valueWidth(uint8_t fieldTag, const uint8_t* v, uint64_t remaining)
{
    switch (fieldTag) {
    case tag::Char:
    case tag::UChar:
    case tag::UCharAlt:
    case tag::Bool:
        return 1;
    case tag::Short:
    case tag::UShort:
        return 2;
    case tag::Int:
    case tag::UInt:
    case tag::Float:
        return 4;
    case tag::LongLong:
    case tag::ULongLong:
    case tag::Double:
        return 8;
    case tag::LongDouble:
        return 16;
    case tag::String:
        if (remaining < 4)
            return std::nullopt;
        return uint64_t{4} + load32(v);
    default:
        return 0;
    }
}

// Counts the fields of a plain body without decoding them. Nothing when a
// field runs past the body or there are more than `limit` fields: each
// decoded field costs a value and a heap block, many times its one or two
// bytes on the wire, so the count is settled before anything is allocated.
std::optional<uint64_t> countFields(const uint8_t* body, uint64_t size, uint64_t limit)
{
    uint64_t count = 0;
    uint64_t pos = 0;
    while (pos < size) {
        const uint8_t fieldTag = body[pos++];
        const std::optional<uint64_t> width = valueWidth(fieldTag, body + pos, size - pos);
        if (!width || *width > size - pos || ++count > limit)
            return std::nullopt;
        pos += *width;
    }
    return count;
}

// Decodes the tagged fields of a plain body. Every read is checked against
// what remains, so a cut-short field or an overlong string fails instead of
// reading past the body.
bool decodeFields(const uint8_t* body, uint64_t size, std::vector<container::Any>& values)
{
    uint64_t pos = 0;
    auto take = [&](uint64_t width) {
        if (size - pos < width) {
            return false;
        }
        pos += width;
        return true;
    };
    while (pos < size) {
        const uint8_t fieldTag = body[pos++];
        const uint8_t* v = body + pos;
        switch (fieldTag) {
        case tag::Char:
            if (!take(1)) return false;
            values.emplace_back(static_cast<char>(v[0]));
            break;
        case tag::UChar:
        case tag::UCharAlt:
            if (!take(1)) return false;
            values.emplace_back(static_cast<unsigned char>(v[0]));
            break;
        case tag::Short:
            if (!take(2)) return false;
            values.emplace_back(static_cast<short>(load16(v)));
            break;
        case tag::UShort:
            if (!take(2)) return false;
            values.emplace_back(static_cast<unsigned short>(load16(v)));
            break;
        case tag::Int:
            if (!take(4)) return false;
            values.emplace_back(static_cast<int>(load32(v)));
            break;
        case tag::UInt:
            if (!take(4)) return false;
            values.emplace_back(static_cast<unsigned int>(load32(v)));
            break;
        case tag::LongLong:
            if (!take(8)) return false;
            values.emplace_back(static_cast<long long>(load64(v)));
            break;
        case tag::ULongLong:
            if (!take(8)) return false;
            values.emplace_back(static_cast<unsigned long long>(load64(v)));
            break;
        case tag::Float: {
            if (!take(4)) return false;
            const uint32_t bits = load32(v);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            values.emplace_back(f);
            break;
        }
        case tag::Double: {
            if (!take(8)) return false;
            const uint64_t bits = load64(v);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            values.emplace_back(d);
            break;
        }
        case tag::LongDouble: {
            if (!take(16)) return false;
            ExtendedImage image;
            image.signExponent = load16(v + 6);
            image.significand = load64(v + 8);
            values.emplace_back(fromExtended(image));
            break;
        }
        case tag::Bool:
            if (!take(1)) return false;
            values.emplace_back(v[0] != 0);
            break;
        case tag::String: {
            if (!take(4)) return false;
            const uint64_t length = load32(v);
            if (!take(length)) return false;
            values.emplace_back(std::string(reinterpret_cast<const char*>(v + 4), length));
            break;
        }
        default:
            // A tag without a type is a field without a value.
            values.emplace_back();
            break;
        }
    }
    return true;
}

} // namespace

bool Packet::assemble(std::vector<uint8_t>& out, uint16_t magic, CryptType crypt,
                      const std::string& key, const crypto::RSAKeyInfo* rsaKey,
                      const std::string& typeName, const std::string& callName,
                      const std::vector<uint8_t>& body)
{
    out.clear();
    std::vector<uint8_t> encrypted;
    const std::vector<uint8_t>* wireBody = &body;
    if (crypt != CryptType::None) {
        if (!encryptBody(crypt, key, rsaKey, body.data(), body.size(), encrypted)) {
            return false;
        }
        wireBody = &encrypted;
    }
    // A longer name would not fit its 16-bit length and would corrupt the packet.
    if (typeName.size() > kNameLimit || callName.size() > kNameLimit) {
        return false;
    }
    const uint64_t headerSize = kFrameSize + 2 + typeName.size() + 2 + callName.size();
    const uint64_t length = headerSize + wireBody->size() + kTrailerSize - kFrameSize;
    if (length > kLengthLimit) {
        return false;
    }

    out.reserve(headerSize + wireBody->size() + kTrailerSize);
    BufferBuilder builder(&out);
    utils::Bitmanip::write(static_cast<unsigned short>(magic), out, 0);
    utils::Bitmanip::write(0u, out, 2);
    builder.put(typeName, false, true, 2);
    builder.put(callName, false, true, 2);
    utils::Bitmanip::write(static_cast<unsigned int>(length), out, 2);
    out.insert(out.end(), wireBody->begin(), wireBody->end());

    uint8_t trailer[kTrailerSize];
    trailerOf(out.data(), out.size(), trailer);
    out.insert(out.end(), trailer, trailer + kTrailerSize);
    return true;
}

bool Packet::parse(std::vector<container::Any>& values, const uint8_t* data, uint64_t size,
                   uint16_t magic, CryptType crypt, const std::string& key,
                   const crypto::RSAKeyInfo* rsaKey, std::string& typeName, std::string& callName)
{
    values.clear();
    if (data == nullptr || size < kFrameSize) {
        return false;
    }
    const uint16_t receivedMagic = load16(data);
    const int32_t length = static_cast<int32_t>(load32(data + 2));
    // A smaller L is accepted: the reader works on the bytes it was given.
    if (receivedMagic != magic || static_cast<int64_t>(length) > static_cast<int64_t>(size - kFrameSize)) {
        std::cout << "\nmagic or len error: " << receivedMagic << ", " << length << std::flush;
        return false;
    }

    uint8_t trailer[kTrailerSize];
    trailerOf(data, size - kTrailerSize, trailer);
    // A peer decides how often this line is written: it is kept to a few a
    // second. Never destroyed, as a detached thread may decode while the
    // process exits.
    static auto& trailerMismatch = *new mivat::log::RepeatedLine("MD5 valid error.");
    for (uint64_t i = 0; i < kTrailerSize; ++i) {
        if (trailer[i] != data[size - kTrailerSize + i]) {
            trailerMismatch.write(std::cout, "MD5 valid error.");
        }
    }

    const uint64_t headerSize = parseInfo(data, size, typeName, callName);
    if (headerSize == 0 || headerSize + kTrailerSize > size) {
        return false;
    }
    const uint8_t* body = data + headerSize;
    const uint64_t bodySize = size - kTrailerSize - headerSize;

    std::vector<uint8_t> plain;
    if (crypt != CryptType::None) {
        if (!decryptBody(crypt, key, rsaKey, body, bodySize, plain)) {
            return false;
        }
        body = plain.data();
    }
    const uint64_t plainSize = crypt != CryptType::None ? plain.size() : bodySize;

    const std::optional<uint64_t> fields = countFields(body, plainSize, kMaxFields);
    if (!fields) {
        return false;
    }
    values.reserve(*fields);
    if (!decodeFields(body, plainSize, values)) {
        values.clear();
        return false;
    }
    return true;
}

uint64_t Packet::parseInfo(const uint8_t* data, uint64_t size, std::string& typeName,
                           std::string& callName)
{
    uint64_t pos = kFrameSize;
    if (data == nullptr || size < pos + 2) {
        return 0;
    }
    const uint64_t typeLength = load16(data + pos);
    const uint64_t typeAt = pos + 2;
    if (size - typeAt < typeLength + 2) {
        return 0;
    }
    pos = typeAt + typeLength;
    const uint64_t callLength = load16(data + pos);
    const uint64_t callAt = pos + 2;
    if (size - callAt < callLength) {
        return 0;
    }
    if (typeLength > 0) {
        typeName.assign(reinterpret_cast<const char*>(data + typeAt), typeLength);
    }
    if (callLength > 0) {
        callName.assign(reinterpret_cast<const char*>(data + callAt), callLength);
    }
    return callAt + callLength;
}

} // namespace mivat::buffer
