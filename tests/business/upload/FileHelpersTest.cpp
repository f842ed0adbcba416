/*
 * Checks the compression, archive and download helpers against zlib and the file system.
 * Compressed bytes are decoded by zlib itself as well as by unCompress(), so an error the two
 * helpers share still shows; an archive is packed, unpacked elsewhere and compared by content.
 */
#include "../support/DbTestSupport.h"

#include "common/FileHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

namespace t = zemto::test;
namespace zb = zemto::business;

namespace {

// zlib's own inflate of a whole stream into at most `bound` bytes.
std::string inflateWithZlib(const std::string& stream, size_t bound)
{
    std::string out(bound, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes produced. A stream
    // that decodes to more than `bound` bytes fails and gives the marker text.
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK) {
        return "<not a zlib stream>";
    }
    out.resize(length);
    return out;
}

TEST(FileHelpers, CompressWritesZlibStreamsThatUnCompressReadsBack)
{
    std::string binary;
    for (int i = 0; i < 5000; ++i) {
        binary += static_cast<char>((i * 7) & 0xff);
    }
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("中文 text\0zero", 15), binary}) {
        SCOPED_TRACE(bytes.size());
        const std::string stream = zb::compress(bytes);
        ASSERT_FALSE(stream.empty());
        // One byte more than expected, so that a surplus byte in the output is seen and the empty
        // input still has a buffer.
        EXPECT_EQ(inflateWithZlib(stream, bytes.size() + 1), bytes);
        EXPECT_EQ(zb::unCompress(stream), bytes);
    }
    EXPECT_EQ(zb::unCompress(""), "");
    EXPECT_EQ(zb::unCompress("not a zlib stream"), "");
    // A stream cut short does not decode.
    EXPECT_EQ(zb::unCompress(zb::compress(binary).substr(0, 20)), "");
}

TEST(FileHelpers, ArchiveAndDownloadWrappersPassTheFoundationResultsOn)
{
    const t::TempFolder work;
    ::mkdir((work / "src").c_str(), 0700);
    t::writeText(work / "src/a.txt", "alpha");
    EXPECT_EQ(zb::zipFile(work / "src", work / "src.mz"), 0);
    EXPECT_EQ(zb::unzipFile(work / "src.mz", work / "out"), 0);
    EXPECT_EQ(t::readText(work / "out/a.txt"), "alpha");
    EXPECT_NE(zb::unzipFile(work / "missing.mz", work / "out2"), 0);
    // Only http and https are fetched.
    EXPECT_FALSE(zb::downloadFile("file:///etc/hostname", work / "copy"));
}

} // namespace
