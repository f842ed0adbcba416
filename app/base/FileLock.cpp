#include "FileLock.h"

#include "ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemto::files {

namespace {

using Clock = std::chrono::steady_clock;

// Holders keep the lock for one read and one whole-file write; a holder that
// keeps it this long is stuck, and waiting on would hang the caller.
constexpr auto kWaitLimit = std::chrono::seconds(10);
constexpr auto kFirstPause = std::chrono::milliseconds(1);
constexpr auto kLongestPause = std::chrono::milliseconds(16);

struct HeldFile {
    dev_t device;
    ino_t inode;
};

// The files whose lock this thread holds, innermost last.
thread_local std::vector<HeldFile> t_held;

bool heldHere(const struct stat& info)
{
    return std::any_of(t_held.begin(), t_held.end(), [&](const HeldFile& held) {
        return held.device == info.st_dev && held.inode == info.st_ino;
    });
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

FileLock::FileLock(const std::string& path, WhenMissing whenMissing)
{
    // A chain of links that never ends names no file: nothing to lock, and
    // the write that follows fails on its own.
    if (!linkTarget(path, path_))
        return;
    const Clock::time_point deadline = Clock::now() + kWaitLimit;
    std::minstd_rand jitter(static_cast<unsigned>(Clock::now().time_since_epoch().count() ^ ::getpid()));
    auto pause = kFirstPause;
    auto wait = [&] {
        // Waiters that start together drift apart instead of retrying in step.
        const auto slack = std::chrono::microseconds(jitter() % 1000);
        std::this_thread::sleep_for(pause + slack);
        pause = std::min(pause * 2, kLongestPause);
    };

    for (;;) {
        if (Clock::now() >= deadline) {
            timedOut_ = true;
            return;
        }
        bool created = false;
        // Read-only is enough for flock, and keeps read-only files lockable;
        // non-blocking, so that a FIFO in the file's place cannot hang here.
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT && whenMissing == WhenMissing::Create) {
            fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST)
                continue; // another writer made it first: lock that one
            created = fd >= 0;
        }
        if (fd < 0)
            return;
        struct stat own {};
        if (::fstat(fd, &own) != 0) {
            ::close(fd);
            return;
        }
        if (heldHere(own)) {
            // This thread's outer lock covers the work: nothing to take.
            ::close(fd);
            return;
        }
        bool locked = false;
        while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && (errno == EWOULDBLOCK || errno == EINTR) &&
               Clock::now() < deadline)
            wait();
        if (!locked) {
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            ::close(fd);
            // A file system without flock leaves the file unlocked, as before
            // locks existed; only a holder that never lets go is an error.
            timedOut_ = busy;
            return;
        }
        // The file may have been replaced or removed while this one waited:
        // the lock must sit on the file that the name stands for now.
        struct stat current {};
        if (::stat(path_.c_str(), &current) != 0 || !sameFile(current, own)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        created_ = created;
        device_ = own.st_dev;
        inode_ = own.st_ino;
        t_held.push_back({device_, inode_});
        return;
    }
}

FileLock::~FileLock()
{
    if (fd_ < 0)
        return;
    if (created_) {
        // Nothing was written in place of the file this lock made: take it
        // away again, so that a failed first write leaves no empty file.
        struct stat current {};
        if (::stat(path_.c_str(), &current) == 0 && current.st_dev == device_ && current.st_ino == inode_ &&
            current.st_size == 0)
            ::unlink(path_.c_str());
    }
    for (auto held = t_held.rbegin(); held != t_held.rend(); ++held)
        if (held->device == device_ && held->inode == inode_) {
            t_held.erase(std::next(held).base());
            break;
        }
    ::close(fd_);
}

} // namespace zemto::files
