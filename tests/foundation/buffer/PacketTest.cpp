/*
 * Tests the packet codec in both directions, largely against bytes written out by hand. A packet
 * is a two-byte magic, a four-byte length L, type name and call name each behind a two-byte
 * length, the tagged fields, and a two-byte trailer taken from an MD5 digest. framed and withBody
 * wrap chosen bytes in a matching L and trailer, so that a failure comes from the content under
 * test; parse runs the decoder and collects values, names and printed text in a Parsed. Later
 * tests cover truncated input, the name and field limits and the memory a refused body costs.
 */
#include "buffer/Packet.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "hash/MD5.h"

using mivat::buffer::CryptType;
using mivat::buffer::Packet;
using mivat::container::Any;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint16_t kMagic = 0x1234;

// The 17-byte packet: magic 0x1234, type "A", call "b", one short 7.
const Bytes kExample = {0x12, 0x34, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x01, 0x41,
                        0x00, 0x01, 0x62, 0x03, 0x00, 0x07, 0xCB, 0xF3};

// The trailer is the first two bytes of the digest. GenerateMD5 returns hex text, so digits 0-1
// and 2-3 are each read back in base 16: text starting with "cbf3" gives 0xCB and 0xF3.
Bytes trailerOf(const Bytes& bytes)
{
    const std::string digest = mivat::hash::MD5Utils.GenerateMD5(bytes.data(), bytes.size());
    return {static_cast<uint8_t>(std::stoi(digest.substr(0, 2), nullptr, 16)),
            static_cast<uint8_t>(std::stoi(digest.substr(2, 2), nullptr, 16))};
}

// magic, a correct L, the given bytes and a correct trailer.
Bytes framed(const Bytes& afterLength)
{
    // L counts everything after itself, including the two trailer bytes: kExample has 9 bytes
    // between L and trailer, so L is 11.
    const uint32_t length = static_cast<uint32_t>(afterLength.size() + 2);
    // The braces accept kMagic without a cast only because it is constexpr and both halves fit a
    // byte. The run-time length needs the casts, which also cut each shift to its low eight bits.
    Bytes packet = {kMagic >> 8, kMagic & 0xFF, static_cast<uint8_t>(length >> 24),
                    static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                    static_cast<uint8_t>(length)};
    packet.insert(packet.end(), afterLength.begin(), afterLength.end());
    // Has to run after the length is in place, since the digest covers magic and L too.
    const Bytes trailer = trailerOf(packet);
    packet.insert(packet.end(), trailer.begin(), trailer.end());
    return packet;
}

// A packet named "T" / "c" around the given body bytes.
Bytes withBody(const Bytes& body)
{
    Bytes afterLength = {0, 1, 'T', 0, 1, 'c'};
    afterLength.insert(afterLength.end(), body.begin(), body.end());
    return framed(afterLength);
}

struct Parsed {
    bool ok = false;
    std::vector<Any> values;
    std::string typeName;
    std::string callName;
    std::string output; // what the codec wrote to standard output
};

// Parses from a heap block of exactly the packet's size, so that the
// sanitizer build catches any read past the end.
Parsed parse(const Bytes& packet, uint16_t magic = kMagic)
{
    // A zero-length packet gets a one-byte block, but the parser is still told a size of 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[packet.size() + (packet.empty() ? 1 : 0)]);
    std::copy(packet.begin(), packet.end(), exact.get());
    Parsed parsed;
    parsed.values.emplace_back(99); // must not survive the parse
    // GoogleTest allows one stdout capture at a time, so callers must not have their own open. It
    // ends right after the parse, which keeps later output out of it.
    testing::internal::CaptureStdout();
    parsed.ok = Packet::parse(parsed.values, exact.get(), packet.size(), magic, CryptType::None, "",
                              nullptr, parsed.typeName, parsed.callName);
    parsed.output = testing::internal::GetCapturedStdout();
    return parsed;
}

} // namespace

TEST(PacketTest, BuildsTheExamplePacketByteForByte)
{
    Bytes out = {0xDE, 0xAD}; // replaced, not appended to
    ASSERT_TRUE(Packet::build(out, kMagic, CryptType::None, "", nullptr, "A", "b", short{7}));
    EXPECT_EQ(out, kExample);
}

TEST(PacketTest, ReadsTheExamplePacketBack)
{
    const Parsed parsed = parse(kExample);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.output, "");
    EXPECT_EQ(parsed.typeName, "A");
    EXPECT_EQ(parsed.callName, "b");
    ASSERT_EQ(parsed.values.size(), 1u);
    EXPECT_EQ(parsed.values[0].type(), typeid(short));
    EXPECT_EQ(parsed.values[0].cast<short>(), 7);
}

TEST(PacketTest, TrailerMismatchIsReportedPerByteAndNotAFailure)
{
    struct Case {
        const char* name;
        // Offsets into kExample, whose trailer is at 15 and 16. Each byte that differs prints its
        // own line, and the fields are decoded all the same.
        std::vector<size_t> flipped;
        std::string output;
    };
    const Case cases[] = {
        {"last byte", {16}, "\nMD5 valid error."},
        {"first trailer byte", {15}, "\nMD5 valid error."},
        {"both trailer bytes", {15, 16}, "\nMD5 valid error.\nMD5 valid error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes packet = kExample;
        for (size_t at : c.flipped) {
            packet[at] ^= 0x5A;
        }
        const Parsed parsed = parse(packet);
        EXPECT_TRUE(parsed.ok);
        EXPECT_EQ(parsed.output, c.output);
        ASSERT_EQ(parsed.values.size(), 1u);
        EXPECT_EQ(parsed.values[0].cast<short>(), 7);
    }
}

TEST(PacketTest, FrameChecksOnMagicAndLength)
{
    struct Case {
        const char* name;
        uint16_t expectedMagic;
        uint32_t length; // written over L
        bool ok;
        // The line prints the magic found in the packet, not the expected one: 4660 is 0x1234. The
        // number after it is L.
        std::string output;
    };
    const Case cases[] = {
        {"wrong magic", 0x1235, 11, false, "\nmagic or len error: 4660, 11"},
        {"L one past the bytes", kMagic, 12, false, "\nmagic or len error: 4660, 12"},
        {"L with the top bit set reads as negative and passes", kMagic, 0xFFFFFFFF, true, ""},
        {"L smaller than the bytes passes", kMagic, 5, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old trailer is dropped here and computed again once L is overwritten; otherwise the
        // digest message would appear in the output as well.
        Bytes packet(kExample.begin(), kExample.end() - 2);
        packet[2] = static_cast<uint8_t>(c.length >> 24);
        packet[3] = static_cast<uint8_t>(c.length >> 16);
        packet[4] = static_cast<uint8_t>(c.length >> 8);
        packet[5] = static_cast<uint8_t>(c.length);
        const Bytes trailer = trailerOf(packet);
        packet.insert(packet.end(), trailer.begin(), trailer.end());
        const Parsed parsed = parse(packet, c.expectedMagic);
        EXPECT_EQ(parsed.ok, c.ok);
        EXPECT_EQ(parsed.output, c.output);
        // An L of 5 or 0xFFFFFFFF still yields the one field, so the end of the body comes from
        // the size passed in, not from L. Eleven bytes follow L here, which is why 12 is refused.
        EXPECT_EQ(parsed.values.size(), c.ok ? 1u : 0u);
        if (!c.ok) {
            EXPECT_EQ(parsed.typeName, ""); // nothing decoded
        }
    }
}

TEST(PacketTest, DecodesEveryTagOfTheTable)
{
    // A tag without a type takes just its own byte and yields an empty Any, so decoding goes on
    // with the next byte: 0x09 is followed at once by the short. Such tags still count as fields,
    // which brings the total to 19.
    const Bytes body = {
        0x09, 0x03, 0x00, 0x07,          // a tag without a type, then short 7
        0x01, 0x41,                      // char 'A'
        0x02, 0x80,                      // unsigned char
        0x40, 0xFF,                      // unsigned char by its second tag
        0x04, 0xFF, 0xFE,                // unsigned short
        0x05, 0xFF, 0xFF, 0xFF, 0xFE,    // int -2
        0x06, 0x80, 0x00, 0x00, 0x00,    // unsigned int
        0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, // long long -3
        0x08, 0x80, 0, 0, 0, 0, 0, 0, 1, // unsigned long long
        0x20, 0x3F, 0xC0, 0x00, 0x00,    // float 1.5
        0x21, 0xC0, 0x04, 0, 0, 0, 0, 0, 0, // double -2.5
        0x22, 1, 2, 3, 4, 5, 6, 0x40, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0, // long double 3 (ignored bytes set)
        0x30, 0x02,                      // bool: any non-zero byte is true
        0x30, 0x00,                      // bool false
        0x41, 0, 0, 0, 2, 'h', 'i',      // string
        0x41, 0, 0, 0, 0,                // empty string
        0x00, 0xFF,                      // two more tags without a type
    };
    const Parsed parsed = parse(withBody(body));
    ASSERT_TRUE(parsed.ok);
    std::vector<Any> v = parsed.values;
    ASSERT_EQ(v.size(), 19u);
    EXPECT_TRUE(v[0].empty());
    EXPECT_EQ(v[1].cast<short>(), 7);
    EXPECT_EQ(v[2].cast<char>(), 'A');
    EXPECT_EQ(v[3].cast<unsigned char>(), 0x80);
    EXPECT_EQ(v[4].cast<unsigned char>(), 255);
    EXPECT_EQ(v[5].cast<unsigned short>(), 0xFFFE);
    EXPECT_EQ(v[6].cast<int>(), -2);
    EXPECT_EQ(v[7].cast<unsigned int>(), 0x80000000u);
    EXPECT_EQ(v[8].cast<long long>(), -3);
    EXPECT_EQ(v[9].cast<unsigned long long>(), 0x8000000000000001ULL);
    EXPECT_EQ(v[10].cast<float>(), 1.5f);
    EXPECT_EQ(v[11].cast<double>(), -2.5);
    // Exponent 0x4000 is one above the bias 0x3FFF and a significand starting with 0xC0 stands for
    // 1.5, so the value is 1.5 * 2 = 3. The filler bytes 1 to 6 have no effect.
    EXPECT_EQ(v[12].cast<long double>(), 3.0L);
    EXPECT_EQ(v[13].cast<bool>(), true);
    EXPECT_EQ(v[14].cast<bool>(), false);
    EXPECT_EQ(v[15].cast<std::string>(), "hi");
    EXPECT_EQ(v[16].cast<std::string>(), "");
    EXPECT_TRUE(v[17].empty());
    EXPECT_TRUE(v[18].empty());
}

TEST(PacketTest, RoundTripsAllThirteenTypes)
{
    Bytes packet;
    // The zero byte is at index 17; the explicit count of 21 carries the string past it, where a
    // constructor without a count would stop. The round trip thus shows that a zero byte does not
    // end a string field.
    const std::string text("UTF-8 \xE4\xBD\xA0\xE5\xA5\xBD and \0 byte", 21);
    // Each argument's type selects its tag, so the casts and suffixes matter. 0.1 has no exact
    // binary form and rounds differently in the three floating types, so a detour through a
    // narrower one would show.
    ASSERT_TRUE(Packet::build(packet, kMagic, CryptType::None, "", nullptr, "AllTypes_01", "all_01",
                              'z', static_cast<unsigned char>(200), short{-300},
                              static_cast<unsigned short>(60000), -70000, 4000000000u, -5000000000LL,
                              18000000000000000000ULL, 0.1f, 0.1, 0.1L, true, text));
    const Parsed parsed = parse(packet);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.output, "");
    EXPECT_EQ(parsed.typeName, "AllTypes_01");
    EXPECT_EQ(parsed.callName, "all_01");
    std::vector<Any> v = parsed.values;
    ASSERT_EQ(v.size(), 13u);
    EXPECT_EQ(v[0].cast<char>(), 'z');
    EXPECT_EQ(v[1].cast<unsigned char>(), 200);
    EXPECT_EQ(v[2].cast<short>(), -300);
    EXPECT_EQ(v[3].cast<unsigned short>(), 60000);
    EXPECT_EQ(v[4].cast<int>(), -70000);
    EXPECT_EQ(v[5].cast<unsigned int>(), 4000000000u);
    EXPECT_EQ(v[6].cast<long long>(), -5000000000LL);
    EXPECT_EQ(v[7].cast<unsigned long long>(), 18000000000000000000ULL);
    EXPECT_EQ(v[8].cast<float>(), 0.1f);
    EXPECT_EQ(v[9].cast<double>(), 0.1);
    EXPECT_EQ(v[10].cast<long double>(), 0.1L);
    EXPECT_EQ(v[11].cast<bool>(), true);
    EXPECT_EQ(v[12].cast<std::string>(), text);
}

TEST(PacketTest, EmptyBodyAndEmptyNamesDecodeToNothing)
{
    Bytes packet;
    ASSERT_TRUE(Packet::build(packet, kMagic, CryptType::None, "", nullptr, "", ""));
    // 2 for the magic, 4 for L, 2 for each empty name's length and 2 for the trailer.
    EXPECT_EQ(packet.size(), 12u);
    Parsed parsed;
    parsed.typeName = "kept";
    parsed.callName = "also kept";
    std::vector<Any> values;
    // Called directly because the parse helper starts with empty names and could not show that
    // they are kept.
    ASSERT_TRUE(Packet::parse(values, packet.data(), packet.size(), kMagic, CryptType::None, "",
                              nullptr, parsed.typeName, parsed.callName));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(parsed.typeName, "kept"); // a name of length 0 leaves the output as it was
    EXPECT_EQ(parsed.callName, "also kept");
}

// Every way a packet can promise more bytes than it has. Each must fail
// without reading outside the packet and without keeping any field.
TEST(PacketTest, TruncatedOrOverrunningPacketsFail)
{
    struct Case {
        const char* name;
        Bytes packet;
    };
    Bytes cutShort = kExample;
    // Ends just after the call name; L still says 11 while only 6 bytes follow it.
    cutShort.resize(12);
    // The framed and withBody rows have a correct L and trailer, so they must fail on a name or
    // field. Where the call name claims 3 bytes, 'b' and the trailer would just fill it, so the
    // trailer must not be counted as name. A string length of 0xFFFFFFFF would wrap if added to an
    // offset in 32 bits.
    const Case cases[] = {
        {"no bytes", {}},
        {"magic only", {0x12, 0x34}},
        {"frame cut inside L", {0x12, 0x34, 0x00, 0x00, 0x00}},
        {"packet cut after the call name", cutShort},
        {"frame and trailer only", framed({})},
        {"type name length cut", framed({0x00})},
        {"type name runs past the end", framed({0x00, 0x64, 'A'})},
        {"call name length missing", framed({0x00, 0x01, 'A'})},
        {"call name runs past the end", framed({0x00, 0x01, 'A', 0x00, 0x09, 'b'})},
        {"call name runs into the trailer", framed({0x00, 0x01, 'A', 0x00, 0x03, 'b'})},
        {"short cut short", withBody({0x03, 0x00})},
        {"char without its byte", withBody({0x01})},
        {"int cut short", withBody({0x05, 0, 0, 1})},
        {"unsigned long long cut short", withBody({0x08, 0, 0, 0, 0, 0, 0, 1})},
        {"double cut short", withBody({0x21, 0, 0, 0})},
        {"long double cut short", withBody({0x22, 0, 0, 0, 0, 0, 0, 0x3F, 0xFF, 0x80})},
        {"string length cut", withBody({0x41, 0, 0, 0})},
        {"string says 100 bytes, 10 remain",
         withBody({0x41, 0, 0, 0, 100, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'})},
        {"string length near 4 GiB", withBody({0x41, 0xFF, 0xFF, 0xFF, 0xFF, 'x'})},
        {"good fields before a bad one are dropped",
         withBody({0x03, 0x00, 0x07, 0x30, 0x01, 0x41, 0, 0, 0, 5, 'a'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(c.packet);
        EXPECT_FALSE(parsed.ok);
        // Also shows that the 99 placed there by the helper is gone, even when the frame is
        // refused.
        EXPECT_TRUE(parsed.values.empty());
    }
}

TEST(PacketTest, ParseInfoReadsNamesAndStaysInsideShortBuffers)
{
    std::string typeName;
    std::string callName;
    // 12 is the offset of the first field: 6 + 2 + 1 + 2 + 1.
    EXPECT_EQ(Packet::parseInfo(kExample.data(), kExample.size(), typeName, callName), 12u);
    EXPECT_EQ(typeName, "A");
    EXPECT_EQ(callName, "b");

    // Names may end exactly at the end of the given bytes; one byte less is too short.
    for (size_t size = 0; size < 12; ++size) {
        SCOPED_TRACE(size);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size + 1]);
        std::copy(kExample.begin(), kExample.begin() + static_cast<long>(size), exact.get());
        std::string type = "before";
        std::string call = "before";
        // From size 9 on the type name is complete, yet it is not handed out unless the call name
        // can be read too.
        EXPECT_EQ(Packet::parseInfo(exact.get(), size, type, call), 0u);
        EXPECT_EQ(type, "before");
        EXPECT_EQ(call, "before");
    }
}

TEST(PacketTest, RefusesNamesLongerThanTheirLengthField)
{
    // Starts non-empty so that the check below shows a refused build clearing it.
    Bytes out = {1, 2, 3};
    EXPECT_FALSE(Packet::build(out, kMagic, CryptType::None, "", nullptr, std::string(65536, 'T'),
                               "c", short{1}));
    EXPECT_TRUE(out.empty());
    // 65535 is the largest number a two-byte length can hold.
    EXPECT_TRUE(Packet::build(out, kMagic, CryptType::None, "", nullptr, std::string(65535, 'T'),
                              "c", short{1}));
    const Parsed parsed = parse(out);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.typeName.size(), 65535u);
}

// The resident-set high-water mark of this process, in bytes.
static uint64_t peakResidentBytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in units of 1024 bytes.
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

TEST(PacketTest, AFieldCountBeyondTheBoundIsRefused)
{
    // The bound itself must pass and one more must fail.
    for (const uint64_t fields : {Packet::kMaxFields, Packet::kMaxFields + 1}) {
        Bytes body;
        for (uint64_t i = 0; i < fields; ++i)
            body.insert(body.end(), {48, 1}); // bool true
        const Parsed parsed = parse(withBody(body));
        EXPECT_EQ(parsed.ok, fields <= Packet::kMaxFields) << fields;
        EXPECT_EQ(parsed.values.size(), parsed.ok ? fields : 0u) << fields;
    }
}

// Each decoded field costs far more than its one or two bytes on the wire:
// a body of millions of tiny fields is refused before any of them is made,
// so decoding it takes little memory beyond the packet itself.
TEST(PacketTest, AHostileBodyOfTinyFieldsCostsLittleMemory)
{
    // 24 MiB makes 25165824 one-byte fields or 12582912 bool fields.
    constexpr size_t kBody = 24u << 20;
    const struct {
        const char* what;
        Bytes field;
    } cases[] = {{"one-byte fields without a type", {9}}, {"bool fields", {48, 1}}};
    for (const auto& c : cases) {
        Bytes body;
        // Reserving at once avoids the copies of a growing vector, which would raise the peak
        // before it is measured.
        body.reserve(kBody);
        while (body.size() + c.field.size() <= kBody)
            body.insert(body.end(), c.field.begin(), c.field.end());
        const Bytes packet = withBody(body);
        // Assigning an empty vector frees the storage, which clear() would not do.
        body = Bytes();
        const uint64_t before = peakResidentBytes();
        const Parsed parsed = parse(packet);
        // The high-water mark never falls, so this is how far the parse pushed the peak above
        // everything before it.
        const uint64_t growth = peakResidentBytes() - before;
        EXPECT_FALSE(parsed.ok) << c.what;
        // The parse copies the packet once; the fields would take gigabytes.
        EXPECT_LT(growth, packet.size() + (16u << 20)) << c.what;
    }
}
