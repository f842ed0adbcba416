#include "io/IO.h"
#include "io/FileReplacement.h"
#include "io/UniqueFd.h"

#include <cerrno>
#include <fstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivat::io {

namespace {

constexpr mode_t kFolderMode = 0775;

int openAtWithMode(int folder, const char* name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

OpenAtCall g_openAt = &openAtWithMode;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Closes a folder listing when the scope ends.
class FolderListing {
public:
    explicit FolderListing(const std::string& path) : dir_(::opendir(path.c_str())) {}
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    ~FolderListing()
    {
        if (dir_ != nullptr)
            ::closedir(dir_);
    }
    // Next entry name, or nullptr at the end or when the folder could not be opened.
    const char* next()
    {
        if (dir_ == nullptr)
            return nullptr;
        const dirent* entry = ::readdir(dir_);
        return entry == nullptr ? nullptr : entry->d_name;
    }

private:
    DIR* dir_;
};

// Lists the non-hidden entries of a folder whose kind (not following links)
// is or is not a folder, as `wantFolders` says.
void listEntries(const std::string& folder, std::vector<std::string>& out, bool wantFolders)
{
    FolderListing listing(folder);
    while (const char* name = listing.next()) {
        if (name[0] == '.')
            continue;
        std::string path = folder + "/" + name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode) == wantFolders)
            out.push_back(std::move(path));
    }
}

// Start of the trailing run of "/" in path[0, end); the end itself when there is none.
size_t stripTrailingSlashes(const std::string& path, size_t end)
{
    while (end > 0 && path[end - 1] == '/')
        --end;
    return end;
}

} // namespace

bool fileExists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

int64_t fileLength(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return -1;
    struct stat status {};
    // A folder opens for reading on Linux, but its "length" means nothing.
    if (::fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode))
        return -1;
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    return end < 0 ? -1 : static_cast<int64_t>(end);
}

bool isDir(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

UniqueFd openRegularFile(const std::string& path, struct stat* status)
{
    // For a regular file O_NONBLOCK changes nothing.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return fd;
    struct stat own {};
    if (status == nullptr)
        status = &own;
    if (::fstat(fd.get(), status) != 0)
        return UniqueFd();
    if (!S_ISREG(status->st_mode)) {
        errno = EINVAL;
        return UniqueFd();
    }
    return fd;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            // No error, yet no progress: the caller logs errno, which must
            // not be whatever an earlier call left there.
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int openAt(int folder, const std::string& name, int flags, mode_t mode)
{
    int fd;
    do
        fd = g_openAt(folder, name.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

OpenAtCall setOpenAtCallForTesting(OpenAtCall call)
{
    const OpenAtCall previous = g_openAt;
    g_openAt = call;
    return previous;
}

bool readUpTo(int fd, void* into, size_t size, size_t& got)
{
    auto* bytes = static_cast<char*>(into);
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool isUtf8(const void* data, uint64_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto isContinuation = [](uint8_t b) { return b >= 0x80 && b <= 0xBF; };
    uint64_t i = 0;
    while (i < length) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            i += 1;
        } else if (lead <= 0xBF) {
            return false;
        } else if (lead <= 0xDF) {
            // A lead byte with nothing after it is accepted as a cut-off text.
            if (length - i < 2)
                return true;
            if (!isContinuation(bytes[i + 1]))
                return false;
            i += 2;
        } else if (lead <= 0xEF) {
            if (length - i < 3)
                return true;
            if (!isContinuation(bytes[i + 1]) || !isContinuation(bytes[i + 2]))
                return false;
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

std::string thisExePath()
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", &path[0], path.size());
        if (length < 0)
            return std::string();
        // A result that fills the buffer may have been cut: try a larger one.
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

int32_t createDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), kFolderMode) == 0 ? 0 : -1;
}

int32_t createDirectories(const std::string& path)
{
    const std::string walked = path + "/";
    for (size_t i = 0; i < walked.size(); ++i) {
        if (!isSeparator(walked[i]))
            continue;
        const std::string prefix = walked.substr(0, i + 1);
        if (!fileExists(prefix) && ::mkdir(prefix.c_str(), kFolderMode) != 0)
            return -1;
    }
    return 0;
}

int32_t removeDirectory(const std::string& path)
{
    std::vector<std::string> files;
    getFiles(path, files);
    for (const auto& file : files)
        ::unlink(file.c_str());

    std::vector<std::string> dirs;
    getDirs(path, dirs);
    for (const auto& dir : dirs)
        removeDirectory(dir);

    ::rmdir(path.c_str());
    return 0;
}

void getFiles(const std::string& folder, std::vector<std::string>& files)
{
    listEntries(folder, files, false);
}

void getDirs(const std::string& folder, std::vector<std::string>& dirs)
{
    listEntries(folder, dirs, true);
}

void copyFile(const std::string& source, const std::string& destination)
{
    tryCopyFile(source, destination);
}

bool tryCopyFile(const std::string& source, const std::string& destination)
{
    // Open and check the source before the destination is touched, so that a
    // missing or unreadable source never costs the destination its content.
    // Only regular files copy; a FIFO is refused without waiting for a writer.
    struct stat sourceStatus {};
    const UniqueFd in = openRegularFile(source, &sourceStatus);
    if (!in.valid())
        return false;

    // Nothing to do when both are one file; the rename would give the
    // source a new inode for no gain.
    struct stat destinationStatus {};
    if (::stat(destination.c_str(), &destinationStatus) == 0
        && destinationStatus.st_dev == sourceStatus.st_dev
        && destinationStatus.st_ino == sourceStatus.st_ino)
        return true;

    // The copy goes to a temporary file that takes the destination's place
    // only when whole, so that a full disk or a file-size limit leaves the
    // old destination as it was.
    FileReplacement out(destination, static_cast<uint64_t>(sourceStatus.st_size));
    out.copyFrom(in.get());
    return out.commit() == ReplaceResult::Ok;
}

void copyDirectory(const std::string& source, const std::string& destination)
{
    if (!fileExists(destination))
        createDirectory(destination);

    std::vector<std::string> files;
    getFiles(source, files);
    for (const auto& file : files)
        copyFile(file, buildPath(destination, baseName(file)));

    std::vector<std::string> dirs;
    getDirs(source, dirs);
    for (const auto& dir : dirs)
        copyDirectory(dir, buildPath(destination, baseName(dir)));
}

std::string buildPath(const std::string& first, const std::string& second)
{
    if (!first.empty() && !second.empty() && !isSeparator(first.back())
        && !isSeparator(second.front()))
        return first + "/" + second;
    return first + second;
}

std::string baseName(const std::string& path)
{
    if (path.empty())
        return ".";
    const size_t end = stripTrailingSlashes(path, path.size());
    if (end == 0)
        return "/";
    const size_t slash = path.rfind('/', end - 1);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end - start);
}

std::string dirName(const std::string& path)
{
    if (path.empty())
        return ".";
    size_t end = stripTrailingSlashes(path, path.size());
    if (end == 0)
        return "/";
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return ".";
    end = stripTrailingSlashes(path, slash);
    if (end == 0)
        return "/";
    return path.substr(0, end);
}

} // namespace mivat::io
