#include "io/FileReplacement.h"
#include "io/IO.h"

#include <cerrno>
#include <climits>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivat::io {

namespace {

int makeTempClosedOnExec(char* nameTemplate)
{
    return ::mkostemp(nameTemplate, O_CLOEXEC);
}

ReplaceCalls g_calls{&makeTempClosedOnExec, &::rename};

// As many links as the kernel follows in one path lookup.
constexpr int kMaxLinks = 40;

constexpr char kTemporaryPrefix[] = "tmp_name_";

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The process's file-creation mask, read without changing it (umask(2) can
// only be read by setting it, which would race with other threads).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    return 022;
}

// A fresh temporary file in an open folder, as mkostemp makes one in a
// named folder: an unused name, created exclusively, mode 0600.
int makeTempAt(int folder, std::string& name)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        name = kTemporaryPrefix;
        for (unsigned char byte : random)
            name += kLetters[byte % (sizeof kLetters - 1)];
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool isOneComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

} // namespace

FileReplacement::FileReplacement(const std::string& path, std::optional<uint64_t> length)
    : folder_(AT_FDCWD), followLinks_(true), length_(length)
{
    if (!linkTarget(path, target_)) {
        state_ = ReplaceResult::CannotCreate;
        return;
    }
    if (!makeTemporary())
        beginInPlace();
}

FileReplacement::FileReplacement(int folder, const std::string& name, std::optional<uint64_t> length)
    : folder_(folder), target_(name), followLinks_(false), length_(length)
{
    struct stat existing {};
    const bool exists = ::fstatat(folder_, target_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!isOneComponent(name) || (exists && !S_ISREG(existing.st_mode))) {
        state_ = ReplaceResult::CannotCreate;
        return;
    }
    if (!makeTemporary())
        beginInPlace();
}

FileReplacement::~FileReplacement()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlinkat(folder_, temporary_.c_str(), 0);
}

// True when the temporary file is open; false with errno from its creation.
bool FileReplacement::makeTemporary()
{
    if (followLinks_) {
        std::string name = folderOf(target_) + "/" + kTemporaryPrefix + "XXXXXX";
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        fd_ = g_calls.makeTemp(buffer.data());
        if (fd_ >= 0)
            temporary_ = buffer.data();
    } else {
        std::string name;
        fd_ = makeTempAt(folder_, name);
        if (fd_ >= 0)
            temporary_ = name;
    }
    return fd_ >= 0;
}

// The fallback for a folder that takes no new file: only a regular file that
// exists and may be written is touched, and only once its new length is
// reserved. A full disk or a read-only file system gets no fallback: it
// would fail the rewrite half-way.
void FileReplacement::beginInPlace()
{
    const bool refused = errno == EACCES || errno == EPERM;
    if (!refused || !length_) {
        state_ = ReplaceResult::CannotCreate;
        return;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | (followLinks_ ? 0 : O_NOFOLLOW);
    fd_ = ::openat(folder_, target_.c_str(), flags);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        state_ = ReplaceResult::CannotCreate;
        return;
    }
    if (*length_ > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
        state_ = ReplaceResult::WriteFailed;
        return;
    }
    const off_t oldLength = info.st_size;
    const auto newLength = static_cast<off_t>(*length_);
    if (newLength > oldLength && ::posix_fallocate(fd_, 0, newLength) != 0) {
        // posix_fallocate can leave a partly grown file behind when it fails.
        if (::ftruncate(fd_, oldLength) != 0) {
            // Nothing more can be done; the old bytes themselves are whole.
        }
        state_ = ReplaceResult::WriteFailed;
    }
}

void FileReplacement::fail(ReplaceResult result)
{
    if (state_ == ReplaceResult::Ok)
        state_ = result;
}

bool FileReplacement::write(const void* data, size_t size)
{
    if (state_ != ReplaceResult::Ok)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    if (temporary_.empty()) {
        // In place: the bytes go over the old ones, within the reserved length.
        if (size > *length_ - written_) {
            fail(ReplaceResult::WriteFailed);
            return false;
        }
        size_t done = 0;
        while (done < size) {
            const ssize_t put = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(written_ + done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                fail(ReplaceResult::WriteFailed);
                return false;
            }
            done += static_cast<size_t>(put);
        }
    } else if (!writeAll(fd_, bytes, size)) {
        fail(ReplaceResult::WriteFailed);
        return false;
    }
    written_ += size;
    return true;
}

bool FileReplacement::copyFrom(int source)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            fail(ReplaceResult::WriteFailed);
            return false;
        }
        if (got == 0)
            return state_ == ReplaceResult::Ok;
        if (!write(buffer, static_cast<size_t>(got)))
            return false;
    }
}

ReplaceResult FileReplacement::commit()
{
    if (state_ != ReplaceResult::Ok)
        return state_;
    const int fd = fd_;
    fd_ = -1;
    if (temporary_.empty()) {
        bool ok = written_ == *length_ && ::ftruncate(fd, static_cast<off_t>(written_)) == 0 && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        state_ = ok ? ReplaceResult::Ok : ReplaceResult::WriteFailed;
        return state_;
    }

    struct stat old {};
    const int lookup = followLinks_ ? 0 : AT_SYMLINK_NOFOLLOW;
    const mode_t mode = ::fstatat(folder_, target_.c_str(), &old, lookup) == 0 ? (old.st_mode & 07777)
                                                                               : (0666 & ~currentUmask());
    bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        state_ = ReplaceResult::WriteFailed;
        return state_;
    }
    const bool renamed = followLinks_ ? g_calls.rename(temporary_.c_str(), target_.c_str()) == 0
                                      : ::renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) == 0;
    if (!renamed) {
        state_ = ReplaceResult::RenameFailed;
        return state_;
    }
    temporary_.clear();
    return state_;
}

ReplaceResult replaceFile(const std::string& path, std::string_view content)
{
    FileReplacement replacement(path, content.size());
    replacement.write(content);
    return replacement.commit();
}

bool linkTarget(const std::string& path, std::string& target)
{
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        // A name that is missing (or cannot be looked at) ends the chain: it
        // is the file to write.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof link)
            return false;
        const std::string next(link, static_cast<size_t>(length));
        current = next[0] == '/' ? next : folderOf(current) + "/" + next;
    }
    return false;
}

ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls)
{
    const ReplaceCalls previous = g_calls;
    g_calls = calls;
    return previous;
}

} // namespace mivat::io
