#include "common/HandedOverFile.h"

#include "io/FileReplacement.h"
#include "io/IO.h"
#include "io/UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zemto::business {

namespace {

std::optional<std::string> realPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

} // namespace

std::optional<std::string> handedOverFile(const std::string& source, const std::string& folder)
{
    const std::optional<std::string> root = realPath(folder);
    const std::optional<std::string> file = realPath(source);
    if (!root || !file)
        return std::nullopt;
    const std::string prefix = *root == "/" ? *root : *root + "/";
    if (file->compare(0, prefix.size(), prefix) != 0 || file->size() == prefix.size())
        return std::nullopt;
    struct stat info {};
    if (::stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return file;
}

MoveResult moveHandedOverFile(const std::string& resolvedSource, const std::string& destination, int& error)
{
    error = 0;
    // Not waiting in open(): a FIFO put in the file's place meanwhile is refused at once.
    struct stat source {};
    const mivat::io::UniqueFd input = mivat::io::openRegularFile(resolvedSource, &source);
    if (!input.valid())
        return MoveResult::CopyFailed;
    // Copying a file onto itself succeeds without a change; removing the
    // "source" then would lose the only copy.
    struct stat target {};
    if (::stat(destination.c_str(), &target) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino)
        return MoveResult::SameFile;
    // The destination is a file the user chose to replace: it changes only
    // once the whole copy is on disk, so a failed copy leaves it as it was
    // and the source, the only other copy, is kept.
    mivat::io::FileReplacement copy(destination, static_cast<uint64_t>(source.st_size));
    copy.copyFrom(input.get());
    if (copy.commit() != mivat::io::ReplaceResult::Ok)
        return MoveResult::CopyFailed;
    // After a crash a file system may keep the removal below and lose the
    // rename: the saved file would then be in neither place. The rename is
    // flushed first; should that fail, the source is kept.
    if (!copy.flushFolder()) {
        error = errno;
        return MoveResult::RemoveFailed;
    }
    if (::unlink(resolvedSource.c_str()) != 0) {
        error = errno;
        return MoveResult::RemoveFailed;
    }
    return MoveResult::Moved;
}

} // namespace zemto::business
