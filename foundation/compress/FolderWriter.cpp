#include "compress/FolderWriter.h"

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

// Opens the child folder of `parent`, creating it first when `create` is set
// and it is missing. O_NOFOLLOW makes a link in its place fail to open.
io::UniqueFd openChild(int parent, const std::string& child, bool create)
{
    io::UniqueFd fd(::openat(parent, child.c_str(), kFolderFlags));
    if (!fd.valid() && errno == ENOENT && create) {
        if (::mkdirat(parent, child.c_str(), 0775) != 0 && errno != EEXIST)
            return io::UniqueFd();
        fd.reset(::openat(parent, child.c_str(), kFolderFlags));
    }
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

bool FolderWriter::enterFolder(const std::string& name)
{
    current_.reset();
    if (!root_.valid())
        return false;
    io::UniqueFd folder(::dup(root_.get()));
    for (const std::string& part : components(name)) {
        if (!folder.valid())
            return false;
        folder = openChild(folder.get(), part, true);
    }
    current_ = std::move(folder);
    return current_.valid();
}

bool FolderWriter::writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    if (!current_.valid() || name.empty() || name.back() == '/')
        return false;
    std::vector<std::string> parts = components(name);
    if (parts.empty())
        return false;

    io::UniqueFd folder(::dup(current_.get()));
    for (size_t i = 0; i + 1 < parts.size() && folder.valid(); ++i)
        folder = openChild(folder.get(), parts[i], false);
    if (!folder.valid())
        return false;

    // O_NONBLOCK keeps a FIFO in the file's place from stalling the unpacking;
    // it changes nothing for a regular file.
    io::UniqueFd file(::openat(folder.get(), parts.back().c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                           0666));
    if (!file.valid())
        return false;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;

    while (size > 0) {
        ssize_t written = ::write(file.get(), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return file.close();
}

} // namespace mivat::compress
