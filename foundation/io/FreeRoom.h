#pragma once

#include <sys/statvfs.h>

namespace mivat::io {

// Whether the free room a file system of type `fileSystemType` (statfs(2)'s
// f_type) reports can lag what was written to it: then the count is read
// only once the file system is flushed. ext2/3/4 and xfs count data written
// but not yet on disk at once (delayed allocation reserves its blocks at
// write time), and so does tmpfs, which has no disk; btrfs counts a
// reservation at once but written data only when it next commits a
// transaction. A file system not known here is taken to lag.
bool freeRoomLagsWrites(unsigned long fileSystemType);

// The free room of the file system that holds the open file `fd`, as
// fstatvfs(2) reports it, flushed first (syncfs(2)) where the count lags
// (freeRoomLagsWrites): 0, or -1 with errno set. The flush can take seconds
// when much was written elsewhere and waits for every other writer's data
// on that file system, so it is spared where the count is current anyway.
int countFreeRoom(int fd, struct statvfs* room);

} // namespace mivat::io
