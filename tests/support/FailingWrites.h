#pragma once

// Runs a writer where its writes fail part-way, as a file-size limit or a
// full disk makes them fail, and brings back what it saw. The writer runs in
// a child process, so neither the limit nor the small file system touches
// the test program; the child's observation comes back as a text.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemto::test {

enum class WriteFault {
    FileSizeLimit, // no file may grow past `room` bytes (RLIMIT_FSIZE): writes fail with EFBIG
    FullDisk,      // the folder is a file system with `room` bytes left: writes fail with ENOSPC
    NoInodeLeft,   // the folder is a file system that makes no new file or folder (ENOSPC); writes go on
};

inline const char* faultName(WriteFault fault)
{
    switch (fault) {
    case WriteFault::FileSizeLimit:
        return "file-size limit";
    case WriteFault::FullDisk:
        return "full disk";
    case WriteFault::NoInodeLeft:
        return "no inode left";
    }
    return "?";
}

namespace failing_writes_detail {

inline bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Mounts a fresh tmpfs with `options` over `folder`, in a mount namespace of
// the calling process's own.
inline bool privateTmpfs(const std::string& folder, const char* options)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
}

// Mounts a fresh tmpfs of 4 MiB more than `room` over `folder`
// (privateTmpfs) and fills it up to its last `room` bytes.
inline bool smallFileSystem(const std::string& folder, size_t room, const std::function<void()>& prepare)
{
    const std::string options = "size=" + std::to_string(4096 + (room + 1023) / 1024) + "k";
    if (!privateTmpfs(folder, options.c_str()))
        return false;
    prepare();
    // tmpfs gives out whole pages: fill page by page, then free `room`.
    const std::string filler = folder + "/.filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string page(4096, 'f');
    off_t size = 0;
    while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size()))
        size += static_cast<off_t>(page.size());
    const off_t room4k = static_cast<off_t>((room + 4095) / 4096 * 4096);
    const bool ok = errno == ENOSPC && size >= room4k && ::ftruncate(fd, size - room4k) == 0;
    ::close(fd);
    return ok;
}

// Mounts a fresh tmpfs with few inodes over `folder` (privateTmpfs) and uses
// up the inodes that `prepare` left with hidden empty files: a full disk
// refuses a new name as this one does.
inline bool fileSystemWithoutInodes(const std::string& folder, const std::function<void()>& prepare)
{
    if (!privateTmpfs(folder, "size=4m,nr_inodes=128"))
        return false;
    prepare();
    for (int i = 0;; ++i) {
        const std::string name = folder + "/.inode-" + std::to_string(i);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC;
        ::close(fd);
    }
}

} // namespace failing_writes_detail

// The names in `folder`, sorted; hidden ones (the full disk's filler) are
// left out.
inline std::vector<std::string> visibleNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// For a writer in the child: takes the rights of the plain user nobody
// (65534) when the tests run as the superuser, whom file permissions do not
// stop; false when they could not be given up.
inline bool becomePlainUser()
{
    return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
}

// True when this process may make the full-disk and no-inode cases (a mount
// namespace with a tmpfs needs the superuser's rights); tests skip those
// cases otherwise.
inline bool fullDiskAvailable()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `prepare` and then `work` in a child process. With FileSizeLimit the
// limit is set between the two; with FullDisk `folder` (which must exist) is
// first replaced, in the child alone, by an empty small file system (4 MiB
// more than `room`), which `prepare` fills with the test's files and a
// filler then fills up to its last `room` bytes (rounded up to whole 4 KiB
// pages); NoInodeLeft does the same with a file system whose inodes are used
// up instead (`room` unused). SIGXFSZ is ignored, so a write past the limit
// fails instead of killing the child. Returns what `work` returned; nothing
// when the child could not set up its fault or did not end normally.
inline std::optional<std::string> withFailingWrites(WriteFault fault, const std::string& folder, size_t room,
                                                    const std::function<void()>& prepare,
                                                    const std::function<std::string()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        bool ready = true;
        if (fault == WriteFault::FullDisk) {
            ready = failing_writes_detail::smallFileSystem(folder, room, prepare);
        } else if (fault == WriteFault::NoInodeLeft) {
            ready = failing_writes_detail::fileSystemWithoutInodes(folder, prepare);
        } else {
            prepare();
            const rlimit limit{static_cast<rlim_t>(room), static_cast<rlim_t>(room)};
            ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        if (!ready)
            ::_exit(2);
        const std::string seen = work();
        ::_exit(failing_writes_detail::writeAll(channel[1], seen) ? 0 : 3);
    }
    ::close(channel[1]);
    if (pid < 0) {
        ::close(channel[0]);
        return std::nullopt;
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return seen;
}

} // namespace zemto::test
