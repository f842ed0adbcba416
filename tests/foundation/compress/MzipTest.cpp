/*
 * Checks Mzip from both ends: its byte functions against zlib's own results, and its zip and unzip
 * against entry streams and folders built here. On the unpacking side, addFolder and addFile
 * append entries to a stream, archiveOf compresses it behind a two-byte mark, writeArchive stores
 * it, and tree or unpackAndList reads back what unzip made. The order of entries matters, because
 * a file entry lands in the folder named by the last folder entry before it. Failures are brought
 * about by support code that limits a file system, or by replacing the open and rename calls with
 * fakes whose state sits in globals, so an override object must live just as long as the unpacking
 * it disturbs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "../../support/FailingWrites.h"
#include "compress/Mzip.h"
#include "io/FileReplacement.h"
#include "io/IO.h"

namespace fs = std::filesystem;
using mivat::compress::Mzip;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A file that cannot be opened reads as an empty string rather than an error, which is why a
// dangling link appears as "link=" in the listings below.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& path, const std::string& data)
{
    // Opening the stream truncates a file that is there, and the temporary stream closes at the
    // end of the statement, so the bytes can be read back on the next line. A failed write goes
    // unreported here.
    std::ofstream(path, std::ios::binary) << data;
}

// zlib's own one-call compression, as the archive format prescribes.
Bytes zlibCompress(const Bytes& data)
{
    // `size` works both ways: it goes in as the room in `out`, the worst case from compressBound,
    // and comes back as the length written, to which the buffer is then cut.
    uLongf size = compressBound(data.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), data.size()), Z_OK);
    out.resize(size);
    return out;
}

// Entry builders, written from the format description.
void addFolder(Bytes& stream, const std::string& name)
{
    // A folder entry is the type byte 1, the name length in two bytes with the high one first, and
    // the name, with no content length after it. The folder "sub" becomes 1, 0, 3, 's', 'u', 'b'.
    stream.push_back(1);
    stream.push_back(static_cast<uint8_t>(name.size() >> 8));
    stream.push_back(static_cast<uint8_t>(name.size()));
    stream.insert(stream.end(), name.begin(), name.end());
}

// A file entry has the same head as a folder entry, then four bytes of content length, high byte
// first, and the content. File "a" holding "a" becomes 2, 0, 1, 'a', 0, 0, 0, 1, 'a'. The type can
// be set so that a test can try values other than 2.
void addFile(Bytes& stream, const std::string& name, const std::string& content, uint8_t type = 2)
{
    stream.push_back(type);
    stream.push_back(static_cast<uint8_t>(name.size() >> 8));
    stream.push_back(static_cast<uint8_t>(name.size()));
    stream.insert(stream.end(), name.begin(), name.end());
    const auto n = static_cast<uint32_t>(content.size());
    // `shift` has to be signed: the loop ends when it drops from 0 to -8, which an unsigned
    // counter would never do.
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<uint8_t>(n >> shift));
    stream.insert(stream.end(), content.begin(), content.end());
}

// The two mark bytes stay outside the compressed stream, so the zlib header is at index 2 of the
// archive. The defaults are the mark that zip writes, as the packing tests compare whole archives
// with this result.
Bytes archiveOf(const Bytes& stream, uint8_t first = 0x0C, uint8_t second = 0x1D)
{
    Bytes archive{first, second};
    const Bytes packed = zlibCompress(stream);
    archive.insert(archive.end(), packed.begin(), packed.end());
    return archive;
}

// A zlib stream of `count` zero bytes at about 1:160, written by hand with
// fixed Huffman codes: one literal 0, then (length 258, distance 1) copies.
// Its length is 1 + 258 * copies.
Bytes zeroBomb(uint64_t copies)
{
    // These two bytes are the zlib header: deflate with a 32 KB window, and a check value that
    // makes the pair a multiple of 31.
    Bytes out{0x78, 0x9C};
    // `bits` holds what does not yet fill a byte, with the oldest bit lowest. After each emit
    // fewer than 8 bits remain, so the shift by `used` stays far inside the 64 bits.
    uint64_t bits = 0;
    int used = 0;
    auto emit = [&](uint32_t value, int width) { // LSB first
        bits |= uint64_t{value} << used;
        used += width;
        while (used >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            used -= 8;
        }
    };
    // Deflate packs plain numbers from the low bit but Huffman codes from the high bit, so a code
    // is mirrored within its width before it goes through emit. The literal code 0x30, 00110000,
    // is passed on as 00001100, or 0x0C.
    auto emitCode = [&](uint32_t code, int width) { // Huffman codes go MSB first
        uint32_t reversed = 0;
        for (int i = 0; i < width; ++i)
            reversed |= ((code >> i) & 1u) << (width - 1 - i);
        emit(reversed, width);
    };
    emit(1, 1);               // last block
    emit(1, 2);               // fixed Huffman codes
    emitCode(0x30, 8);        // literal 0
    // Each copy costs 13 bits and yields 258 bytes, as neither symbol carries extra bits. 20,000
    // copies are 260,000 bits, or 32,500 bytes, and inflate to 5,160,001 bytes. The literal before
    // the loop is needed because a copy at distance 1 must have a byte to repeat.
    for (uint64_t i = 0; i < copies; ++i) {
        emitCode(0xC5, 8);    // length symbol 285: 258
        emitCode(0, 5);       // distance symbol 0: 1
    }
    emitCode(0, 7);           // end of block
    // The checksum starts on a byte boundary, so the last partial byte is filled up with zero
    // bits.
    if (used > 0)
        emit(0, 8 - used);
    // Adler-32 keeps two sums modulo 65521. Over zero bytes the low sum stays at its start value
    // 1, and the high one grows by that 1 for each byte, so it equals the length. For 1000 copies,
    // 258,001 % 65521 is 61,438, and the four bytes are EF FE 00 01.
    const uint64_t total = 1 + 258 * copies;
    const uint32_t adler = (static_cast<uint32_t>(total % 65521) << 16) | 1u; // all zero bytes
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(adler >> shift));
    return out;
}

// Gives each test an empty temporary folder of its own, with helpers that resolve names below it,
// so tests can use the same names without meeting each other's files.
class MzipFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place with the name it chose, so it needs a writable
        // string, and `pattern` holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "mzip-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override
    {
        // With an error_code, remove_all reports a problem instead of throwing, so a folder that
        // cannot be removed does not fail a test whose checks have passed.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path path(const std::string& relative) const { return root_ / relative; }

    // A second call with the same name replaces the earlier archive, which the table tests rely on
    // when they store each case as "a.mz" or "bad.mz".
    std::string writeArchive(const std::string& name, const Bytes& archive) const
    {
        writeAll(path(name), std::string(archive.begin(), archive.end()));
        return path(name).string();
    }

    // What unzip returned, then each name it left with its content (or
    // length), hidden names (a full disk's filler) left out.
    static std::string unpackAndList(const std::string& archive, const std::string& out)
    {
        // unzip has to run before the listing, and `out` must exist when it returns, since
        // iterating over a missing folder throws. The result is one string, such as "0 d=/
        // d/new=new", so a single comparison covers both the return code and the tree.
        std::string seen = std::to_string(Mzip::unzip(archive, out));
        // The map sorts by path, so the text does not depend on listing order. The dot test looks
        // at the start of the relative path alone: a hidden name at the top is dropped, but one
        // inside a folder, such as "d/.x", would show.
        for (const auto& [name, content] : tree(out))
            if (name[0] != '.')
                seen += " " + name + "=" + (content.size() > 20 ? std::to_string(content.size()) + " bytes" : content);
        return seen;
    }

    // Relative path -> content ("/" for folders) of everything below `folder`.
    static std::map<std::string, std::string> tree(const fs::path& folder)
    {
        std::map<std::string, std::string> out;
        // The iterator does not descend through links to folders, so such a link adds at most its
        // own entry and not the content behind it.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            // fs::relative resolves links in what exists. A dangling link therefore keeps its own
            // name, while a link to something that is there would be listed under the path of its
            // target.
            const std::string name = fs::relative(entry.path(), folder).string();
            out[name] = entry.is_directory() ? "/" : readAll(entry.path());
        }
        return out;
    }

    fs::path root_;
};

} // namespace

TEST(MzipBytes, CompressesLikeZlibAndRoundTrips)
{
    const Bytes data = bytesOf("hello hello hello hello, archive");
    // The output starts with four bytes of its own to show that compressBytes appends. The
    // expected result is those bytes followed by exactly what zlib's compress gives, so a change
    // of compression level in Mzip could fail this test.
    Bytes packed = bytesOf("kept");
    ASSERT_EQ(Mzip::compressBytes(data.data(), data.size(), packed), Z_OK);
    Bytes expected = bytesOf("kept");
    const Bytes reference = zlibCompress(data);
    expected.insert(expected.end(), reference.begin(), reference.end());
    EXPECT_EQ(packed, expected);

    Bytes unpacked = bytesOf("also kept:");
    // The offset 4 skips "kept", leaving just the zlib stream as input. The output again has a
    // prefix, as uncompressBytes appends too.
    ASSERT_EQ(Mzip::uncompressBytes(packed.data() + 4, packed.size() - 4, unpacked), Z_OK);
    EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()),
              "also kept:hello hello hello hello, archive");
}

TEST(MzipBytes, EmptyInputGivesACompleteEmptyStream)
{
    Bytes packed;
    // A null pointer is accepted with length 0, and the result is a full stream with header and
    // checksum, not zero bytes.
    ASSERT_EQ(Mzip::compressBytes(nullptr, 0, packed), Z_OK);
    EXPECT_EQ(packed, zlibCompress({}));

    Bytes unpacked = bytesOf("x");
    EXPECT_EQ(Mzip::uncompressBytes(packed.data(), packed.size(), unpacked), Z_OK);
    EXPECT_EQ(unpacked, bytesOf("x"));
    // At this level no input at all counts as success and adds nothing. unzip is stricter: an
    // archive with nothing after its mark is refused with Z_DATA_ERROR, as
    // RefusesArchivesThatAreNotThere checks.
    EXPECT_EQ(Mzip::uncompressBytes(nullptr, 0, unpacked), Z_OK);
    EXPECT_EQ(unpacked, bytesOf("x"));
}

TEST(MzipBytes, InflatesFarBeyondTenTimesTheInput)
{
    // Two sizes make the output grow from little input on a small and a large scale, so a buffer
    // sized by a fixed multiple of the input would not be enough.
    for (size_t size : {size_t{5'000}, size_t{3'000'000}}) {
        SCOPED_TRACE(size);
        const Bytes data(size, 'z');
        const Bytes packed = zlibCompress(data);
        // Secures the premise of the test: the data must be more than 100 times its packed size,
        // so 5,000 bytes have to pack into fewer than 50.
        ASSERT_LT(packed.size() * 100, data.size());
        Bytes unpacked;
        ASSERT_EQ(Mzip::uncompressBytes(packed.data(), packed.size(), unpacked), Z_OK);
        EXPECT_EQ(unpacked, data);
    }
}

TEST(MzipBytes, RefusesDamagedStreamsAndLeavesTheOutputAlone)
{
    const Bytes good = zlibCompress(bytesOf("some data that is long enough to cut"));
    Bytes flipped = good;
    // The last byte belongs to the Adler-32 trailer. All the data inflates correctly before the
    // mismatch shows, so this case proves that the output is left as it was even when the error
    // comes at the very end.
    flipped[flipped.size() - 1] ^= 0xFF; // checksum
    // The stream cut short loses its four checksum bytes and the last two of the compressed data.
    // It must report Z_DATA_ERROR like the others, though zlib itself would just ask for more
    // input.
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"not zlib", bytesOf("plain text, no stream")},
        {"cut short", Bytes(good.begin(), good.end() - 6)},
        {"bad checksum", flipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = bytesOf("before");
        EXPECT_EQ(Mzip::uncompressBytes(c.data.data(), c.data.size(), out), Z_DATA_ERROR);
        EXPECT_EQ(out, bytesOf("before"));
    }
}

// The bound is inclusive and counts the inflated bytes of this call, not those already in the
// output: 258,001 bytes pass a bound of 258,001 although six more stand before them, and are
// refused at 258,000.
TEST(MzipBytes, InflationStopsAtTheBound)
{
    const Bytes exact = zeroBomb(1000); // 258,001 zero bytes
    const Bytes bomb = zeroBomb(20'000); // over 5 MB from about 32 KB
    const struct {
        const char* what;
        // A reference, so the table does not copy the streams. It also lets the size check below
        // tell the two apart by their length.
        const Bytes& data;
        uint64_t bound;
        int expected;
    } cases[] = {
        {"exactly the bound", exact, 258'001, Z_OK},
        {"one byte over", exact, 258'000, Z_MEM_ERROR},
        {"bomb", bomb, 1 << 20, Z_MEM_ERROR},
        {"bomb under the default bound", bomb, Mzip::kMaxInflatedSize, Z_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = bytesOf("before");
        ASSERT_EQ(Mzip::uncompressBytes(c.data.data(), c.data.size(), out, c.bound), c.expected);
        // The sum is the six bytes of "before", the one literal and 258 bytes per copy: 258,007
        // for 1000 copies and 5,160,007 for 20,000.
        if (c.expected == Z_OK)
            EXPECT_EQ(out.size(), 6 + 1 + 258 * ((c.data.size() == exact.size()) ? 1000u : 20'000u));
        else
            EXPECT_EQ(out, bytesOf("before"));
    }
}

// Fixes the layout zip produces: the files of a folder come before its subfolders, a folder entry
// precedes the files in it, and names beginning with a dot are left out together with all below
// them.
TEST_F(MzipFiles, PacksAFolderAsTheEntryStreamInListingOrder)
{
    fs::create_directories(path("src/sub"));
    fs::create_directories(path("src/e"));
    fs::create_directories(path("src/.hiddendir"));
    writeAll(path("src/a.txt"), "alpha");
    writeAll(path("src/sub/b.txt"), "beta\n\x00\xff");
    writeAll(path("src/.hidden"), "not packed");
    writeAll(path("src/.hiddendir/x"), "not packed");

    // Folder order is whatever the listing gives, so read it here.
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(path("src")))
        if (entry.is_directory() && entry.path().filename().string()[0] != '.')
            folders.push_back(entry.path().filename().string());
    // Both visible folders must be found, or the expected stream built from this list would lack
    // an entry.
    ASSERT_EQ(folders.size(), 2u);

    Bytes stream;
    addFile(stream, "a.txt", "alpha");
    // The folder "e" adds an entry though it is empty. Without it, an empty folder would be lost
    // on unpacking.
    for (const std::string& folder : folders) {
        addFolder(stream, folder);
        if (folder == "sub")
            addFile(stream, "b.txt", "beta\n\x00\xff");
    }

    const std::string archive = path("out.mz").string();
    ASSERT_EQ(Mzip::zip(path("src").string(), archive), Z_OK);
    const std::string written = readAll(archive);
    // The archive is compared byte for byte, so the mark, the entry order and the compressed form
    // are all held fixed.
    EXPECT_EQ(Bytes(written.begin(), written.end()), archiveOf(stream));
}

TEST_F(MzipFiles, NestedFoldersRoundTrip)
{
    fs::create_directories(path("src/docs/img/deep"));
    fs::create_directories(path("src/empty"));
    writeAll(path("src/top.txt"), "top");
    writeAll(path("src/docs/readme"), "docs");
    // 70,000 does not fit in 16 bits, so this file uses the upper half of the content length: 00
    // 01 11 70.
    writeAll(path("src/docs/img/pic.bin"), std::string(70'000, '\x7f'));
    // A file without content still needs an entry with length 0, or it would be missing after the
    // round trip.
    writeAll(path("src/docs/img/deep/zero"), "");

    const std::string archive = path("tree.mz").string();
    ASSERT_EQ(Mzip::zip(path("src").string(), archive), Z_OK);
    ASSERT_EQ(Mzip::unzip(archive, path("out/nested").string()), Z_OK);
    EXPECT_EQ(tree(path("out/nested")), tree(path("src")));

    // getFolderSize adds to the total it is given instead of setting it. Starting at 5, the files
    // of 3, 4, 70,000 and 0 bytes bring it to 70,012, and folders add nothing.
    uint64_t total = 5;
    Mzip::getFolderSize(path("src").string(), "", total);
    EXPECT_EQ(total, 5u + 3 + 4 + 70'000);
}

TEST_F(MzipFiles, SingleFileEmptyFolderAndMissingSource)
{
    fs::create_directories(path("empty"));
    writeAll(path("one.txt"), "just me");

    Bytes single;
    addFile(single, "one.txt", "just me");
    // A single file is stored under its bare name with no folder entry. An empty folder and a
    // missing source both give Z_OK and a valid archive of an empty stream, so a caller cannot
    // tell them apart by the result.
    const struct {
        const char* source;
        Bytes stream;
    } cases[] = {
        {"one.txt", single},
        {"empty", {}},
        {"missing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string archive = path(std::string(c.source) + ".mz").string();
        ASSERT_EQ(Mzip::zip(path(c.source).string(), archive), Z_OK);
        const std::string written = readAll(archive);
        EXPECT_EQ(Bytes(written.begin(), written.end()), archiveOf(c.stream));
    }

    ASSERT_EQ(Mzip::unzip(path("one.txt.mz").string(), path("t1").string()), Z_OK);
    EXPECT_EQ(tree(path("t1")), (std::map<std::string, std::string>{{"one.txt", "just me"}}));
    // A valid archive without entries still makes the target, with the folders above it. A damaged
    // one makes none, as RefusesArchivesThatAreNotThere checks.
    ASSERT_EQ(Mzip::unzip(path("empty.mz").string(), path("t2/a/b").string()), Z_OK);
    EXPECT_TRUE(fs::is_directory(path("t2/a/b")));
    EXPECT_TRUE(fs::is_empty(path("t2/a/b")));
}

TEST_F(MzipFiles, LeavesOutEntriesWithoutFileContent)
{
    fs::create_directories(path("src/real"));
    writeAll(path("src/real/data"), "data");
    writeAll(path("outside.txt"), "linked");
    ASSERT_EQ(::mkfifo(path("src/pipe").c_str(), 0600), 0); // reading it would block
    fs::create_symlink(path("outside.txt"), path("src/link"));
    // A link that leads nowhere has no bytes to pack, and a link to a folder is not followed, so
    // neither appears in the expected tree and the content of "real" is packed once.
    fs::create_symlink(path("nowhere"), path("src/dangling"));
    fs::create_directory_symlink(path("src/real"), path("src/dirlink"));

    const std::string archive = path("src.mz").string();
    ASSERT_EQ(Mzip::zip(path("src").string(), archive), Z_OK);
    ASSERT_EQ(Mzip::unzip(archive, path("out").string()), Z_OK);
    // A link to a regular file is packed with the bytes it points to.
    EXPECT_EQ(tree(path("out")), (std::map<std::string, std::string>{
                                     {"link", "linked"}, {"real", "/"}, {"real/data", "data"}}));
}

TEST_F(MzipFiles, ReportsAnArchiveThatCannotBeWritten)
{
    fs::create_directories(path("src"));
    writeAll(path("src/a"), "a");
    fs::create_directories(path("taken"));
    writeAll(path("taken/keep"), "keep");

    EXPECT_EQ(Mzip::zip(path("src").string(), path("no/such/folder/x.mz").string()), Z_ERRNO);
    // Here the archive's path is held by a folder. zip must report the failure and leave that
    // folder with its content.
    EXPECT_EQ(Mzip::zip(path("src").string(), path("taken").string()), Z_ERRNO);
    EXPECT_EQ(readAll(path("taken/keep")), "keep");
    // No temporary file is left beside the archive path.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_))
        names.push_back(entry.path().filename().string());
    // The listing order of a folder is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"src", "taken"}));

    // A successful packing replaces an existing archive.
    writeAll(path("old.mz"), "old archive");
    ASSERT_EQ(Mzip::zip(path("src").string(), path("old.mz").string()), Z_OK);
    ASSERT_EQ(Mzip::unzip(path("old.mz").string(), path("check").string()), Z_OK);
    EXPECT_EQ(readAll(path("check/a")), "a");
}

// A file that cannot be made is passed over and the unpacking goes on; one
// whose bytes cannot be written ends it with -1, keeping the file that was
// there and what the entries before it made.
TEST_F(MzipFiles, AFileThatCannotBeWrittenEndsTheUnpacking)
{
    // 64 KiB is well above the 8 KiB passed to withFailingWrites below, while the other contents
    // are a few bytes each. So "first" can be written and "large" cannot.
    const std::string large(64 * 1024, 'n');
    Bytes stream;
    addFile(stream, "first", "made before");
    addFile(stream, "taken", "passed over"); // a folder holds the name
    addFile(stream, "large", large);
    addFile(stream, "last", "never reached");
    const std::string archive = writeArchive("a.mz", archiveOf(stream));
    const std::string out = path("out").string();
    fs::create_directories(out);
    // Kept as a callable so that the plain run and the runs under withFailingWrites start from the
    // same content.
    const auto prepare = [&out] {
        fs::create_directories(out + "/taken");
        writeAll(out + "/large", "old content");
    };
    const auto unpack = [&archive, &out] { return unpackAndList(archive, out); };

    // In `seen`, "large=old content" shows that the failed write did not touch the file already
    // there, and the absence of "last" shows that nothing after it was tried. The case without a
    // fault proves that the same stream can be unpacked completely.
    const struct {
        const char* fault;
        std::optional<zemto::test::WriteFault> kind;
        std::string seen;
    } cases[] = {
        {"none", std::nullopt, "0 first=made before large=65536 bytes last=never reached taken=/"},
        {"file-size limit", zemto::test::WriteFault::FileSizeLimit, "-1 first=made before large=old content taken=/"},
        {"full disk", zemto::test::WriteFault::FullDisk, "-1 first=made before large=old content taken=/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(out);
        fs::create_directories(out);
        if (!c.kind) {
            prepare();
            EXPECT_EQ(unpack(), c.seen);
            continue;
        }
        if (*c.kind == zemto::test::WriteFault::FullDisk && !zemto::test::fullDiskAvailable())
            continue; // mounting a small file system needs the superuser's rights
        EXPECT_EQ(zemto::test::withFailingWrites(*c.kind, out, 8 * 1024, prepare, unpack), c.seen);
    }
}

// A file system that makes no new name (a full disk, no inode left) fails
// every entry that needs one: the unpacking ends with -1 rather than pass
// them all over and report success. Entries whose place holds a link or a
// folder are still passed over, as they need no new name.
TEST_F(MzipFiles, NoRoomForANewNameEndsTheUnpacking)
{
    const std::string out = path("out").string();
    // `entries` builds the stream and `prepare` fills the target beforehand. The two strings are
    // the expected listings with and without free inodes. Replacing "old" fails without an inode
    // as well, because the new content is first written under a temporary name; the old content
    // then stays.
    const struct Case {
        const char* name;
        std::function<void(Bytes&)> entries;
        std::function<void()> prepare;
        const char* withRoom;
        const char* withoutInodes;
    } cases[] = {
        {"a folder of five files",
         [](Bytes& stream) {
             addFolder(stream, "d");
             for (const char* file : {"a", "b", "c", "d", "e"})
                 addFile(stream, file, file);
         },
         [] {}, "0 d=/ d/a=a d/b=b d/c=c d/d=d d/e=e", "-1"},
        {"a new file in a folder that is there",
         [](Bytes& stream) {
             addFolder(stream, "d");
             addFile(stream, "new", "new");
         },
         [&out] { fs::create_directories(out + "/d"); }, "0 d=/ d/new=new", "-1 d=/"},
        {"a file over one that is there",
         [](Bytes& stream) { addFile(stream, "old", "new content"); },
         [&out] { writeAll(out + "/old", "old content"); }, "0 old=new content", "-1 old=old content"},
        {"a link and a folder in the entries' places",
         [](Bytes& stream) {
             addFile(stream, "link", "through the link?");
             addFile(stream, "taken", "over the folder?");
             addFolder(stream, "taken");
         },
         [&out] {
             fs::create_directories(out + "/taken");
             // The link is relative, so following it would create "nowhere" inside `out`, and that
             // name would show in the listing. "link=" alone means that the link was left as it
             // is.
             fs::create_symlink("nowhere", out + "/link");
         },
         "0 link= taken=/", "0 link= taken=/"},
    };
    const bool mountable = zemto::test::fullDiskAvailable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream;
        c.entries(stream);
        const std::string archive = writeArchive("a.mz", archiveOf(stream));
        fs::remove_all(out);
        fs::create_directories(out);
        c.prepare();
        EXPECT_EQ(unpackAndList(archive, out), c.withRoom);
        if (!mountable)
            continue; // mounting a small file system needs the superuser's rights
        // The run with room has filled the target, so it is emptied again. Otherwise the second
        // run would find names it is supposed to have to create.
        fs::remove_all(out);
        fs::create_directories(out);
        EXPECT_EQ(zemto::test::withFailingWrites(zemto::test::WriteFault::NoInodeLeft, out, 0, c.prepare,
                                                 [&] { return unpackAndList(archive, out); }),
                  c.withoutInodes);
    }
}

namespace {

// Where the fake open below fails, and with what: the open of the folder
// entry "e", or the creation of the second file's temporary file ("b").
struct OpenFault {
    bool onFolder = false;
    int error = 0;
    int times = 0;     // how many calls fail
    int creations = 0; // files created so far
};
// The replaced call is a plain function pointer with no argument for context, so its settings have
// to be global. OpenFaultOverride sets them anew for each run.
OpenFault g_openFault;

int openWithFault(int folder, const char* name, int flags, mode_t mode)
{
    OpenFault& fault = g_openFault;
    // File "a" makes the first creating open and "b" the second. The count goes on rising, so a
    // retry for "b" is creation number 3 and goes through, whatever `times` still allows. In
    // folder mode the counter stays untouched, and each open of "e" is hit until `times` runs out.
    const bool hit = fault.onFolder ? std::strcmp(name, "e") == 0 : (flags & O_CREAT) != 0 && ++fault.creations == 2;
    if (hit && fault.times > 0) {
        --fault.times;
        errno = fault.error;
        return -1;
    }
    return ::openat(folder, name, flags, mode);
}

// The rename that puts the file "b" in its place fails with `g_renameFault`.
int g_renameFault = 0;

int renameWithFault(int fromFolder, const char* from, int toFolder, const char* to)
{
    // The target name is tested because the source is a temporary name. There is no count here:
    // the rename to "b" fails however often it is made.
    if (std::strcmp(to, "b") == 0) {
        errno = g_renameFault;
        return -1;
    }
    return ::renameat(fromFolder, from, toFolder, to);
}

// Puts renameWithFault in the place of renameat(2) for the life of the object.
class RenameFaultOverride {
public:
    // The call that was in place before is kept and put back by the destructor, so a fault cannot
    // reach into the next case. The error is set just after the exchange, before any rename can
    // happen.
    explicit RenameFaultOverride(int error) : previous_(mivat::io::setRenameAtCallForTesting(&renameWithFault))
    {
        g_renameFault = error;
    }
    ~RenameFaultOverride() { mivat::io::setRenameAtCallForTesting(previous_); }
    // A copy would put the previous call back a second time, possibly while another override is in
    // force.
    RenameFaultOverride(const RenameFaultOverride&) = delete;
    RenameFaultOverride& operator=(const RenameFaultOverride&) = delete;

private:
    mivat::io::RenameAtCall previous_;
};

// Puts openWithFault in the place of openat(2) for the life of the object.
class OpenFaultOverride {
public:
    OpenFaultOverride(bool onFolder, int error)
    {
        // EINTR fails once, so that the repeated call can succeed; other errors fail up to 1000
        // times, which outlasts ordinary retries. Setting the whole struct also returns the
        // creation count to 0, without which "b" would not be the second creation of the next run.
        // It is done before the fake call is installed.
        g_openFault = {onFolder, error, error == EINTR ? 1 : 1000, 0};
        previous_ = mivat::io::setOpenAtCallForTesting(&openWithFault);
    }
    ~OpenFaultOverride() { mivat::io::setOpenAtCallForTesting(previous_); }
    OpenFaultOverride(const OpenFaultOverride&) = delete;
    OpenFaultOverride& operator=(const OpenFaultOverride&) = delete;

private:
    mivat::io::OpenAtCall previous_ = nullptr;
};

} // namespace

// The errors by which a file system refuses one name pass that entry over
// (a folder with the files in it) and the unpacking goes on; every other
// error (a FUSE file system whose daemon has gone: ENOTCONN; NFS: ESTALE,
// ETIMEDOUT; a damaged file system: EUCLEAN) would fail the entries after it
// alike and ends the unpacking with -1. A call a signal interrupted is made
// again. The rename that puts a file in its entry's place has refusals of
// its own (EPERM for another user's file in a sticky folder, EBUSY for a
// mount point, ENOTEMPTY for a folder there); its temporary file goes too.
TEST_F(MzipFiles, OnlyARefusalOfOneNamePassesTheEntryOver)
{
    Bytes stream;
    addFolder(stream, "d");
    for (const char* file : {"a", "b", "c"})
        addFile(stream, file, file);
    addFolder(stream, "e");
    addFile(stream, "f", "f");
    const std::string archive = writeArchive("a.mz", archiveOf(stream));
    const std::string out = path("out").string();

    // Stops is a return of -1 at the entry, PassedOver is 0 without the entry, and Written is 0
    // with everything in place.
    enum class Outcome { Stops, PassedOver, Written };
    // Folder "e" comes last but one, so d and its files are there in each outcome. When "e" is
    // passed over, its file "f" goes with it rather than landing in "d" or in the target.
    const std::map<Outcome, std::string> onFolder = {
        {Outcome::Stops, "-1 d=/ d/a=a d/b=b d/c=c"},
        {Outcome::PassedOver, "0 d=/ d/a=a d/b=b d/c=c"},
        {Outcome::Written, "0 d=/ d/a=a d/b=b d/c=c e=/ e/f=f"},
    };
    // When "b" is passed over only that file is missing, and "c", "e" and "f" still follow. When
    // the unpacking stops, "a" remains, because finished entries are not taken back.
    const std::map<Outcome, std::string> onFile = {
        {Outcome::Stops, "-1 d=/ d/a=a"},
        {Outcome::PassedOver, "0 d=/ d/a=a d/c=c e=/ e/f=f"},
        {Outcome::Written, "0 d=/ d/a=a d/b=b d/c=c e=/ e/f=f"},
    };
    // The three outcomes differ where an error means something else for each call. EBUSY and
    // ENOTEMPTY pass an entry over only when they come from the rename, whereas ELOOP,
    // ENAMETOOLONG, ETXTBSY and EMLINK do so only when they come from an open. An interrupted open
    // is repeated, but an interrupted rename ends the unpacking.
    const struct {
        int error;
        Outcome folder;
        Outcome file;
        Outcome rename;
    } cases[] = {
        {ENOTCONN, Outcome::Stops, Outcome::Stops, Outcome::Stops},
        {ESTALE, Outcome::Stops, Outcome::Stops, Outcome::Stops},
        {ETIMEDOUT, Outcome::Stops, Outcome::Stops, Outcome::Stops},
        {EUCLEAN, Outcome::Stops, Outcome::Stops, Outcome::Stops},
        {EIO, Outcome::Stops, Outcome::Stops, Outcome::Stops},
        {EACCES, Outcome::PassedOver, Outcome::PassedOver, Outcome::PassedOver},
        {EPERM, Outcome::PassedOver, Outcome::PassedOver, Outcome::PassedOver},
        // A temporary name that is taken only makes another one be tried.
        {EEXIST, Outcome::PassedOver, Outcome::Written, Outcome::PassedOver},
        {ENOTDIR, Outcome::PassedOver, Outcome::PassedOver, Outcome::PassedOver},
        {EISDIR, Outcome::PassedOver, Outcome::PassedOver, Outcome::PassedOver},
        {EBUSY, Outcome::Stops, Outcome::Stops, Outcome::PassedOver},
        {ENOTEMPTY, Outcome::Stops, Outcome::Stops, Outcome::PassedOver},
        {ELOOP, Outcome::PassedOver, Outcome::PassedOver, Outcome::Stops},
        {ENAMETOOLONG, Outcome::PassedOver, Outcome::PassedOver, Outcome::Stops},
        {ETXTBSY, Outcome::PassedOver, Outcome::PassedOver, Outcome::Stops},
        {EMLINK, Outcome::PassedOver, Outcome::PassedOver, Outcome::Stops},
        {EINTR, Outcome::Written, Outcome::Written, Outcome::Stops},
    };
    enum class Step { OpeningFolderE, CreatingFileB, RenamingFileB };
    for (const auto& c : cases) {
        for (const Step step : {Step::OpeningFolderE, Step::CreatingFileB, Step::RenamingFileB}) {
            SCOPED_TRACE(std::string(std::strerror(c.error))
                         + (step == Step::OpeningFolderE  ? ", opening folder e"
                                : step == Step::CreatingFileB ? ", creating file b"
                                                              : ", renaming file b"));
            // The target is only removed here and not made again, as unzip creates it itself.
            fs::remove_all(out);
            std::string seen;
            {
                // One of the two overrides is made for each step, and the end of this block puts
                // the real call back before the next step starts.
                std::optional<OpenFaultOverride> openFault;
                std::optional<RenameFaultOverride> renameFault;
                if (step == Step::RenamingFileB)
                    renameFault.emplace(c.error);
                else
                    openFault.emplace(step == Step::OpeningFolderE, c.error);
                seen = unpackAndList(archive, out);
            }
            // A failed rename is held to the same listings as a failed creation, so the temporary
            // file must be gone too: one left in "d" would appear in the text even with a hidden
            // name.
            EXPECT_EQ(seen, step == Step::OpeningFolderE ? onFolder.at(c.folder)
                                : step == Step::CreatingFileB ? onFile.at(c.file)
                                                              : onFile.at(c.rename));
        }
    }
}

TEST_F(MzipFiles, UnpacksAnyMarkAndTreatsUnknownTypesAsFiles)
{
    // Types 0 and 3 must be read just like type 2. The name "d/e" is counted from the target, not
    // from the current folder "d", so it gives "d/e" and not "d/d/e". An empty folder name leads
    // back to the target, which is where "top" then lands.
    Bytes stream;
    addFile(stream, "zero", "type 0", 0);
    addFolder(stream, "d");
    addFile(stream, "three", "type 3", 3);
    addFolder(stream, "d/e");
    addFolder(stream, ""); // back at the target itself
    addFile(stream, "top", "top");
    const std::string archive = writeArchive("any.mz", archiveOf(stream, 'P', 'K'));

    ASSERT_EQ(Mzip::unzip(archive, path("out").string()), Z_OK);
    EXPECT_EQ(tree(path("out")), (std::map<std::string, std::string>{{"zero", "type 0"},
                                                                     {"d", "/"},
                                                                     {"d/three", "type 3"},
                                                                     {"d/e", "/"},
                                                                     {"top", "top"}}));
}

TEST_F(MzipFiles, OverwritesNamedFilesAndKeepsOthers)
{
    fs::create_directories(path("out/d"));
    // The old content is longer than the new, so a file written over in place without being cut
    // would keep a tail of it.
    writeAll(path("out/d/f"), "old content that is longer");
    writeAll(path("out/d/other"), "other");
    Bytes stream;
    addFolder(stream, "d");
    addFile(stream, "f", "new");
    ASSERT_EQ(Mzip::unzip(writeArchive("a.mz", archiveOf(stream)), path("out").string()), Z_OK);
    EXPECT_EQ(readAll(path("out/d/f")), "new");
    EXPECT_EQ(readAll(path("out/d/other")), "other");
}

TEST_F(MzipFiles, RefusesArchivesThatAreNotThere)
{
    Bytes good;
    addFile(good, "f", "f");
    const Bytes goodArchive = archiveOf(good);
    Bytes damaged = goodArchive;
    // Index 2 is the first byte after the mark. 0x78 becomes 0x2D, whose low half no longer names
    // deflate as the method.
    damaged[2] ^= 0x55; // zlib header
    // Z_ERRNO stands for an archive that cannot be read as a file, and Z_DATA_ERROR for one that
    // can but holds no complete stream.
    const struct {
        const char* what;
        const char* archive; // null: no file at all
        Bytes bytes;
        int expected;
    } cases[] = {
        {"missing", nullptr, {}, Z_ERRNO},
        {"empty file", "empty.mz", {}, Z_DATA_ERROR},
        {"mark only", "mark.mz", {0x0C, 0x1D}, Z_DATA_ERROR},
        {"damaged stream", "damaged.mz", damaged, Z_DATA_ERROR},
        {"stream cut short", "cut.mz", Bytes(goodArchive.begin(), goodArchive.end() - 5),
         Z_DATA_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive =
            c.archive != nullptr ? writeArchive(c.archive, c.bytes) : path("absent.mz").string();
        EXPECT_EQ(Mzip::unzip(archive, path("target").string()), c.expected);
        // The target must not exist after any refusal, so the whole stream has to be inflated and
        // checked before unzip makes its first folder.
        EXPECT_FALSE(fs::exists(path("target")));
    }
    EXPECT_EQ(Mzip::unzip(root_.string(), path("target").string()), Z_ERRNO); // a folder
    EXPECT_FALSE(fs::exists(path("target")));
}

TEST_F(MzipFiles, StopsAtEntriesCutShortOrNamingParents)
{
    auto folder = [](const std::string& name) {
        Bytes entry;
        addFolder(entry, name);
        return entry;
    };
    auto file = [](const std::string& name, const std::string& content) {
        Bytes entry;
        addFile(entry, name, content);
        return entry;
    };
    // Serves twice: without its last byte it is the entry with 9 of its 10 content bytes, and
    // whole it is the good entry that must not be reached after a bad one.
    const Bytes whole = file("second", "0123456789");

    const struct {
        const char* what;
        Bytes entry;
        // An entry cut short has to be last, since any bytes after it would be taken for its
        // missing part: a name announced as nine bytes with two present would take seven from the
        // next entry. The names that are refused are complete entries, so a good one can follow
        // them.
        bool endsStream; // the damage is at the very end of the stream
    } cases[] = {
        {"type byte only", {2}, true},
        {"half a name length", {1, 0}, true},
        {"name longer than the data", {1, 0, 9, 'a', 'b'}, true},
        {"length field cut", {2, 0, 1, 'x', 0, 0}, true},
        {"content cut", Bytes(whole.begin(), whole.end() - 1), true},
        {"content length beyond the data", {2, 0, 1, 'x', 0xFF, 0xFF, 0xFF, 0xFF, 'y'}, true},
        {"parent folder", folder("../a"), false},
        {"parent inside", folder("sub/../.."), false},
        {"parent file", file("..\\", "x"), false},
        {"trailing parent", folder("sub\\.."), false},
        {"nul byte", file(std::string("a\0b", 3), "x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stream = file("first", "kept");
        stream.insert(stream.end(), c.entry.begin(), c.entry.end());
        if (!c.endsStream)
            stream.insert(stream.end(), whole.begin(), whole.end()); // never reached
        fs::remove_all(path("out"));
        const std::string archive = writeArchive("bad.mz", archiveOf(stream));
        EXPECT_EQ(Mzip::unzip(archive, path("out").string()), Z_DATA_ERROR);
        // Entries are carried out as they are read, so "first" stays, and the bad entry leaves
        // nothing behind. A backslash counts as a separator when parents are looked for, and the
        // length 0xFFFFFFFF must be compared with the bytes left without overflowing.
        EXPECT_EQ(tree(path("out")), (std::map<std::string, std::string>{{"first", "kept"}}));
    }
    // `out` lies directly in the test's folder, so a name such as "../a" that was obeyed would
    // show up here.
    EXPECT_FALSE(fs::exists(path("a")));
    EXPECT_FALSE(fs::exists(path("x")));
}

TEST_F(MzipFiles, AbsoluteNamesLandBelowTheTarget)
{
    fs::create_directories(path("outside"));
    const std::string outside = path("outside").string(); // absolute
    Bytes stream;
    // An absolute name is tried in both places it can occur, as the name of a folder entry and as
    // that of a file entry. The empty folder name between them goes back to the target, so the
    // second does not depend on the first folder being current.
    addFolder(stream, outside);
    addFile(stream, "f", "in folder");
    addFolder(stream, "");
    addFile(stream, outside + "/g", "file");
    ASSERT_EQ(Mzip::unzip(writeArchive("abs.mz", archiveOf(stream)), path("out").string()), Z_OK);

    EXPECT_TRUE(fs::is_empty(path("outside")));
    // relative_path drops the leading slash. Joining the absolute path as it stands would replace
    // `out` altogether and look in the outside folder.
    const fs::path below = path("out") / fs::path(outside).relative_path();
    EXPECT_EQ(readAll(below / "f"), "in folder");
    EXPECT_EQ(readAll(below / "g"), "file");
}

TEST_F(MzipFiles, NeverFollowsLinksPlantedInTheTarget)
{
    fs::create_directories(path("outside"));
    fs::create_directories(path("out/real"));
    writeAll(path("outside/victim"), "keep");
    fs::create_directory_symlink(path("outside"), path("out/dirlink"));
    fs::create_symlink(path("outside/victim"), path("out/filelink"));
    fs::create_directory_symlink(path("outside"), path("out/real/deeplink"));

    Bytes stream;
    addFile(stream, "filelink", "overwritten?");     // a link where a file goes
    addFile(stream, "dirlink/victim", "through?");   // a link on the way to a file
    addFolder(stream, "dirlink");                     // a link as a folder
    // The folder entry before this one was passed over, so this file must be dropped as well.
    // Written through the link, it would appear in "outside" and break the comparison below.
    addFile(stream, "x", "escaped?");
    addFolder(stream, "real/deeplink/sub");           // a link further down
    addFile(stream, "y", "escaped?");
    addFolder(stream, "real");
    addFile(stream, "z", "stays inside");             // unpacking goes on
    ASSERT_EQ(Mzip::unzip(writeArchive("links.mz", archiveOf(stream)), path("out").string()),
              Z_OK);

    EXPECT_EQ(tree(path("outside")), (std::map<std::string, std::string>{{"victim", "keep"}}));
    // The link itself is kept: it is neither followed nor replaced by a file with the entry's
    // content.
    EXPECT_TRUE(fs::is_symlink(path("out/filelink")));
    EXPECT_EQ(readAll(path("out/real/z")), "stays inside");
}

TEST_F(MzipFiles, BombIsRefusedBeforeAnythingIsCreated)
{
    Bytes archive{0x0C, 0x1D};
    const Bytes bomb = zeroBomb(20'000); // over 5 MB of zeros
    archive.insert(archive.end(), bomb.begin(), bomb.end());
    const std::string file = writeArchive("bomb.mz", archive);
    // The bound of 1 MiB is well below the 5,160,001 bytes the stream would give. The missing
    // target afterwards shows that the size is settled before the file system is touched.
    EXPECT_EQ(Mzip::unzip(file, path("target").string(), 1 << 20), Z_MEM_ERROR);
    EXPECT_FALSE(fs::exists(path("target")));

    // An archive longer than any stream of data within the bound is not even inflated.
    std::string noise;
    for (int i = 0; i < 3000; ++i)
        noise.push_back(static_cast<char>((i * 7919) >> 3));
    Bytes stream;
    addFile(stream, "noise", noise);
    const std::string large = writeArchive("large.mz", archiveOf(stream));
    EXPECT_EQ(Mzip::unzip(large, path("target").string(), 1000), Z_MEM_ERROR);
    EXPECT_FALSE(fs::exists(path("target")));
    // The bound applies to the entry stream, heads included: 12 bytes for type, lengths and name
    // plus 3,000 of content. Exactly these 3,012 bytes are enough.
    ASSERT_EQ(Mzip::unzip(large, path("target").string(), stream.size()), Z_OK);
    EXPECT_EQ(readAll(path("target/noise")), noise);
}

namespace {

// The resident-set high-water mark of this process, in bytes.
uint64_t peakResidentBytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in units of 1024 bytes. The mark does not fall when memory is freed,
    // so the difference of two readings is the growth beyond the earlier peak and cannot be
    // negative.
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

} // namespace

// A bomb is measured in small chunks and refused once it passes the bound,
// before a buffer of the bound's size is made and filled.
TEST_F(MzipFiles, ABombCostsLittleMemoryBeforeItIsRefused)
{
    // The bound is 67,108,864 bytes and the bomb holds 103,200,001, so it is refused on the way.
    // Its 400,000 copies take about 650,000 bytes packed.
    constexpr uint64_t kBound = 64u << 20;
    const Bytes bomb = zeroBomb(400'000); // about 103 MB of zeros from under 1 MB
    Bytes archive{0x0C, 0x1D};
    archive.insert(archive.end(), bomb.begin(), bomb.end());
    const std::string file = writeArchive("bomb.mz", archive);

    uint64_t before = peakResidentBytes();
    Bytes out;
    EXPECT_EQ(Mzip::uncompressBytes(bomb.data(), bomb.size(), out, kBound), Z_MEM_ERROR);
    EXPECT_TRUE(out.empty());
    // 16 MiB is a quarter of the bound, so making and filling a buffer of the bound's size would
    // break this limit, while counting in small chunks stays under it.
    EXPECT_LT(peakResidentBytes() - before, 16u << 20);

    // The mark is read again so that the growth during unzip is measured by itself, apart from
    // that of the direct call above.
    before = peakResidentBytes();
    EXPECT_EQ(Mzip::unzip(file, path("target").string(), kBound), Z_MEM_ERROR);
    EXPECT_FALSE(fs::exists(path("target")));
    EXPECT_LT(peakResidentBytes() - before, 16u << 20);
}
