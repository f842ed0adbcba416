#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace mivat::io {

// The room an in-place rewrite reserves past the end of a file before its
// first byte changes, and its giving back when the rewrite is refused with
// the file as it was. Only room past the file's last block is reserved: the
// holes inside a sparse file stay holes, so that a refusal has nothing to
// take back there, where another program may have written meanwhile. The
// file may hold room of its own past its end already (an earlier
// preallocation), and another program may write to it meanwhile; so only
// the blocks this reservation added are given back, and only while the file
// still has its old length (what lies past the old end may be another
// writer's bytes once it grew, or its room once it shrank). Where that
// cannot be done without taking the file's own room with it, the
// reservation stays with that room, for the file's next growth: on ext4,
// which frees room past the end of a file only by cutting it at its length,
// and on a file system that cannot say where that room lies (no extent map:
// tmpfs, among others) when the file holds more blocks than its data needs.
// The reservation and the giving back change the file's times on some file
// systems (ext4 even where nothing is allocated): they are put back, unless
// another program changed the file since, so that a refused rewrite does not
// look like an edit to a program that watches the file.
class GrowthReservation {
public:
    // Called as fallocate(2) with FALLOC_FL_KEEP_SIZE over `length` bytes
    // from `offset`: 0, or -1 with errno set.
    using Call = int (*)(int fd, off_t offset, off_t length);

    // Reserves room from the end of the file's last block up to `newLength`
    // in the open file `fd`, whose status before is `before`, without
    // changing its length. 0, or the errno of a reservation that failed; a
    // file system that cannot reserve (EOPNOTSUPP, ENOSYS: ext2, ext3, NFSv3,
    // many FUSE file systems) counts as 0, with nothing to give back, and so
    // does a growth within the last block, which needs no reservation.
    int reserve(int fd, const struct stat& before, off_t newLength, Call call);

    // Gives back what reserve() added, as said above; errno is kept. Once
    // called, or after keep(), it does nothing.
    void giveBack(int fd);

    // The rewrite has begun (its first byte may have changed): the room is
    // the file's now, and giveBack() leaves it.
    void keep() { held_ = false; }

private:
    bool freeAdded(int fd, const struct stat& now) const;

    bool held_ = false;        // a reservation was made and is not given back yet
    bool tookBlocks_ = false;  // the file had more blocks after the reservation than before
    off_t oldLength_ = 0;
    off_t reservedEnd_ = 0;    // the new length, rounded up to a whole block
    off_t keepBelow_ = 0;      // the end of the room the file held past its old end before
    struct timespec times_[2] = {}; // access and modification times before
    struct timespec changed_ = {};  // the status change time the reservation left
};

} // namespace mivat::io
