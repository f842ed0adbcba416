#pragma once

#include <string>

// Writes a whole file so that readers see either the old content or the new
// one, never a mix: the content goes to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. An existing
// target keeps its permission bits; a new one gets the process's default.
namespace zemto::files {

enum class ReplaceResult {
    Ok,
    CannotCreate, // no temporary file could be made beside the target
    WriteFailed,  // writing or flushing the temporary file failed
    RenameFailed, // the temporary file could not take the target's place
};

// On every result but Ok the target is untouched and no temporary file stays.
ReplaceResult replaceFile(const std::string& path, const std::string& content);

// The two system calls a replacement depends on, so that tests can make them
// fail; the defaults are mkstemp(3) and rename(2). Returns the calls in use
// before.
struct ReplaceCalls {
    int (*makeTemp)(char* nameTemplate);
    int (*rename)(const char* from, const char* to);
};
ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls);

} // namespace zemto::files
