#include "compress/FolderWriter.h"

#include "io/FileReplacement.h"
#include "io/IO.h"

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

// The errors by which a file system refuses one name (no right to make it,
// something else in its place, a name too long): the entry is passed over
// and the others go on. Any other error, named here or not, means that the
// file system or the process cannot go on (no room, no inode, a quota, a
// read-only or damaged file system, one that has gone: ENOTCONN, ESTALE,
// ETIMEDOUT, EUCLEAN, EIO; no descriptor or memory left): every entry after
// would fail alike, so the unpacking must stop and say so.
bool isRefusal(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case ETXTBSY:
    case EMLINK:
        return true;
    default:
        return false;
    }
}

// The errors by which a file system refuses to put a new file in the place
// of one entry: another user's file in a sticky folder (EPERM, EACCES), a
// mount point (EBUSY), a folder put in the entry's place (EEXIST, ENOTEMPTY,
// EISDIR), a file in the place of a folder along its name (ENOTDIR). The
// other entries may still go in.
bool isRenameRefusal(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
    case EBUSY:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case ENOTDIR:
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
    io::UniqueFd fd(io::openAt(parent, child, kFolderFlags));
    if (!fd.valid() && errno == ENOENT && create) {
        int made;
        do
            made = ::mkdirat(parent, child.c_str(), 0775);
        while (made != 0 && errno == EINTR);
        if (made != 0 && errno != EEXIST) {
            error = errno;
            return io::UniqueFd();
        }
        fd.reset(io::openAt(parent, child, kFolderFlags));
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
        return isRefusal(error) ? FolderResult::Refused : FolderResult::Failed;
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
    // A folder along the name that is missing (ENOENT) is the archive's
    // doing, as a file in its place (ENOTDIR) is: the entry is passed over.
    if (!folder.valid())
        return error == ENOENT || isRefusal(error) ? FileResult::NotCreated : FileResult::NotWritten;

    // The replacement works inside the open folder and follows nothing: a
    // link, a FIFO or a folder in the entry's place is refused and left alone.
    io::FileReplacement file(folder.get(), parts.back(), size);
    file.write(data, size);
    switch (file.commit()) {
    case io::ReplaceResult::Ok:
        return FileResult::Written;
    case io::ReplaceResult::CannotCreate:
        // Error 0: the replacement's own refusal of a link, a folder or
        // another file that is not regular in the entry's place.
        return file.error() == 0 || isRefusal(file.error()) ? FileResult::NotCreated : FileResult::NotWritten;
    case io::ReplaceResult::RenameFailed:
        // The replacement removes its temporary file.
        return isRenameRefusal(file.error()) ? FileResult::NotCreated : FileResult::NotWritten;
    case io::ReplaceResult::WriteFailed:
        break;
    }
    return FileResult::NotWritten;
}

} // namespace mivat::compress
