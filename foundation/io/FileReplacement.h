#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// may), the target is rewritten in place instead. Its new length is reserved
// first, so that a full disk or a file-size limit refuses the write before
// one byte of the file has changed; only a fault of the device itself can
// still tear it then.
//
// Content is handed in pieces (write, copyFrom), so a large file streams;
// nothing replaces the target until commit() says Ok. An object dropped
// without a successful commit removes its temporary file.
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

    // Append content; false (and state() set) when the bytes could not be
    // written, or would run past the length announced for an in-place rewrite.
    bool write(const void* data, size_t size);
    bool write(std::string_view data) { return write(data.data(), data.size()); }

    // Appends everything `source` holds from its current offset to its end.
    bool copyFrom(int source);

    // Flushes the content and puts it in the target's place. Ok only when
    // the whole new file is there; on any other result the target is as it
    // was (but for a device fault during an in-place rewrite).
    ReplaceResult commit();

private:
    void beginInPlace();
    void fail(ReplaceResult result);
    bool makeTemporary();

    int folder_;            // AT_FDCWD when the object works on a path
    std::string target_;    // the file replaced, relative to folder_
    std::string temporary_; // the temporary file's name; empty when rewriting in place
    bool followLinks_;
    std::optional<uint64_t> length_;
    uint64_t written_ = 0;
    int fd_ = -1;
    ReplaceResult state_ = ReplaceResult::Ok;
};

// The whole content in one call, through FileReplacement with its length known.
ReplaceResult replaceFile(const std::string& path, std::string_view content);

// The file `path` finally names: symbolic links of its last component are
// followed (a relative link from the link's own folder), whether or not the
// file they end at exists. False for a chain of more than 40 links.
bool linkTarget(const std::string& path, std::string& target);

// The two system calls a replacement of a path depends on, so that tests can
// make them fail; the defaults are mkostemp(3) with O_CLOEXEC and rename(2).
// Returns the calls in use before.
struct ReplaceCalls {
    int (*makeTemp)(char* nameTemplate);
    int (*rename)(const char* from, const char* to);
};
ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls);

} // namespace mivat::io
