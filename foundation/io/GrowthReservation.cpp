#include "io/GrowthReservation.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
// the end of its last extent there, or `from` when it has none there or the
// file system does not tell (FS_IOC_FIEMAP unsupported).
off_t roomHeldPast(int fd, off_t from, off_t to)
{
    constexpr uint32_t kExtents = 32;
    std::vector<uint64_t> buffer((sizeof(struct fiemap) + kExtents * sizeof(struct fiemap_extent)) / sizeof(uint64_t) + 1);
    auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
    off_t reach = from;
    uint64_t start = static_cast<uint64_t>(from);
    while (start < static_cast<uint64_t>(to)) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = static_cast<uint64_t>(to) - start;
        map->fm_extent_count = kExtents;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
            break;
        const struct fiemap_extent& last = map->fm_extents[map->fm_mapped_extents - 1];
        const uint64_t end = std::min<uint64_t>(last.fe_logical + last.fe_length, static_cast<uint64_t>(to));
        reach = std::max(reach, static_cast<off_t>(end));
        if ((last.fe_flags & FIEMAP_EXTENT_LAST) != 0 || map->fm_mapped_extents < kExtents)
            break;
        start = end;
    }
    return reach;
}

} // namespace

int GrowthReservation::reserve(int fd, const struct stat& before, off_t newLength, Call call)
{
    oldLength_ = before.st_size;
    // The reservation takes whole blocks: the last one reaches past the new
    // length, and a hole punched short of its end would not free it.
    reservedEnd_ = wholeBlocks(newLength, before);
    times_[0] = before.st_atim;
    times_[1] = before.st_mtim;
    keepBelow_ = roomHeldPast(fd, oldLength_, reservedEnd_);
    int reserved;
    do
        reserved = call(fd, newLength);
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
