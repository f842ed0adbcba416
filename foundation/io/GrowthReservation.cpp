#include "io/GrowthReservation.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace mivat::io {

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// `length` rounded up to a whole block of the file (its I/O block size).
off_t wholeBlocks(off_t length, const struct stat& status)
{
    const off_t block = status.st_blksize > 0 ? status.st_blksize : 4096;
    return (length + block - 1) / block * block;
}

// How far the room the file holds past `from` (its end) reaches below `to`:
// the end of its last extent there, or `from` when it has none there;
// nothing when the file system does not tell (FS_IOC_FIEMAP unsupported).
std::optional<off_t> roomHeldPast(int fd, off_t from, off_t to)
{
    constexpr uint32_t kExtents = 32;
    std::vector<uint64_t> buffer((sizeof(struct fiemap) + kExtents * sizeof(struct fiemap_extent)) / sizeof(uint64_t) + 1);
    auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
    off_t reach = from;
    uint64_t start = static_cast<uint64_t>(from);
    bool told = false;
    while (start < static_cast<uint64_t>(to)) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = static_cast<uint64_t>(to) - start;
        map->fm_extent_count = kExtents;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0)
            break;
        told = true;
        if (map->fm_mapped_extents == 0)
            break;
        const struct fiemap_extent& last = map->fm_extents[map->fm_mapped_extents - 1];
        const uint64_t end = std::min<uint64_t>(last.fe_logical + last.fe_length, static_cast<uint64_t>(to));
        reach = std::max(reach, static_cast<off_t>(end));
        if ((last.fe_flags & FIEMAP_EXTENT_LAST) != 0 || map->fm_mapped_extents < kExtents)
            break;
        start = end;
    }
    if (!told && from < to)
        return std::nullopt;
    return reach;
}

// Whether the file, whose status is `status`, holds more blocks than the
// data inside its length takes: then it holds room of its own past its end,
// as far as its block count tells. Room preallocated inside its length
// counts as data nowhere (SEEK_DATA sees it as a hole) and so looks like room
// past the end too, as does a file with more separate pieces of data than
// are worth walking: both err on keeping. The file's offset is put back.
bool holdsMoreThanItsData(int fd, const struct stat& status)
{
    constexpr int kMostPieces = 1024;
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    const off_t block = status.st_blksize > 0 ? status.st_blksize : 4096;
    off_t data = 0;    // in whole blocks
    off_t counted = 0; // the end of the blocks counted so far
    bool more = false;
    off_t at = 0;
    for (int pieces = 0; at < status.st_size; ++pieces) {
        if (pieces == kMostPieces) {
            more = true;
            break;
        }
        const off_t start = ::lseek(fd, at, SEEK_DATA);
        if (start < 0) {
            more = errno != ENXIO; // ENXIO: no data from `at` to the end
            break;
        }
        const off_t end = ::lseek(fd, start, SEEK_HOLE);
        if (end < 0) {
            more = true;
            break;
        }
        const off_t first = std::max(start / block * block, counted);
        counted = wholeBlocks(std::min(end, status.st_size), status);
        data += std::max<off_t>(counted - first, 0);
        at = end;
    }
    if (offset >= 0)
        ::lseek(fd, offset, SEEK_SET);
    return more || static_cast<off_t>(status.st_blocks) * 512 > data;
}

} // namespace

int GrowthReservation::reserve(int fd, const struct stat& before, off_t newLength, Call call)
{
    oldLength_ = before.st_size;
    // From the file's last block on: its holes are not filled.
    const off_t from = wholeBlocks(oldLength_, before);
    if (newLength <= from)
        return 0;
    // The reservation takes whole blocks: the last one reaches past the new
    // length, and a hole punched short of its end would not free it.
    reservedEnd_ = wholeBlocks(newLength, before);
    times_[0] = before.st_atim;
    times_[1] = before.st_mtim;
    const std::optional<off_t> held = roomHeldPast(fd, oldLength_, reservedEnd_);
    if (held)
        keepBelow_ = *held;
    else
        keepBelow_ = holdsMoreThanItsData(fd, before) ? reservedEnd_ : oldLength_;
    int reserved;
    do
        reserved = call(fd, from, newLength - from);
    while (reserved != 0 && errno == EINTR);
    const int error = reserved == 0 || errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
    // Even a reservation that fails may have taken some blocks, or changed
    // the file's times.
    struct stat after {};
    if (::fstat(fd, &after) == 0) {
        tookBlocks_ = after.st_blocks > before.st_blocks;
        held_ = tookBlocks_ || !sameTime(after.st_mtim, before.st_mtim) || !sameTime(after.st_atim, before.st_atim);
        changed_ = after.st_ctim;
    }
    errno = error;
    return error;
}

// Frees the room this reservation added past the end of the file, whose
// status is `now`; true when freed. A hole is punched over it first: that
// frees it alone (xfs, tmpfs). ext4 punches nothing past the end of a file,
// and some file systems cannot punch: then the file is cut at its length,
// which frees all its room past the end, unless it held room of its own
// there (past its last block) that the cut would take with it; that room and
// the reservation then both stay, for the file's next growth.
bool GrowthReservation::freeAdded(int fd, const struct stat& now) const
{
    if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, keepBelow_, reservedEnd_ - keepBelow_) == 0) {
        struct stat punched {};
        if (::fstat(fd, &punched) == 0 && punched.st_blocks < now.st_blocks)
            return true;
    }
    return keepBelow_ <= wholeBlocks(oldLength_, now) && ::ftruncate(fd, oldLength_) == 0;
}

void GrowthReservation::giveBack(int fd)
{
    if (!held_)
        return;
    held_ = false;
    const int cause = errno;
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size == oldLength_) {
        const bool untouched = sameTime(now.st_ctim, changed_);
        if (tookBlocks_ && keepBelow_ < reservedEnd_)
            freeAdded(fd, now);
        if (untouched)
            ::futimens(fd, times_);
    }
    errno = cause;
}

} // namespace mivat::io
