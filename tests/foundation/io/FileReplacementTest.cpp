// Whole-file replacement when writes fail part-way: the old file must come
// through byte for byte, or the new one must be whole, whichever way the
// content is handed in and wherever the new file is made (a temporary file
// beside the target, one made in an open folder, or the target itself
// rewritten in place in a folder that takes no new name).
#include "io/FileReplacement.h"
#include "io/FreeRoom.h"
#include "io/UniqueFd.h"

#include "../../support/FailingWrites.h"
#include "../../support/ReplaceCallsOverride.h"
#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace t = zemto::test;
using mivat::io::FileReplacement;
using mivat::io::ReplaceResult;

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The visible names in a folder, each followed by a space.
std::string listing(const std::string& folder)
{
    std::string text;
    for (const std::string& name : t::visibleNames(folder))
        text += name + " ";
    return text;
}

// A 16 KiB old file is replaced by 64 KiB: more than a limit of 4 KiB (a
// temporary file) or 32 KiB (the grown file itself), and more than the 8 KiB
// a full disk has left.
const std::string kOld(16 * 1024, 'o');
std::string newContent()
{
    std::string text(64 * 1024, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

enum class Feed { Whole, Pieces, FromDescriptor };
enum class Place { BesideThePath, InAnOpenFolder };

// Hands the content in as `feed` says and commits.
ReplaceResult replace(FileReplacement& replacement, Feed feed, const std::string& content, const std::string& sourcePath)
{
    switch (feed) {
    case Feed::Whole:
        replacement.write(content);
        break;
    case Feed::Pieces:
        for (size_t at = 0; at < content.size(); at += 1000)
            replacement.write(std::string_view(content).substr(at, 1000));
        break;
    case Feed::FromDescriptor: {
        const int source = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
        replacement.copyFrom(source);
        ::close(source);
        break;
    }
    }
    return replacement.commit();
}

ReplaceResult replaceIn(const std::string& folder, Place place, Feed feed, bool inPlace, const std::string& content,
                        const std::string& sourcePath)
{
    // The length is what allows an in-place rewrite.
    const std::optional<uint64_t> length = inPlace ? std::optional<uint64_t>(content.size()) : std::nullopt;
    if (place == Place::BesideThePath) {
        FileReplacement replacement(folder + "/set.ini", length);
        return replace(replacement, feed, content, sourcePath);
    }
    const int open = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ReplaceResult result = ReplaceResult::CannotCreate;
    {
        FileReplacement replacement(open, "set.ini", length);
        result = replace(replacement, feed, content, sourcePath);
    }
    ::close(open);
    return result;
}

TEST(FileReplacement, AWriteThatFailsPartWayLeavesTheOldFileWhole)
{
    struct Case {
        const char* name;
        Place place;
        Feed feed;
        bool inPlace; // the folder takes no new name: the file is rewritten in place
    } const cases[] = {
        {"whole, beside the path", Place::BesideThePath, Feed::Whole, false},
        {"in pieces, beside the path", Place::BesideThePath, Feed::Pieces, false},
        {"from a descriptor, beside the path", Place::BesideThePath, Feed::FromDescriptor, false},
        {"whole, in an open folder", Place::InAnOpenFolder, Feed::Whole, false},
        {"from a descriptor, in an open folder", Place::InAnOpenFolder, Feed::FromDescriptor, false},
        {"whole, in place", Place::BesideThePath, Feed::Whole, true},
        {"in pieces, in place", Place::BesideThePath, Feed::Pieces, true},
        {"from a descriptor, in place in an open folder", Place::InAnOpenFolder, Feed::FromDescriptor, true},
    };
    const bool fullDisk = t::fullDiskAvailable();
    const std::string content = newContent();
    for (const Case& c : cases) {
        for (const t::WriteFault fault : {t::WriteFault::FileSizeLimit, t::WriteFault::FullDisk}) {
            SCOPED_TRACE(std::string(c.name) + ", " + t::faultName(fault));
            if (fault == t::WriteFault::FullDisk && !fullDisk)
                continue;
            t::TempFolder top;
            const std::string source = top / "source";
            writeText(source, content);
            // The writer may run as a plain user (the in-place cases, when
            // the tests run as the superuser): it must reach the folder.
            ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
            ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
            const std::string folder = top / "files";
            ASSERT_TRUE(fs::create_directory(folder));
            // A temporary file is limited to 4 KiB; an in-place rewrite is
            // let grow to 32 KiB, past the old file but short of the new one.
            const size_t room = fault == t::WriteFault::FullDisk ? 8 * 1024 : c.inPlace ? 32 * 1024 : 4 * 1024;

            const std::optional<std::string> seen = t::withFailingWrites(
                fault, folder, room,
                [&] {
                    writeText(folder + "/set.ini", kOld);
                    if (c.inPlace) {
                        // The folder refuses new names to whoever writes.
                        ::chmod((folder + "/set.ini").c_str(), 0666);
                        ::chmod(folder.c_str(), 0555);
                    }
                },
                [&] {
                    if (c.inPlace && !t::becomePlainUser())
                        return std::string("could not drop the superuser's rights");
                    const ReplaceResult result = replaceIn(folder, c.place, c.feed, c.inPlace, content, source);
                    return std::to_string(static_cast<int>(result)) + "|" + listing(folder) + "|"
                        + readText(folder + "/set.ini");
                });
            ASSERT_TRUE(seen.has_value());
            const std::string expected = std::to_string(static_cast<int>(ReplaceResult::WriteFailed)) + "|set.ini |";
            EXPECT_EQ(seen->substr(0, expected.size()), expected);
            EXPECT_TRUE(seen->size() == expected.size() + kOld.size() && seen->compare(expected.size(), kOld.size(), kOld) == 0)
                << "the old file did not come through whole: " << seen->size() - std::min(seen->size(), expected.size())
                << " bytes read back";
        }
    }
}

TEST(FileReplacement, WithRoomTheNewFileIsWholeAndNothingElseStays)
{
    for (const Place place : {Place::BesideThePath, Place::InAnOpenFolder}) {
        for (const Feed feed : {Feed::Whole, Feed::Pieces, Feed::FromDescriptor}) {
            SCOPED_TRACE(static_cast<int>(place) * 10 + static_cast<int>(feed));
            t::TempFolder top;
            const std::string folder = top / "files";
            ASSERT_TRUE(fs::create_directory(folder));
            writeText(folder + "/set.ini", kOld);
            ASSERT_EQ(::chmod((folder + "/set.ini").c_str(), 0640), 0);
            const std::string content = newContent();
            writeText(top / "source", content);
            EXPECT_EQ(replaceIn(folder, place, feed, false, content, top / "source"), ReplaceResult::Ok);
            EXPECT_EQ(readText(folder + "/set.ini"), content);
            EXPECT_EQ(listing(folder), "set.ini ");
            struct stat info {};
            ASSERT_EQ(::stat((folder + "/set.ini").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0640u);
        }
    }
}

TEST(FileReplacement, InAnOpenFolderNothingIsFollowedOrLeftTheFolder)
{
    t::TempFolder top;
    const std::string folder = top / "files";
    ASSERT_TRUE(fs::create_directory(folder));
    writeText(top / "outside", "outside");
    fs::create_symlink(top / "outside", folder + "/link");
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    const int open = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(open, 0);
    for (const char* name : {"link", "fifo", "", ".", "..", "a/b"}) {
        SCOPED_TRACE(name);
        FileReplacement replacement(open, name, 3);
        EXPECT_EQ(replacement.state(), ReplaceResult::CannotCreate);
        EXPECT_FALSE(replacement.write("new"));
        EXPECT_EQ(replacement.commit(), ReplaceResult::CannotCreate);
    }
    ::close(open);
    EXPECT_TRUE(fs::is_symlink(folder + "/link"));
    EXPECT_EQ(readText(top / "outside"), "outside");
    EXPECT_EQ(listing(folder), "fifo link ");
}

TEST(FileReplacement, AnInPlaceRewriteNeedsTheLengthAndKeepsToIt)
{
    t::TempFolder top;
    const std::string folder = top / "files";
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string file = folder + "/set.ini";
    ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
    writeText(file, "a longer old content\n");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::optional<std::string> seen = t::withFailingWrites(
        t::WriteFault::FileSizeLimit, folder, 1 << 20, [] {},
        [&] {
            if (!t::becomePlainUser())
                return std::string("could not drop the superuser's rights");
            std::string results;
            {
                // Without a length there is no room to reserve: nothing is touched.
                FileReplacement unknown(file);
                results += std::to_string(static_cast<int>(unknown.state())) + " ";
            }
            {
                // More than announced is refused before it is written.
                FileReplacement tooMuch(file, 3);
                results += std::to_string(tooMuch.write("four")) + " ";
            }
            results += std::to_string(static_cast<int>(mivat::io::replaceFile(file, "short\n")));
            return results + "|" + readText(file);
        });
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, std::to_string(static_cast<int>(ReplaceResult::CannotCreate)) + " 0 "
                         + std::to_string(static_cast<int>(ReplaceResult::Ok)) + "|short\n");
    EXPECT_EQ(listing(folder), "set.ini ");
}

// Makes the folder refuse the temporary file (EACCES, as a folder the
// process may not write does), so that the target is rewritten in place,
// and plays the reservation and the free room as `reserve` and `room` say;
// all restored when dropped.
class InPlace {
public:
    explicit InPlace(mivat::io::ReserveCall reserve = nullptr, mivat::io::RoomCall room = nullptr)
        : reserve_(reserve ? mivat::io::setReserveCallForTesting(reserve) : nullptr),
          room_(room ? mivat::io::setRoomCallForTesting(room) : nullptr)
    {
    }
    ~InPlace()
    {
        if (reserve_)
            mivat::io::setReserveCallForTesting(reserve_);
        if (room_)
            mivat::io::setRoomCallForTesting(room_);
    }
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;

private:
    const t::ReplaceCallsOverride folderRefuses_{{[](char*) {
                                                      errno = EACCES;
                                                      return -1;
                                                  },
                                                  &::rename}};
    mivat::io::ReserveCall reserve_;
    mivat::io::RoomCall room_;
};

// The blocks a file takes on disk, those reserved past its end included.
blkcnt_t blocksOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_blocks : -1;
}

int reserveUnsupported(int, off_t, off_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

// Where the file system cannot reserve room (ext2, ext3, NFSv3), an in-place
// rewrite goes on when the free room and the file-size limit allow the new
// length, and is refused before a byte changes when they do not.
TEST(FileReplacement, AnInPlaceRewriteWithoutReservationsChecksTheRoomFirst)
{
    const bool fullDisk = t::fullDiskAvailable();
    const std::string content = newContent();
    const std::string ok = std::to_string(static_cast<int>(ReplaceResult::Ok)) + "|";
    const std::string failed = std::to_string(static_cast<int>(ReplaceResult::WriteFailed)) + "|";
    const struct {
        const char* name;
        mivat::io::ReserveCall reserve;
    } fileSystems[] = {{"with reservations", nullptr}, {"without reservations", &reserveUnsupported}};
    const struct {
        std::optional<t::WriteFault> fault;
        std::string seen;
    } cases[] = {
        {std::nullopt, ok + content},
        {t::WriteFault::FileSizeLimit, failed + kOld},
        {t::WriteFault::FullDisk, failed + kOld},
    };
    for (const auto& fileSystem : fileSystems) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fileSystem.name) + ", " + (c.fault ? t::faultName(*c.fault) : "with room"));
            if (c.fault == t::WriteFault::FullDisk && !fullDisk)
                continue;
            t::TempFolder top;
            const std::string file = top / "set.ini";
            const auto rewrite = [&] {
                const InPlace inPlace(fileSystem.reserve);
                const ReplaceResult result = mivat::io::replaceFile(file, content);
                return std::to_string(static_cast<int>(result)) + "|" + readText(file);
            };
            if (!c.fault) {
                writeText(file, kOld);
                EXPECT_TRUE(rewrite() == c.seen) << "the new file is not whole";
                continue;
            }
            const std::optional<std::string> seen =
                t::withFailingWrites(*c.fault, top.path(), 32 * 1024, [&] { writeText(file, kOld); }, rewrite);
            ASSERT_TRUE(seen.has_value());
            EXPECT_TRUE(*seen == c.seen) << "read back: " << seen->substr(0, 40) << "... (" << seen->size() << " bytes)";
        }
    }
}

// What fstatvfs tells an in-place rewrite in the table below: 4 KiB blocks,
// s_freeBlocks of them free once the growth is reserved.
fsblkcnt_t s_freeBlocks = 0;

int reportFreeBlocks(int, struct statvfs* room)
{
    *room = {};
    room->f_bsize = 4096;
    room->f_frsize = 4096;
    room->f_bfree = s_freeBlocks;
    room->f_bavail = s_freeBlocks;
    return 0;
}

fsblkcnt_t blocksFor(size_t length)
{
    return (length + 4095) / 4096;
}

// The 4 KiB blocks an in-place rewrite to `length` bytes needs free: the
// data's own and a margin of 64 KiB or 1% of the length, whichever is more,
// for the records of where they lie.
fsblkcnt_t blocksWithMarginFor(size_t length)
{
    return blocksFor(length) + blocksFor(std::max<size_t>(64 * 1024, (length + 99) / 100));
}

std::string textOf(size_t length, char first)
{
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i)
        text[i] = i % 64 == 63 ? '\n' : static_cast<char>(first + i % 19);
    return text;
}

// An in-place rewrite starts only when its whole new length can be written:
// where an overwrite takes new blocks (btrfs, ZFS, bcachefs) room for the
// growth alone lets it run out part-way, whether the file grows or not, and
// so does room for the data alone where the file system needs more blocks
// for its records of them (xfs, over shared or missing blocks); a file-size
// limit below the old length stops it part-way as well. Refused, it leaves
// the file as it was and gives back the room reserved for its growth. The
// seam plays the free room such a file system reports once flushed.
TEST(FileReplacement, AnInPlaceRewriteStartsOnlyWhenItsWholeNewLengthFits)
{
    // An ini file of about 64 KiB; the grown one needs 17 blocks (69,632
    // bytes) and 16 more (64 KiB) of margin. Past 6.4 MiB the margin is 1%
    // of the length: 20 blocks for 8,000,001 bytes.
    constexpr size_t kOldLength = 65'526;
    const struct {
        const char* name;
        size_t length;
    } rewrites[] = {{"grows", 67'523}, {"keeps its length", kOldLength}, {"shrinks", 63'529}, {"grows to 8 MB", 8'000'001}};
    enum class Bound {
        RoomForTheGrowthOnly,
        OneBlockShortOfTheMargin,
        RoomForTheWholeNewLengthAndMargin,
        FileSizeLimitBelowTheOldLength
    };
    const struct {
        const char* name;
        Bound bound;
        std::string seen;
    } bounds[] = {
        {"room for the growth only", Bound::RoomForTheGrowthOnly,
         "refused: " + std::string(std::strerror(ENOSPC)) + ", old content, blocks as before"},
        {"one block short of the whole new length and its margin", Bound::OneBlockShortOfTheMargin,
         "refused: " + std::string(std::strerror(ENOSPC)) + ", old content, blocks as before"},
        {"room for the whole new length and its margin", Bound::RoomForTheWholeNewLengthAndMargin,
         "written, new content"},
        {"a file-size limit below the old length", Bound::FileSizeLimitBelowTheOldLength,
         "refused: " + std::string(std::strerror(EFBIG)) + ", old content, blocks as before"},
    };
    const std::string old = textOf(kOldLength, 'a');
    for (const auto& rewrite : rewrites) {
        for (const auto& bound : bounds) {
            SCOPED_TRACE(std::string(rewrite.name) + ", " + bound.name);
            t::TempFolder top;
            const std::string file = top / "set.ini";
            const std::string content = textOf(rewrite.length, 'A');
            const auto run = [&] {
                const blkcnt_t blocks = blocksOf(file);
                s_freeBlocks = bound.bound == Bound::RoomForTheGrowthOnly
                    ? blocksFor(rewrite.length > kOldLength ? rewrite.length - kOldLength : 0)
                    : blocksWithMarginFor(rewrite.length) - (bound.bound == Bound::OneBlockShortOfTheMargin);
                const InPlace inPlace(nullptr, &reportFreeBlocks);
                FileReplacement replacement(file, rewrite.length);
                replacement.write(content);
                const ReplaceResult result = replacement.commit();
                const std::string now = readText(file);
                std::string seen = result == ReplaceResult::Ok
                    ? "written"
                    : "refused: " + std::string(std::strerror(replacement.error()));
                seen += now == old ? ", old content" : now == content ? ", new content" : ", torn";
                if (result != ReplaceResult::Ok)
                    seen += blocksOf(file) == blocks ? ", blocks as before" : ", blocks left reserved";
                return seen;
            };
            if (bound.bound != Bound::FileSizeLimitBelowTheOldLength) {
                writeText(file, old);
                EXPECT_EQ(run(), bound.seen);
                continue;
            }
            const std::optional<std::string> seen =
                t::withFailingWrites(t::WriteFault::FileSizeLimit, top.path(), 32 * 1024, [&] { writeText(file, old); }, run);
            ASSERT_TRUE(seen.has_value());
            EXPECT_EQ(*seen, bound.seen);
        }
    }
}

// A copy of more than a few MiB waits in a spool before it goes over the
// target in place. A spool on the target's own file system takes from the
// room the rewrite needs, so the room is counted once the spool is written.
TEST(FileReplacement, AnInPlaceCopyCountsTheRoomItsSpoolTook)
{
    if (!t::fullDiskAvailable())
        GTEST_SKIP() << "a full file system needs the rights to mount one";
    constexpr size_t kLarge = 5 * 1024 * 1024;
    // Room for the growth's reservation and the whole new length, with no
    // more than a few pages to spare.
    constexpr size_t kRoom = 2 * kLarge + 256 * 1024;
    const std::string ok = std::to_string(static_cast<int>(ReplaceResult::Ok)) + " 0 new";
    const std::string refused = std::to_string(static_cast<int>(ReplaceResult::WriteFailed)) + " "
        + std::to_string(ENOSPC) + " old";
    for (const bool spoolBeside : {false, true}) {
        SCOPED_TRACE(spoolBeside ? "spooled on the target's file system" : "spooled elsewhere");
        t::TempFolder top;
        const std::string source = top / "source";
        writeText(source, textOf(kLarge, 'S'));
        const std::string folder = top / "files";
        ASSERT_TRUE(fs::create_directory(folder));
        const std::string file = folder + "/set.ini";
        const std::optional<std::string> seen = t::withFailingWrites(
            t::WriteFault::FullDisk, folder, kRoom, [&] { writeText(file, kOld); },
            [&] {
                ::setenv("TMPDIR", (spoolBeside ? folder : top.path()).c_str(), 1);
                const blkcnt_t blocks = blocksOf(file);
                const InPlace inPlace;
                FileReplacement replacement(file, kLarge);
                const mivat::io::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
                replacement.copyFrom(in.get());
                const ReplaceResult result = replacement.commit();
                const std::string now = readText(file);
                std::string seen = std::to_string(static_cast<int>(result)) + " " + std::to_string(replacement.error())
                    + (now == kOld ? " old" : now == readText(source) ? " new" : " torn");
                if (result != ReplaceResult::Ok && blocksOf(file) != blocks)
                    seen += ", blocks left reserved";
                return seen;
            });
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, spoolBeside ? refused : ok);
    }
}

// A copy holds to the length announced for it: a source that fails to
// read, shrinks or grows is refused with the target byte for byte as it was,
// whether the copy goes through a temporary file or over the target in
// place, and with a cause to log (the read's error, or EIO for a source of
// another length). In place the whole source is read before the first byte
// of the target changes (held in memory or, above a few MiB, spooled to a
// temporary file), and a refusal gives back the room reserved for the
// target's growth.
TEST(FileReplacement, ACopyIsRefusedUnlessItsSourceHoldsTheAnnouncedLength)
{
    struct Source {
        mivat::io::UniqueFd read;
        mivat::io::UniqueFd writer; // a pipe's other end, kept open while the copy reads
    };
    const auto fileOf = [](const std::string& path, size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>('A' + i % 23);
        writeText(path, bytes);
        return Source{mivat::io::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), {}};
    };
    // 60 KiB in a pipe: then the end (closed) or, with the writer open and
    // no waiting, a read that fails (EAGAIN).
    const auto pipeOf = [](bool endsThere) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return Source{};
        Source source{mivat::io::UniqueFd(ends[0]), mivat::io::UniqueFd(ends[1])};
        const std::string bytes(60 * 1024, 'p');
        if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return Source{};
        if (endsThere)
            source.writer.reset();
        return source;
    };
    constexpr size_t kSmall = 128 * 1024;
    constexpr size_t kLarge = 5 * 1024 * 1024;
    const struct {
        const char* name;
        size_t announced;
        std::function<Source(const std::string&)> source;
        int error; // 0: copied
    } cases[] = {
        {"whole", kSmall, [&](const std::string& path) { return fileOf(path, kSmall); }, 0},
        {"a read that fails part-way", kSmall, [&](const std::string&) { return pipeOf(false); }, EAGAIN},
        {"shrank", kSmall, [&](const std::string&) { return pipeOf(true); }, EIO},
        {"grew", kSmall, [&](const std::string& path) { return fileOf(path, kSmall + 1); }, EIO},
        {"whole, spooled", kLarge, [&](const std::string& path) { return fileOf(path, kLarge); }, 0},
        {"a read that fails part-way, spooled", kLarge, [&](const std::string&) { return pipeOf(false); }, EAGAIN},
        {"shrank, spooled", kLarge, [&](const std::string& path) { return fileOf(path, kLarge - 1); }, EIO},
        {"grew, spooled", kLarge, [&](const std::string& path) { return fileOf(path, kLarge + 1); }, EIO},
    };
    for (const bool inPlace : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inPlace ? ", in place" : ", through a temporary file"));
            t::TempFolder top;
            const std::string folder = top / "files";
            ASSERT_TRUE(fs::create_directory(folder));
            const std::string file = folder + "/set.ini";
            writeText(file, kOld);
            const blkcnt_t blocks = blocksOf(file);
            const Source source = c.source(top / "source");
            ASSERT_TRUE(source.read.valid());
            ReplaceResult result;
            {
                std::optional<InPlace> seam;
                if (inPlace)
                    seam.emplace();
                FileReplacement replacement(file, c.announced);
                EXPECT_EQ(replacement.copyFrom(source.read.get()), c.error == 0);
                result = replacement.commit();
                EXPECT_STREQ(std::strerror(replacement.error()), std::strerror(c.error));
            }
            EXPECT_EQ(listing(folder), "set.ini ");
            if (c.error == 0) {
                EXPECT_EQ(result, ReplaceResult::Ok);
                EXPECT_TRUE(readText(file) == readText(top / "source")) << "the copy is not whole";
            } else {
                EXPECT_EQ(result, ReplaceResult::WriteFailed);
                EXPECT_TRUE(readText(file) == kOld) << "the target changed";
                EXPECT_EQ(blocksOf(file), blocks) << "room reserved for the rewrite was kept";
            }
        }
    }
}

// The folders a table of in-place rewrites runs in, whatever $TMPDIR is: a
// tmpfs, which has no extent map to tell where a file's room past its end
// lies, and the file system of the build folder (ext4, xfs or btrfs, which
// tell, and differ in how room past the end is freed).
std::vector<std::pair<std::string, std::string>> fileSystemsToRunOn()
{
    std::vector<std::pair<std::string, std::string>> folders;
    struct statfs shm {};
    if (::statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC)
        folders.emplace_back("on a tmpfs", "/dev/shm");
    else
        std::cerr << "note: /dev/shm is no tmpfs here; the table runs on the build folder's file system only\n";
    folders.emplace_back("on the build folder's file system", ZEMTO_BINARY_DIR);
    return folders;
}

// A refused in-place rewrite gives back only the room it reserved itself:
// the file keeps room it held past its end before (an earlier
// preallocation), its holes stay holes, and on a file system that cannot
// reserve nothing is cut. What another program wrote meanwhile stays, and so
// do the times its write gave the file; otherwise the file keeps its times,
// so that a refusal does not look like an edit. Where a file system may keep
// the reservation beside room the file held (ext4 punches no hole past the
// end of a file; tmpfs cannot say where that room lies), the row asks only
// that the file's own room is kept; elsewhere its blocks are as before.
TEST(FileReplacement, ARefusedInPlaceCopyGivesBackOnlyTheRoomItReserved)
{
    // 100,000 bytes, to be rewritten with 200,000 from a source that ends at
    // 150,000.
    constexpr size_t kOldLength = 100'000;
    constexpr size_t kAnnounced = 200'000;
    const std::string appended(5'000, '+');
    const struct timespec kOldTimes[2] = {{978'307'200, 0}, {978'307'200, 0}};
    const std::string refused = std::string(std::strerror(EIO)) + ", ";
    enum class Other { Nothing, Appends, Overwrites };
    enum class Blocks { AsBefore, NoneOfItsOwnTaken };
    const struct {
        const char* name;
        off_t roomHeld;   // the file's own room before, past its end (0: none)
        bool hole;        // the file has a hole of 56 KiB inside its length
        bool canReserve;
        Other other; // what another program does once the room is reserved
        Blocks blocks;
        std::string seen;
    } cases[] = {
        {"no room held", 0, false, true, Other::Nothing, Blocks::AsBefore,
         refused + "old content, times as before, blocks as before"},
        {"a hole inside, no room held", 0, true, true, Other::Nothing, Blocks::AsBefore,
         refused + "old content, times as before, blocks as before"},
        {"room held past the new length", 256 * 1024, false, true, Other::Nothing, Blocks::AsBefore,
         refused + "old content, times as before, blocks as before"},
        {"room held short of the new length", 128 * 1024, false, true, Other::Nothing, Blocks::NoneOfItsOwnTaken,
         refused + "old content, times as before, room kept"},
        {"a hole inside, room held short of the new length", 128 * 1024, true, true, Other::Nothing,
         Blocks::NoneOfItsOwnTaken, refused + "old content, times as before, room kept"},
        {"room held, a file system that cannot reserve", 256 * 1024, false, false, Other::Nothing, Blocks::AsBefore,
         refused + "old content, times as before, blocks as before"},
        {"another program appends meanwhile", 0, false, true, Other::Appends, Blocks::NoneOfItsOwnTaken,
         refused + "old content and the appended bytes, times changed, room kept"},
        {"another program overwrites a byte meanwhile", 0, false, true, Other::Overwrites, Blocks::AsBefore,
         refused + "old content with the byte overwritten, times changed, blocks as before"},
    };
    for (const auto& [fileSystem, parent] : fileSystemsToRunOn()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + fileSystem);
            t::TempFolder top("zemto-test", parent);
            const std::string file = top / "set.ini";
            const std::string source = top / "source";
            writeText(file, textOf(kOldLength, 'a'));
            writeText(source, textOf(150'000, 'S'));
            const mivat::io::UniqueFd held(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
            ASSERT_TRUE(c.roomHeld == 0 || ::fallocate(held.get(), FALLOC_FL_KEEP_SIZE, 0, c.roomHeld) == 0);
            ASSERT_TRUE(!c.hole
                        || ::fallocate(held.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 8192, 56 * 1024) == 0);
            // Read before the times are set, as reading sets the access time.
            const std::string old = readText(file);
            ASSERT_EQ(::futimens(held.get(), kOldTimes), 0);
            std::string overwritten = old;
            overwritten[10] = '#';
            const blkcnt_t blocks = blocksOf(file);
            ReplaceResult result;
            int error;
            {
                const InPlace inPlace(c.canReserve ? nullptr : &reserveUnsupported);
                FileReplacement replacement(file, kAnnounced);
                if (c.other != Other::Nothing) {
                    // Past the clock's tick, so that the other write's change
                    // time differs from the reservation's on any kernel.
                    ::usleep(20'000);
                    const bool appends = c.other == Other::Appends;
                    const mivat::io::UniqueFd other(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
                    const std::string bytes = appends ? appended : "#";
                    const off_t at = appends ? static_cast<off_t>(kOldLength) : 10;
                    ASSERT_EQ(::pwrite(other.get(), bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
                }
                const mivat::io::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
                replacement.copyFrom(in.get());
                result = replacement.commit();
                error = replacement.error();
            }
            EXPECT_EQ(result, ReplaceResult::WriteFailed);
            // Looked at before the file is read, which sets its access time.
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            const std::string now = readText(file);
            const bool timesAsBefore = info.st_mtim.tv_sec == kOldTimes[1].tv_sec && info.st_mtim.tv_nsec == 0
                && info.st_atim.tv_sec == kOldTimes[0].tv_sec && info.st_atim.tv_nsec == 0;
            std::string seen = std::string(std::strerror(error)) + ", ";
            seen += now == old                ? "old content"
                : now == old + appended       ? "old content and the appended bytes"
                : now == overwritten          ? "old content with the byte overwritten"
                                              : "cut or torn";
            seen += timesAsBefore ? ", times as before" : ", times changed";
            if (c.blocks == Blocks::AsBefore)
                seen += info.st_blocks == blocks ? ", blocks as before"
                                                 : ", " + std::to_string(info.st_blocks) + " blocks where there were "
                                                       + std::to_string(blocks);
            else
                seen += info.st_blocks >= blocks ? ", room kept" : ", room cut";
            EXPECT_EQ(seen, c.seen);
        }
    }
}

// The free room an in-place rewrite counts is flushed first only where the
// file system counts written data late: btrfs lowers its count at its next
// commit, and a file system not known is taken to do the same. ext2/3/4,
// xfs and tmpfs count it at once, and a flush there would only wait for
// everything else written (seconds, with much written elsewhere).
TEST(FileReplacement, TheFreeRoomIsFlushedFirstOnlyWhereItsCountLags)
{
    const struct {
        const char* name;
        unsigned long type;
        bool flushed;
    } cases[] = {
        {"ext2, ext3, ext4", EXT4_SUPER_MAGIC, false},
        {"xfs", XFS_SUPER_MAGIC, false},
        {"tmpfs", TMPFS_MAGIC, false},
        {"btrfs", BTRFS_SUPER_MAGIC, true},
        {"NFS", NFS_SUPER_MAGIC, true},
        {"a FUSE file system", 0x65735546, true},
        {"unknown", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mivat::io::freeRoomLagsWrites(c.type), c.flushed) << c.name;
}

// Once committed, a replacement takes nothing more: a write or a second
// commit is refused, and neither the file nor what the object reports of
// the commit changes.
TEST(FileReplacement, NothingIsTakenAfterTheCommit)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
        t::TempFolder top;
        const std::string file = top / "set.ini";
        writeText(file, "old");
        std::optional<InPlace> seam;
        if (inPlace)
            seam.emplace();
        FileReplacement replacement(file, 3);
        ASSERT_TRUE(replacement.write("new"));
        ASSERT_EQ(replacement.commit(), ReplaceResult::Ok);
        EXPECT_FALSE(replacement.write("more"));
        EXPECT_FALSE(replacement.copyFrom(-1));
        EXPECT_EQ(replacement.commit(), ReplaceResult::WriteFailed);
        EXPECT_EQ(replacement.state(), ReplaceResult::Ok);
        EXPECT_EQ(readText(file), "new");
        EXPECT_EQ(listing(top.path()), "set.ini ");
    }
}

// With nothing committed there is no folder to flush, and errno says why:
// the failed commit's own error, or EINVAL when there was no commit.
TEST(FileReplacement, AFlushWithNothingCommittedSaysWhy)
{
    t::TempFolder top;
    const std::string file = top / "set.ini";
    {
        FileReplacement replacement(file, 3);
        ASSERT_TRUE(replacement.write("new"));
        errno = EAGAIN; // left over from an earlier call
        EXPECT_FALSE(replacement.flushFolder());
        EXPECT_EQ(errno, EINVAL);
    }
    {
        const t::ReplaceCallsOverride renameFails{{[](char* name) { return ::mkostemp(name, O_CLOEXEC); },
                                                   [](const char*, const char*) {
                                                       errno = EXDEV;
                                                       return -1;
                                                   }}};
        FileReplacement replacement(file, 3);
        ASSERT_TRUE(replacement.write("new"));
        ASSERT_EQ(replacement.commit(), ReplaceResult::RenameFailed);
        errno = EAGAIN;
        EXPECT_FALSE(replacement.flushFolder());
        EXPECT_EQ(errno, EXDEV);
    }
    EXPECT_EQ(listing(top.path()), "");
}

// In an open folder the new file takes the mode of the regular file that was
// there when the replacement began: a link put in its place meanwhile (mode
// 0777) must not make the new file writable by everyone.
TEST(FileReplacement, TheNewFileTakesTheModeOfTheFileFirstSeen)
{
    t::TempFolder top;
    const std::string file = top / "set.ini";
    writeText(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const mivat::io::UniqueFd folder(::open(top.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    FileReplacement replacement(folder.get(), "set.ini", 3);
    ASSERT_TRUE(replacement.write("new"));
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere", file.c_str()), 0);
    ASSERT_EQ(replacement.commit(), ReplaceResult::Ok);
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readText(file), "new");
}

} // namespace
