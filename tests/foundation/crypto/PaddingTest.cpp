/*
 * Checks Padding::padding and Padding::unpadding through the lengths they return, the bytes they
 * write and the text they throw. Two tables pin down exact results and refusals for single calls.
 * A sweep then feeds the output of padding back into unpadding over many lengths, with separate
 * buffers and with one shared buffer, and a last test looks at the random filler. Calls that may
 * be refused go through thrownText, which turns a thrown text into a string and a normal return
 * into "".
 */
#include "crypto/Padding.h"

#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace mivat::crypto {
namespace {

using test::Bytes;
using test::fromHex;
using test::sampleData;
using test::thrownText;
using test::toHex;

// These four texts are compared character for character with what the library throws, so rewording
// a message there has to be matched here.
const std::string kBlockSizeError = "Invalid block size, which must be a multiple of 8.";
const std::string kDataSizeError = "Invalid data size, which must be a multiple of blockSize.";
const std::string kModeError = "Error Padding Mode.";
const std::string kDataError = "Invalid parameter: data.";

// Takes two hex digits per byte, so repeat("aa", 7) is 14 digits standing for 7 bytes.
std::string repeat(const std::string& hexByte, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i) {
        out += hexByte;
    }
    return out;
}

// One call to padding. An empty error means the call must succeed; otherwise appended is not
// looked at.
struct PadCase {
    int mode;
    uint64_t blockSize;
    size_t dataLen;
    std::string appended; // hex of the bytes after the data, when no error
    std::string error;
};

TEST(Padding, PadsEachModeOrRefuses)
{
    // Two rows worked through: mode 1 with 5 bytes in blocks of 8 lacks 3, so it appends two zeros
    // and the count 03. Mode 6 with 5 bytes needs 4 more for the length, and 9 rounds up to 16, so
    // 7 zeros precede 00000005.
    const PadCase cases[] = {
        {0, 8, 8, "", ""},
        {0, 16, 16, "", ""},
        {0, 16, 32, "", ""},
        {0, 8, 0, "", kDataSizeError},
        {0, 16, 8, "", kDataSizeError},
        {0, 8, 12, "", kDataSizeError},
        {1, 8, 5, "000003", ""},
        {1, 8, 8, "0000000000000008", ""},
        {1, 16, 15, "01", ""},
        {3, 16, 16, repeat("10", 16), ""},
        {3, 16, 0, repeat("10", 16), ""},
        {3, 8, 7, "01", ""},
        {4, 8, 3, "0505050505", ""},
        {5, 8, 8, repeat("00", 8), ""},
        {5, 8, 6, "0000", ""},
        {6, 8, 0, "00000000" "00000000", ""},
        {6, 8, 4, "00000004", ""},
        {6, 8, 5, "00000000000000" "00000005", ""},
        {6, 8, 12, "0000000c", ""},
        {6, 16, 5, "00000000000000" "00000005", ""}, // always a multiple of 8, whatever the block
        {6, 8, 300, "0000012c", ""},
        {3, 12, 4, "", kBlockSizeError},
        {1, 0, 4, "", kBlockSizeError},
        {0, 12, 12, "", kBlockSizeError},
        {6, 4, 4, "", kBlockSizeError},
        {7, 8, 4, "", kModeError},
        {7, 12, 4, "", kModeError}, // the mode is checked before the block size
        {-1, 8, 4, "", kModeError},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " B " + std::to_string(c.blockSize) + " L " +
                     std::to_string(c.dataLen));
        const Bytes data = sampleData(c.dataLen);
        // Room for the largest padding plus one guard byte.
        Bytes out(c.dataLen + 16 + 1, 0xEE);
        uint64_t padded = 0;
        const std::string error = thrownText([&] {
            // The mode is held as an int and cast here so that values such as 7 and -1 can reach
            // the library's own check.
            padded = Padding::padding(data.data(), data.size(), c.blockSize, out.data(),
                                      static_cast<PaddingMode>(c.mode));
        });
        EXPECT_EQ(error, c.error);
        if (!c.error.empty()) {
            // The whole buffer must still hold the fill value, so a refusal has to come before the
            // first write.
            EXPECT_EQ(out, Bytes(c.dataLen + 16 + 1, 0xEE)) << "written despite the error";
            continue;
        }
        // This has to stop the test on a mismatch, because padded is used below as an index and in
        // a subtraction that would wrap if it were smaller than the data length.
        ASSERT_EQ(padded, c.dataLen + c.appended.size() / 2);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.dataLen), data);
        EXPECT_EQ(toHex(out.data() + c.dataLen, padded - c.dataLen), c.appended);
        EXPECT_EQ(out[padded], 0xEE) << "written past the padded length";
    }
}

// One call to unpadding. In rows with an error, dataLen is a mere placeholder and is not compared.
struct UnpadCase {
    int mode;
    uint64_t blockSize;
    std::string padded; // hex
    uint64_t dataLen;
    std::string error;
};

TEST(Padding, UnpadsEachModeOrRefuses)
{
    // Seven data bytes leave one byte in a block of 8, so the last byte alone decides the result.
    const std::string aa7 = repeat("aa", 7);
    const UnpadCase cases[] = {
        {0, 8, "0102030405060708", 8, ""},
        {1, 8, "aaaaaaaaaa000003", 5, ""},
        {1, 8, "aaaaaaaaaa010003", 0, kModeError},  // non-zero filler
        {1, 8, aa7 + "09", 0, kModeError},          // count above the block
        {1, 8, aa7 + "00", 8, ""},                  // a count of 0 removes nothing
        {2, 8, "aaaaaaaaaa123403", 5, ""},          // random filler is not examined
        {2, 8, "1234567812345608", 0, ""},
        {2, 8, aa7 + "09", 0, kModeError},
        {2, 8, aa7 + "00", 8, ""},
        {3, 8, aa7 + "01", 7, ""},
        {3, 8, "0808080808080808", 0, ""},
        {3, 8, "aaaaaaaaaa020303", 0, kModeError},  // filler differs from the count
        {3, 16, repeat("aa", 15) + "11", 0, kModeError},
        {3, 16, repeat("aa", 15) + "00", 16, ""},
        {3, 16, repeat("aa", 16) + repeat("10", 16), 16, ""},
        {3, 16, repeat("aa", 16) + repeat("20", 16), 0, kModeError}, // count fits the data, not the block
        {4, 8, "aaaaaaaaaa030303", 5, ""},
        {4, 8, aa7 + "00", 8, ""},
        {5, 8, "aaaaaaaa00000000", 4, ""},
        {5, 8, "aa00aa0000000000", 3, ""}, // data zeros at the end go with the padding
        {5, 8, repeat("00", 8), 0, ""},
        {5, 8, aa7 + "01", 0, kModeError},
        {6, 8, repeat("00", 8), 0, ""},
        {6, 8, "ffffffff00000000", 0, ""}, // a stored length of 0 is taken as is
        {6, 8, "aaaaaaaa00000004", 4, ""},
        {6, 8, "aaaaaa0000000003", 3, ""},
        {6, 16, "aa" + repeat("00", 11) + "00000001", 1, ""}, // more than 7 zeros are accepted
        {6, 8, "aaaaaa0100000003", 0, kDataError}, // non-zero byte before the length
        {6, 8, "aaaaaaaa00000005", 0, kDataError}, // length reaches into the length field
        {6, 8, "aaaaaaaaffffffff", 0, kDataError},
        {0, 8, "", 0, kDataSizeError},
        {3, 8, "", 0, kDataSizeError},
        {6, 8, "", 0, kDataSizeError},
        {3, 8, "aaaaaaaaaaaa0404aaaa0404", 0, kDataSizeError},
        {0, 16, "0102030405060708", 0, kDataSizeError},
        {3, 12, repeat("aa", 12), 0, kBlockSizeError},
        {3, 0, repeat("aa", 8), 0, kBlockSizeError},
        {7, 8, repeat("aa", 8), 0, kModeError},
        {7, 12, "", 0, kModeError},
    };
    for (const UnpadCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " B " + std::to_string(c.blockSize) + " " +
                     c.padded);
        // Exactly sized, so that a read past the end shows under the address sanitizer.
        const Bytes padded = fromHex(c.padded);
        // Unpadding only reports a length; this copy lets the last check show that the input stays
        // unchanged, also after a refusal.
        const Bytes before = padded;
        uint64_t dataLen = 0;
        const std::string error = thrownText([&] {
            dataLen = Padding::unpadding(padded.data(), padded.size(), c.blockSize,
                                         static_cast<PaddingMode>(c.mode));
        });
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(dataLen, c.dataLen);
        }
        EXPECT_EQ(padded, before);
    }
}

TEST(Padding, RoundTripsEveryLengthInPlaceAndApart)
{
    // Each mode listed must add at least one byte, even to whole blocks. A mode that adds nothing,
    // as mode 0 does in the tables, would fail the EXPECT_GT below.
    const PaddingMode modes[] = {PaddingZeroCount, PaddingRandomCount, PaddingPkcs7, PaddingPkcs5,
                                 PaddingZeros, PaddingLength};
    for (uint64_t blockSize : {8u, 16u, 32u}) {
        for (PaddingMode mode : modes) {
            // Lengths up to 70 pass two full blocks of the largest size, 32, so exact multiples
            // and their neighbours occur for each block size.
            for (size_t len = 0; len <= 70; ++len) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " B " + std::to_string(blockSize) +
                             " L " + std::to_string(len));
                const Bytes data = sampleData(len);
                // The worst case, with nothing to spare: PaddingLength adds 4 to 11 bytes whatever
                // the block size, the other modes 1 to blockSize.
                const uint64_t room = len + (mode == PaddingLength ? 11 : blockSize);

                Bytes apart(room);
                const uint64_t padded = Padding::padding(data.data(), len, blockSize, apart.data(), mode);
                EXPECT_GT(padded, len);
                EXPECT_LE(padded, room);
                EXPECT_EQ(padded % (mode == PaddingLength ? 8 : blockSize), 0u);
                // PaddingLength output has to be read back with a block size of 8. With 5 bytes
                // and blocks of 32 it is 16 bytes long, which is no multiple of 32 and would be
                // refused.
                EXPECT_EQ(Padding::unpadding(apart.data(), padded, mode == PaddingLength ? 8 : blockSize,
                                             mode),
                          len);

                Bytes inPlace(room);
                std::copy(data.begin(), data.end(), inPlace.begin());
                // Source and destination are the same buffer here, so the data must survive while
                // the padding is written behind it.
                EXPECT_EQ(Padding::padding(inPlace.data(), len, blockSize, inPlace.data(), mode), padded);
                EXPECT_EQ(Bytes(inPlace.begin(), inPlace.begin() + len), data);
                if (mode != PaddingRandomCount) {
                    // Both buffers start zeroed and are compared in full, including the bytes past
                    // the padded length. Random filler differs between calls, so that mode is left
                    // out.
                    EXPECT_EQ(inPlace, apart);
                }
            }
        }
    }
}

TEST(Padding, RandomFillerVariesAndEndsInTheCount)
{
    std::set<std::string> fillers;
    for (int i = 0; i < 4; ++i) {
        Bytes out(16);
        // With no data, a null source is accepted and the whole block is padding: 15 random bytes
        // and the count 16.
        ASSERT_EQ(Padding::padding(nullptr, 0, 16, out.data(), PaddingRandomCount), 16u);
        EXPECT_EQ(out[15], 16);
        // The count byte is left out because it is the same in each draw; the set merges equal
        // fillers, so a size above 1 means at least two differed.
        fillers.insert(toHex(out.data(), 15));
    }
    // Four draws of 15 random bytes coincide with probability about 2^-360.
    EXPECT_GT(fillers.size(), 1u);
}

} // namespace
} // namespace mivat::crypto
