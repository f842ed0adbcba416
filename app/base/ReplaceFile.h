#pragma once

#include "io/FileReplacement.h"

#include <string>

// Writes a whole file so that readers see either the old content or the new
// one, never a mix: the content goes to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. An existing
// target keeps its permission bits; a new one gets the process's default.
//
// A path that is a symbolic link is written through: the file the link
// finally names is replaced and the link stays. When no temporary file may
// be made beside the target (a folder the user cannot write) but the target
// itself is writable, the target is rewritten in place instead, once room
// for the new content is reserved. The mechanism is the foundation's
// mivat::io::FileReplacement; these names are the client's own.
namespace zemto::files {

using ReplaceResult = mivat::io::ReplaceResult;

// On every result but Ok no temporary file stays, and the target is as it
// was (an in-place rewrite can be torn only by a fault of the device).
ReplaceResult replaceFile(const std::string& path, const std::string& content);

// The file `path` finally names: symbolic links of its last component are
// followed (a relative link from the link's own folder), whether or not the
// file they end at exists. False for a chain of more than 40 links.
bool linkTarget(const std::string& path, std::string& target);

// The two system calls a replacement depends on, so that tests can make them
// fail; the defaults are mkostemp(3) with O_CLOEXEC and rename(2). Returns
// the calls in use before.
using ReplaceCalls = mivat::io::ReplaceCalls;
ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls);

} // namespace zemto::files
