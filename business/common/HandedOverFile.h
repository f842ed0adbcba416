#pragma once

#include <optional>
#include <string>

// Files that another part of the program hands over for moving: the
// application page's save command and received voice and picture messages.
// Both may name only what the program itself put into the data folder's
// scratch folder, so a path from outside cannot make the program move or
// read any other file.
namespace zemto::business {

// The real path of `source` when it is a regular file inside `folder`, both
// resolved with realpath (so links and ".." cannot lead out of the folder);
// nothing otherwise (folders, fifos, devices, missing files included).
std::optional<std::string> handedOverFile(const std::string& source, const std::string& folder);

enum class MoveResult {
    Moved,        // copied whole, source removed
    SameFile,     // the destination is the source itself: nothing to do
    CopyFailed,   // the source stays; the destination is as it was (see below)
    RemoveFailed, // copied, but the source was not removed (errno in `error`)
};

// Copies the resolved source (from handedOverFile) over `destination` as a
// whole-file replacement (flushed to disk, then put in the old file's place)
// and removes the source only when that copy is in place, holds the source's
// length as it was when opened (a source that shrank or grew meanwhile is
// not moved), the folder that holds it is flushed (so that the rename
// outlives a crash that the removal does) and the destination is another
// file than the source. Where the destination's folder takes no new name
// the destination is rewritten in place (mivat::io::FileReplacement): then
// what that names can still leave it torn while the source stays (the
// process or the machine stopping part-way, another writer taking the
// disk's room meanwhile, a quota smaller than the free room, a device fault).
MoveResult moveHandedOverFile(const std::string& resolvedSource, const std::string& destination, int& error);

} // namespace zemto::business
