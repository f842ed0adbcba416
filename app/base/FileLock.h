#pragma once

#include <string>

#include <sys/types.h>

namespace zemto::files {

// Holds an advisory lock (flock) on one file for the life of the object, so
// that the read-modify-write of that file by cooperating processes and
// threads runs one at a time: each of them locks, reads, writes the whole
// file again (replaceFile) and unlocks.
//
// The lock sits on the file itself, through symbolic links. A replacement
// puts a new file in place, so a lock taken on a file that was replaced in
// the meantime is let go and taken again on the new one.
//
// A thread that already holds the lock on a file gets a second lock on it at
// once, so a routine that locks may call another one that locks too.
class FileLock {
public:
    enum class WhenMissing {
        Leave,  // a missing file stays missing and is not locked
        Create, // a missing file is created empty and locked; if it is still
                // that empty file when the lock ends, it is removed again
    };

    FileLock(const std::string& path, WhenMissing whenMissing);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // True when another holder kept the file locked longer than the wait
    // allows: the caller must leave the file alone. A file that cannot be
    // opened at all is not locked and not timed out: the caller goes on and
    // meets the same failure where it reads or writes.
    bool timedOut() const { return timedOut_; }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false; // the lock made the file
    bool timedOut_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace zemto::files
