#include "compress/FolderWriter.h"

#include "io/FileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace mivat::compress {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> components(const std::string& name)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= name.size()) {
        size_t slash = name.find('/', from);
        if (slash == std::string::npos)
            slash = name.size();
        if (slash > from)
            parts.push_back(name.substr(from, slash - from));
        from = slash + 1;
    }
    return parts;
}

// Errors that say the file system or the process ran out of something or
// failed, not that it refused one name: every entry after would fail alike,
// so the unpacking must stop and say so rather than pass them over.
bool isResourceFault(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

// Opens the child folder of `parent`, creating it first when `create` is set
// and it is missing. O_NOFOLLOW makes a link in its place fail to open. On
// failure `error` holds the errno of the call that failed.
io::UniqueFd openChild(int parent, const std::string& child, bool create, int& error)
{
    io::UniqueFd fd(::openat(parent, child.c_str(), kFolderFlags));
    if (!fd.valid() && errno == ENOENT && create) {
        if (::mkdirat(parent, child.c_str(), 0775) != 0 && errno != EEXIST) {
            error = errno;
            return io::UniqueFd();
        }
        fd.reset(::openat(parent, child.c_str(), kFolderFlags));
    }
    error = fd.valid() ? 0 : errno;
    return fd;
}

} // namespace

bool FolderWriter::openRoot(const std::string& root)
{
    // The root itself is the caller's choice and may be reached through links.
    root_.reset(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    current_.reset(root_.valid() ? ::dup(root_.get()) : -1);
    return root_.valid() && current_.valid();
}

FolderWriter::FolderResult FolderWriter::enterFolder(const std::string& name)
{
    current_.reset();
    if (!root_.valid())
        return FolderResult::Refused;
    io::UniqueFd folder(::dup(root_.get()));
    int error = folder.valid() ? 0 : errno;
    for (const std::string& part : components(name)) {
        if (!folder.valid())
            break;
        folder = openChild(folder.get(), part, true, error);
    }
    if (!folder.valid())
        return isResourceFault(error) ? FolderResult::Failed : FolderResult::Refused;
    current_ = std::move(folder);
    return FolderResult::Entered;
}

FolderWriter::FileResult FolderWriter::writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    if (!current_.valid() || name.empty() || name.back() == '/')
        return FileResult::NotCreated;
    std::vector<std::string> parts = components(name);
    if (parts.empty())
        return FileResult::NotCreated;

    io::UniqueFd folder(::dup(current_.get()));
    int error = folder.valid() ? 0 : errno;
    for (size_t i = 0; i + 1 < parts.size() && folder.valid(); ++i)
        folder = openChild(folder.get(), parts[i], false, error);
    if (!folder.valid())
        return isResourceFault(error) ? FileResult::NotWritten : FileResult::NotCreated;

    // The replacement works inside the open folder and follows nothing: a
    // link, a FIFO or a folder in the entry's place is refused and left alone.
    io::FileReplacement file(folder.get(), parts.back(), size);
    file.write(data, size);
    switch (file.commit()) {
    case io::ReplaceResult::Ok:
        return FileResult::Written;
    case io::ReplaceResult::CannotCreate:
        // No room for the temporary file (ENOSPC, no inode left) is no
        // refusal of this one name.
        return isResourceFault(file.error()) ? FileResult::NotWritten : FileResult::NotCreated;
    case io::ReplaceResult::WriteFailed:
    case io::ReplaceResult::RenameFailed:
        break;
    }
    return FileResult::NotWritten;
}

} // namespace mivat::compress
