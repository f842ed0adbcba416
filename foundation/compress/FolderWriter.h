#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/UniqueFd.h"

namespace mivat::compress {

// Creates folders and files below one root folder without ever leaving it.
// Names are walked one "/"-separated component at a time from the root's
// descriptor and no symbolic link below the root is followed, so neither a
// name from an archive nor a link planted in the tree can send a write
// outside the root. Callers refuse ".." components before handing names in;
// empty components (a leading or doubled "/") are skipped, so an absolute
// name lands below the root as well.
class FolderWriter {
public:
    // Opens the root folder; false when it cannot be opened as a folder.
    bool openRoot(const std::string& root);

    enum class FolderResult {
        Entered,
        // A component is a link or not a folder, or the file system refuses
        // its name: EACCES, EPERM, EEXIST, ENOTDIR, EISDIR, ELOOP,
        // ENAMETOOLONG, ETXTBSY, EMLINK.
        Refused,
        // A folder could not be made or opened for any other error: a full
        // disk or no inode left, a quota, a read-only, damaged or vanished
        // file system (EIO, EUCLEAN, ENOTCONN, ESTALE, ETIMEDOUT), no
        // descriptor or memory left, or an error not named above. A call
        // interrupted by a signal (EINTR) is made again.
        Failed,
    };

    // Makes the folder `name` below the root the current folder, creating the
    // missing folders along it (mode 0775 less the umask). Unless Entered,
    // files are refused until the next folder that can be entered.
    FolderResult enterFolder(const std::string& name);

    enum class FileResult {
        Written,
        // Nothing was made, and the file system is not at fault: a folder
        // along the name is missing or a link, the entry is a link or not a
        // regular file, or the file system refuses the name (the errors of
        // FolderResult::Refused), or refuses to put the new file in the
        // entry's place (a rename refused with EPERM, EACCES, EBUSY, EEXIST,
        // ENOTEMPTY, EISDIR, ENOTDIR: another user's file in a sticky folder,
        // a mount point, a folder put there meanwhile). No temporary file
        // stays.
        NotCreated,
        // The file could not be made, written or put in place for any other
        // error (as FolderResult::Failed, a file-size limit, or a rename
        // that failed otherwise); the file that was there stays (but see
        // below).
        NotWritten,
    };

    // Puts the bytes in the place of the file `name` below the current folder
    // (which is the root until a folder is entered). Folders along the name
    // must exist already. The bytes go to a temporary file in the same
    // folder that takes the entry's place only when whole (a FileReplacement
    // in the open folder), so a file that was there is replaced whole or not
    // at all; it keeps its mode, a new one gets 0666 less the umask. In a
    // folder that takes no new name, a writable file there is rewritten in
    // place once the room and the file-size limit allow its new length; it
    // can still be torn then by the process or the machine stopping part-way,
    // another writer taking that room meanwhile, a quota smaller than the
    // free room, or a device fault (FileReplacement names them all).
    FileResult writeFile(const std::string& name, const uint8_t* data, size_t size);

private:
    io::UniqueFd root_;
    io::UniqueFd current_;
};

} // namespace mivat::compress
