#pragma once

#include "io/UniqueFd.h"

#include <sys/types.h>

#include <memory>
#include <string>

namespace zemto::business {

// A received voice or picture file, opened where the program receives such
// files: inside the data folder's scratch folder "tmp". The path is walked
// from that folder one component at a time, each opened relative to the one
// before and none followed when it is a link, so a folder swapped for a link
// between a check and the open cannot lead outside. The folder that holds
// the file stays open, and the file is removed through it later, by name,
// only while that name still means the file that was read.
class MediaSource {
public:
    // Opens `path` (absolute, below the absolute `scratchFolder`);
    // null for anything else: a path that leaves the folder, a link on the
    // way, no regular file, a file with more than one link (it would name
    // bytes that live elsewhere too), or one of the program's own files.
    static std::unique_ptr<MediaSource> open(const std::string& path, const std::string& scratchFolder);

    // The opened file, for reading.
    int descriptor() const { return file_.get(); }
    // Closes the file; only its folder stays open, for the removal.
    void doneReading();

    // Unlinks the file's name, unless the name now means another file.
    // True when it is gone.
    bool remove() const;

private:
    MediaSource() = default;

    mivat::io::UniqueFd folder_;
    mivat::io::UniqueFd file_;
    std::string name_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace zemto::business
