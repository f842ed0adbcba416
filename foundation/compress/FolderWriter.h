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

    // Makes the folder `name` below the root the current folder, creating the
    // missing folders along it (mode 0775 less the umask). False when a
    // component is a link, not a folder, or cannot be made; files are then
    // refused until the next folder that can be entered.
    bool enterFolder(const std::string& name);

    // Creates or truncates the file `name` below the current folder (which is
    // the root until a folder is entered) and writes the bytes. Folders along
    // the name must exist already. False when the file cannot be created or
    // written, and also when it exists as a link.
    bool writeFile(const std::string& name, const uint8_t* data, size_t size);

private:
    io::UniqueFd root_;
    io::UniqueFd current_;
};

} // namespace mivat::compress
