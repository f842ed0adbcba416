#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/UniqueFd.h"

#include <sys/stat.h>

// File-system helpers. Paths are byte strings handed to the system unchanged.
// No function throws or logs for a file-system error; each reports as noted.
namespace mivat::io {

// True when anything exists at the path (access with F_OK).
bool fileExists(const std::string& path);

// Length in bytes of the file; -1 when it cannot be opened or is a folder.
int64_t fileLength(const std::string& path);

// File type of the path, symbolic links followed; false when it cannot be read.
bool isDir(const std::string& path);
bool isFile(const std::string& path);

// Loose UTF-8 test: refuses stray continuation bytes, bad continuations and
// four-byte sequences; a sequence cut short at the end of the data passes.
bool isUtf8(const void* data, uint64_t length);

// Full path of the running executable as the system reports it (links and
// "." or ".." components unresolved); empty when the system cannot tell.
std::string thisExePath();

// Opens a regular file for reading, close-on-exec. The open does not wait,
// so a named pipe with no writer or a device cannot hold the caller in it;
// anything but a regular file gives an invalid descriptor. errno then tells
// why: open's own error (ENOENT for a missing file), or EINVAL for a file
// that is not regular. The file's status goes to `status` when one is given,
// so that callers need not look again for its size.
UniqueFd openRegularFile(const std::string& path, struct stat* status = nullptr);

// Writes all `size` bytes, going on after a short write or an interrupted
// one; false at the first write that fails (errno tells why) or takes none
// (errno EIO).
bool writeAll(int fd, const void* data, size_t size);

// Reads until `size` bytes are in or the source ends, going on after a short
// or an interrupted read. `got` tells how many bytes came; false (errno
// tells why) when a read fails, with the bytes before it in place.
bool readUpTo(int fd, void* into, size_t size, size_t& got);

// openat(2) of `name` in the open folder `folder` (or AT_FDCWD), tried again
// when a signal interrupts it: the descriptor, or -1 with errno set.
int openAt(int folder, const std::string& name, int flags, mode_t mode = 0);

// The call behind openAt, so that tests can make it fail as a file system
// that has gone does (ENOTCONN, ESTALE); the default is openat(2). Returns
// the call in use before.
using OpenAtCall = int (*)(int folder, const char* name, int flags, mode_t mode);
OpenAtCall setOpenAtCallForTesting(OpenAtCall call);

// Creates one folder with mode 0775 (less the umask): 0, or -1 on failure
// (also when it exists or its parent is missing).
int32_t createDirectory(const std::string& path);

// Creates every missing folder along the path; "/" and "\" both end a folder
// name. Stops at the first folder that cannot be made: 0, or -1 then.
int32_t createDirectories(const std::string& path);

// Removes the folder tree as far as it can; always 0. Entries whose names
// begin with "." are left alone, and so is a folder that still holds them.
// Symbolic links are removed as links, never followed.
int32_t removeDirectory(const std::string& path);

// Append (never clear) folder + "/" + name for each entry not starting with
// ".", in listing order: getDirs the folders, getFiles everything else (a
// symbolic link counts as a file). A folder that cannot be opened adds nothing.
void getFiles(const std::string& folder, std::vector<std::string>& files);
void getDirs(const std::string& folder, std::vector<std::string>& dirs);

// Copies the bytes of the regular file `source` over `destination` through a
// FileReplacement: the copy takes the destination's place only once it is
// whole and flushed, so a copy that fails for any reason (the source cannot
// be read, is not a regular file, shrank or grew while it was copied, the
// disk is full, a file-size limit) leaves the destination byte for byte as
// it was. A FIFO source is refused without waiting for a writer. A new
// destination gets mode 0666 less the umask; an existing one keeps its
// mode, and a link in its place stays a link to the new content. Copying a
// file onto itself leaves it unchanged. In a folder that takes no new name
// the destination is rewritten in place (see FileReplacement): the whole
// source is read first and the room checked, and only what FileReplacement
// names can still tear it while the bytes go over the old ones (the process
// or the machine stopping, another writer taking the room, a quota smaller
// than the free room, a device fault).
void copyFile(const std::string& source, const std::string& destination);

// copyFile that tells whether every byte was copied: false when the
// destination was left as it was for any of the reasons above.
bool tryCopyFile(const std::string& source, const std::string& destination);

// Copies the tree of non-hidden entries, creating the destination folder
// (one level) when it is missing.
void copyDirectory(const std::string& source, const std::string& destination);

// first + "/" + second when neither side is empty and neither brings a
// separator ("/" or "\") at the join; otherwise the plain concatenation.
std::string buildPath(const std::string& first, const std::string& second);

// POSIX basename and dirname, without touching the argument or any shared
// buffer; only "/" separates components.
std::string baseName(const std::string& path);
std::string dirName(const std::string& path);

} // namespace mivat::io
