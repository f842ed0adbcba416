#include "message/MediaSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zemto::business {

namespace {

// What the program itself keeps in the scratch folder: the application page
// (it holds the page's bridge token) and the scan-code picture, with the
// temporary names they are written under. A message naming them is no
// received file.
bool programFile(const std::string& name)
{
    static const char* const kOwnPrefixes[] = {"application.html", "scancode.jpg", "tmp_name_"};
    for (const char* prefix : kOwnPrefixes) {
        if (name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
            return true;
    }
    return false;
}

// The components of `path` below `folder` (both absolute); empty when it
// does not lie below it. "." and empty components are dropped, ".." refused.
std::vector<std::string> componentsBelow(const std::string& path, const std::string& folder)
{
    std::string prefix = folder;
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    prefix += '/';
    if (prefix.size() < 2 || path.compare(0, prefix.size(), prefix) != 0)
        return {};
    const std::string rest = path.substr(prefix.size());
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string part = rest.substr(start, end - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

} // namespace

std::unique_ptr<MediaSource> MediaSource::open(const std::string& path, const std::string& scratchFolder)
{
    if (path.find('\0') != std::string::npos)
        return nullptr;
    // The folder may be named through a link of the user's (a data folder
    // on another disk); its real path counts as well.
    std::vector<std::string> parts = componentsBelow(path, scratchFolder);
    if (parts.empty()) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(scratchFolder.c_str(), nullptr), &std::free);
        if (real)
            parts = componentsBelow(path, real.get());
    }
    if (parts.empty() || (parts.size() == 1 && programFile(parts.front())))
        return nullptr;

    // The scratch folder itself is the program's own; only what lies below
    // it is walked without following links.
    mivat::io::UniqueFd folder(
        ::open(scratchFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return nullptr;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        mivat::io::UniqueFd next(
            ::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return nullptr;
        folder = std::move(next);
    }
    // No following a link, no hanging on a fifo.
    mivat::io::UniqueFd file(
        ::openat(folder.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
        return nullptr;

    std::unique_ptr<MediaSource> source(new MediaSource);
    source->folder_ = std::move(folder);
    source->file_ = std::move(file);
    source->name_ = parts.back();
    source->device_ = info.st_dev;
    source->inode_ = info.st_ino;
    return source;
}

void MediaSource::doneReading()
{
    file_.reset();
}

bool MediaSource::remove() const
{
    struct stat info {};
    if (::fstatat(folder_.get(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_dev != device_ ||
        info.st_ino != inode_)
        return false;
    return ::unlinkat(folder_.get(), name_.c_str(), 0) == 0;
}

} // namespace zemto::business
