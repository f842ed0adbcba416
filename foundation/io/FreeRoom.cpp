/*
 * Looks up the file system's type through the open descriptor, flushes when that type calls for
 * it, then counts.
 */
#include "io/FreeRoom.h"

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace mivat::io {

bool freeRoomLagsWrites(unsigned long fileSystemType)
{
    switch (fileSystemType) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 as well
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return false;
    default:
        return true;
    }
}

int countFreeRoom(int fd, struct statvfs* room)
{
    struct statfs type {};
    if (::fstatfs(fd, &type) != 0)
        return -1;
    // The && keeps ext4, xfs and tmpfs from reaching syncfs; when it fails, `room` is left
    // unwritten and errno is syncfs's own.
    if (freeRoomLagsWrites(static_cast<unsigned long>(type.f_type)) && ::syncfs(fd) != 0)
        return -1;
    return ::fstatvfs(fd, room);
}

} // namespace mivat::io
