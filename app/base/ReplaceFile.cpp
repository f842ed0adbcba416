#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemto::files {

namespace {

// The temporary file is closed on exec: a process started while it is being
// written (the web view's, a browser) must not inherit it.
int makeTempClosedOnExec(char* nameTemplate)
{
    return ::mkostemp(nameTemplate, O_CLOEXEC);
}

ReplaceCalls g_calls{&makeTempClosedOnExec, &::rename};

// As many links as the kernel follows in one path lookup.
constexpr int kMaxLinks = 40;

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

bool writeAll(int fd, const std::string& content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// The fallback for a folder that takes no new file: the target's own bytes
// are overwritten and cut to the new length. Only a regular file that exists
// and may be written is touched.
ReplaceResult rewriteInPlace(const std::string& target, const std::string& content)
{
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ReplaceResult::CannotCreate;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReplaceResult::CannotCreate;
    }
    bool ok = writeAll(fd, content) && ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok ? ReplaceResult::Ok : ReplaceResult::WriteFailed;
}

} // namespace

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

ReplaceResult replaceFile(const std::string& path, const std::string& content)
{
    std::string target;
    if (!linkTarget(path, target))
        return ReplaceResult::CannotCreate;
    std::string name = folderOf(target) + "/tmp_name_XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = g_calls.makeTemp(buffer.data());
    if (fd < 0) {
        // Only a folder that refuses new names gets the in-place fallback: a
        // full disk or a read-only file system would fail it half-way.
        if (errno == EACCES || errno == EPERM)
            return rewriteInPlace(target, content);
        return ReplaceResult::CannotCreate;
    }
    name = buffer.data();

    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    bool ok = writeAll(fd, content) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(name.c_str());
        return ReplaceResult::WriteFailed;
    }
    if (g_calls.rename(name.c_str(), target.c_str()) != 0) {
        ::unlink(name.c_str());
        return ReplaceResult::RenameFailed;
    }
    return ReplaceResult::Ok;
}

} // namespace zemto::files
