#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include "io/GrowthReservation.h"

namespace mivat::io {

enum class ReplaceResult {
    Ok,
    CannotCreate, // neither a temporary file nor the target could be opened for writing
    WriteFailed,  // writing or flushing the new content failed, or no room could be reserved for it
    RenameFailed, // the temporary file could not take the target's place
};

// Writes a whole file in the place of another so that a failed write never
// costs the old one: the content goes to a temporary file in the target's
// folder, which is flushed to disk and then renamed over the target. Readers
// see the old content or the new one, never a mix. An existing target keeps
// its permission bits; a new one gets 0666 less the process's umask. The
// temporary file is closed on exec, so that a process started meanwhile (the
// web view's, a browser) does not inherit it.
//
// When the new content's length is known and the folder takes no new name
// (EACCES, EPERM: a folder the user may not write, holding a file the user
// may), the target is rewritten in place instead. Before one byte of it
// changes, the whole new length must be within the file-size limit, room for
// its growth is reserved (fallocate(2), keeping the file's length) where the
// file system can reserve, and the free room left, counted once the file
// system is flushed where its count lags written data (btrfs; see
// countFreeRoom), must then hold the whole new length, as a new copy would
// need, and a margin of 64 KiB or 1% of it for the file system's records: on
// a copy-on-write file system (btrfs, ZFS, bcachefs, a reflinked xfs file)
// the bytes written over the old ones take new blocks, and xfs splits its
// extent records over shared or missing blocks. Otherwise the rewrite is
// refused (EFBIG, ENOSPC) with the file as it was: its bytes, its holes, its
// times, and its room past the end (only the room this rewrite added is given
// back; see GrowthReservation).
// A copy from a descriptor reads the whole source before the first byte is
// overwritten (a source of more than a few MiB waits in an unnamed temporary
// file in $TMPDIR or /tmp, and the free room is counted again once it is
// written), so a source that fails to read, shrinks or grows meanwhile is
// refused with the target as it was. What can still leave an in-place rewrite
// neither old nor whole once it began: another program writing to the file or
// truncating it meanwhile (nothing locks the file, and commit() still says
// Ok: a truncation to 0 half-way through leaves zeros before the bytes
// written after it); a quota smaller than the free room (a user's or group's,
// or a btrfs qgroup: the check counts the file system's room, and an
// overwrite on a copy-on-write file system takes quota too); the process or
// the machine stopping while the bytes go over the old ones; another writer
// taking the room between the check and the writes; a file system whose
// records need more than the margin; and a fault of a device (of the target's
// disk while its bytes are written, or of the spool's while it is read back).
// The temporary-file path is exposed to none of these: another program's
// writes meanwhile go to the old file, which the rename replaces whole, and
// room, quota or a device that fails fails the temporary file's writes before
// the target is touched.
//
// When the length is announced, the content must hold it exactly, in place
// or through the temporary file: more is refused before it is written, less
// is refused by commit().
//
// Content is handed in pieces (write, copyFrom), so a large file streams;
// nothing replaces the target until commit() says Ok. An object dropped
// without a successful commit removes its temporary file. Once committed, the
// object takes no more content and no second commit.
class FileReplacement {
public:
    // Replaces the file that `path` finally names: symbolic links are
    // followed and stay links (see linkTarget).
    explicit FileReplacement(const std::string& path, std::optional<uint64_t> length = std::nullopt);

    // Replaces the entry `name` (one path component) of the open folder
    // `folder`, which must stay open while this object lives. Nothing is
    // followed: a link, or anything but a regular file, in the entry's place
    // is refused (CannotCreate) and left alone.
    FileReplacement(int folder, const std::string& name, std::optional<uint64_t> length = std::nullopt);

    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Ok while every step so far succeeded; otherwise the first failure.
    ReplaceResult state() const { return state_; }

    // The errno of the system call behind the first failure (EFBIG and
    // ENOSPC also for an in-place rewrite refused before it began, EIO for a
    // copy whose source held another length than announced); 0 when there
    // was none, or when the failure was this object's own refusal (a link or
    // a folder in the entry's place, content written past the announced
    // length or short of it).
    int error() const { return error_; }

    // Append content; false (and state() set) when the bytes could not be
    // written, or would run past the announced length.
    bool write(const void* data, size_t size);
    bool write(std::string_view data) { return write(data.data(), data.size()); }

    // Appends everything `source` holds from its current offset to its end;
    // false when it cannot be read, or, with a length announced, holds more
    // or less than the rest of it (error() EIO).
    bool copyFrom(int source);

    // Flushes the content and puts it in the target's place. Ok only when
    // the whole new file is there; on any other result the target is as it
    // was (but for what can still tear an in-place rewrite, above). A second
    // call is refused (WriteFailed) and changes nothing.
    ReplaceResult commit();

    // After a successful commit: flushes the folder that holds the target,
    // so that after a crash the rename is there whenever a later change is
    // (the removal of the only other copy, say). True when flushed, or when
    // the file system has no way to flush a folder (EINVAL); false with errno
    // set otherwise, and when nothing was committed (error(), or EINVAL when
    // there is none).
    bool flushFolder();

private:
    void beginInPlace();
    bool reserveInPlace(const struct stat& before, off_t newLength);
    bool checkRoom();
    void giveBackReservation();
    bool copyInPlaceFrom(int source);
    bool streamFrom(int source);
    void fail(ReplaceResult result, int error);
    bool makeTemporary();

    int folder_;            // AT_FDCWD when the object works on a path
    std::string target_;    // the file replaced, relative to folder_
    std::string temporary_; // the temporary file's name; empty when rewriting in place
    bool followLinks_;
    std::optional<uint64_t> length_;
    mode_t mode_ = 0;       // the mode the new file gets: the old file's, or a new file's
    uint64_t written_ = 0;
    int fd_ = -1;
    bool inPlace_ = false;  // the target itself is being rewritten
    GrowthReservation reservation_; // in place: the room reserved for the growth
    bool committed_ = false;
    ReplaceResult state_ = ReplaceResult::Ok;
    int error_ = 0;
};

// The whole content in one call, through FileReplacement with its length known.
ReplaceResult replaceFile(const std::string& path, std::string_view content);

// The file `path` finally names: symbolic links of its last component are
// followed (a relative link from the link's own folder), whether or not the
// file they end at exists. False with errno set when a link cannot be read
// (ELOOP for a chain of more than 40 links).
bool linkTarget(const std::string& path, std::string& target);

// The two system calls a replacement of a path depends on, so that tests can
// make them fail; the defaults are mkostemp(3) with O_CLOEXEC and rename(2).
// Returns the calls in use before.
struct ReplaceCalls {
    int (*makeTemp)(char* nameTemplate);
    int (*rename)(const char* from, const char* to);
};
ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls);

// The rename of a replacement in an open folder, so that tests can make it
// fail as a file system refuses the entry's name (EPERM for another user's
// file in a sticky folder, EBUSY for a mount point) or fails; the default is
// renameat(2). Returns the call in use before.
using RenameAtCall = int (*)(int fromFolder, const char* from, int toFolder, const char* to);
RenameAtCall setRenameAtCallForTesting(RenameAtCall call);

// The reservation of an in-place rewrite, so that tests can make it fail or
// play a file system without fallocate: called as fallocate(2) with
// FALLOC_FL_KEEP_SIZE over `length` bytes from `offset`, 0 or -1 with errno
// set. Returns the call in use before.
using ReserveCall = int (*)(int fd, off_t offset, off_t length);
ReserveCall setReserveCallForTesting(ReserveCall call);

// The free room an in-place rewrite counts, so that tests can play a file
// system whose overwrites take room: called as fstatvfs(2); the default is
// countFreeRoom, which flushes first only a file system whose count lags
// what was written. Returns the call in use before.
using RoomCall = int (*)(int fd, struct statvfs* room);
RoomCall setRoomCallForTesting(RoomCall call);

} // namespace mivat::io
