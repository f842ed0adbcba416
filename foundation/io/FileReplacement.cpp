#include "io/FileReplacement.h"
#include "io/FreeRoom.h"
#include "io/IO.h"
#include "io/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mivat::io {

namespace {

int makeTempClosedOnExec(char* nameTemplate)
{
    return ::mkostemp(nameTemplate, O_CLOEXEC);
}

ReplaceCalls g_calls{&makeTempClosedOnExec, &::rename};

RenameAtCall g_renameAt = &::renameat;

// Reserves `length` bytes of room from `offset` without changing the file's length.
int reserveKeepingLength(int fd, off_t offset, off_t length)
{
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
}

ReserveCall g_reserve = &reserveKeepingLength;

RoomCall g_room = &countFreeRoom;

constexpr size_t kCopyBuffer = 64 * 1024;

// Room an in-place rewrite needs besides its data's blocks, for the file
// system's own records of where they lie: xfs writing over a file whose
// blocks are shared (reflinked) or missing (sparse) splits its extents and
// ran out with free room for the data alone, at 5 MiB as at 40 MiB.
uint64_t roomForRecords(uint64_t length)
{
    return std::max<uint64_t>(64 * 1024, length / 100 + (length % 100 != 0));
}

uint64_t blocksFor(uint64_t bytes, uint64_t block)
{
    return bytes / block + (bytes % block != 0);
}

// An in-place copy holds a source up to this length in memory; a longer one
// waits in an unnamed temporary file.
constexpr uint64_t kInMemoryCopy = 4 * 1024 * 1024;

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
        const int fd = openAt(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// An unnamed file for a copy's bytes, in $TMPDIR or /tmp: it goes when it is
// closed, and no other process can open it meanwhile.
UniqueFd openSpool()
{
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    UniqueFd fd(::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.valid() || (errno != EOPNOTSUPP && errno != EISDIR))
        return fd;
    // A file system without unnamed files: a named one (mode 0600), removed
    // at once.
    std::string name = std::string(folder) + "/" + kTemporaryPrefix + "XXXXXX";
    fd.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.valid())
        ::unlink(name.c_str());
    return fd;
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
        fail(ReplaceResult::CannotCreate, errno);
        return;
    }
    struct stat existing {};
    mode_ = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (!makeTemporary())
        beginInPlace();
}

FileReplacement::FileReplacement(int folder, const std::string& name, std::optional<uint64_t> length)
    : folder_(folder), target_(name), followLinks_(false), length_(length)
{
    struct stat existing {};
    const bool exists = ::fstatat(folder_, target_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!isOneComponent(name) || (exists && !S_ISREG(existing.st_mode))) {
        fail(ReplaceResult::CannotCreate, 0);
        return;
    }
    // The mode is taken from the regular file seen here: read again at the
    // commit, it could be that of a link put in the entry's place meanwhile
    // (0777), and the new file would be writable by everyone.
    mode_ = exists ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (!makeTemporary())
        beginInPlace();
}

FileReplacement::~FileReplacement()
{
    giveBackReservation();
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
// sure to fit (reserveInPlace). A full disk or a read-only file system gets
// no fallback: it would fail the rewrite half-way.
void FileReplacement::beginInPlace()
{
    const int cause = errno;
    if ((cause != EACCES && cause != EPERM) || !length_) {
        fail(ReplaceResult::CannotCreate, cause);
        return;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | (followLinks_ ? 0 : O_NOFOLLOW);
    fd_ = openAt(folder_, target_, flags);
    if (fd_ < 0) {
        // A file that is not there cannot be rewritten in place: what
        // refused it is the folder.
        fail(ReplaceResult::CannotCreate, errno == ENOENT ? cause : errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail(ReplaceResult::CannotCreate, errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        fail(ReplaceResult::CannotCreate, 0);
        return;
    }
    inPlace_ = true;
    if (*length_ > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
        fail(ReplaceResult::WriteFailed, EFBIG);
        return;
    }
    reserveInPlace(info, static_cast<off_t>(*length_));
}

// Makes sure that the file can take its new length before any of its bytes
// change: the file-size limit allows it, room for the growth is reserved
// where the file system can reserve, and the free room holds the whole new
// length besides (checkRoom). The reservation keeps the file's length, so
// that a refusal leaves the file as it was.
bool FileReplacement::reserveInPlace(const struct stat& before, off_t newLength)
{
    // A write past the limit fails (or SIGXFSZ ends the process) however
    // long the file already is, so the whole new length must be within it.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && static_cast<uint64_t>(newLength) > static_cast<uint64_t>(limit.rlim_cur)) {
        fail(ReplaceResult::WriteFailed, EFBIG);
        return false;
    }
    // A file system that cannot reserve is left to the check of its free room.
    if (newLength > before.st_size) {
        const int error = reservation_.reserve(fd_, before, newLength, g_reserve);
        if (error != 0) {
            fail(ReplaceResult::WriteFailed, error);
            return false;
        }
    }
    return checkRoom();
}

// The free room, counted after the growth's reservation, must hold the
// whole new length, as a new copy of the file would need, and a margin for
// the file system's records (roomForRecords). On a file system that writes
// every changed block anew (btrfs, ZFS, bcachefs, an xfs file that shares
// its blocks with a reflinked copy) the bytes written over the old ones take
// room of their own, which the reservation does not cover; a rewrite that
// ran out of it part-way would leave the file torn.
bool FileReplacement::checkRoom()
{
    struct statvfs room {};
    if (g_room(fd_, &room) != 0) {
        fail(ReplaceResult::WriteFailed, errno);
        return false;
    }
    const uint64_t block = room.f_frsize != 0 ? room.f_frsize : room.f_bsize;
    const uint64_t length = *length_;
    if (block == 0 || blocksFor(length, block) + blocksFor(roomForRecords(length), block) > room.f_bavail) {
        fail(ReplaceResult::WriteFailed, ENOSPC);
        return false;
    }
    return true;
}

// Room reserved for an in-place rewrite's growth stays allocated past the
// end of the file, unseen in its length. A rewrite that ends before its
// first byte changed gives it back (GrowthReservation says what it keeps);
// once a byte was written, the reservation was kept and nothing is given back.
// errno is kept for the caller.
void FileReplacement::giveBackReservation()
{
    if (fd_ >= 0)
        reservation_.giveBack(fd_);
}

void FileReplacement::fail(ReplaceResult result, int error)
{
    if (state_ != ReplaceResult::Ok)
        return;
    state_ = result;
    error_ = error;
    giveBackReservation();
}

bool FileReplacement::write(const void* data, size_t size)
{
    if (committed_ || state_ != ReplaceResult::Ok)
        return false;
    // Content past the announced length is refused before it is written: in
    // place it would run past the room made for it, and in either place the
    // file would not be the one announced.
    if (length_ && size > *length_ - written_) {
        fail(ReplaceResult::WriteFailed, 0);
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    if (inPlace_) {
        // In place: the bytes go over the old ones.
        size_t done = 0;
        while (done < size) {
            // From the first byte on, the room reserved for the growth is
            // the file's: a later failure leaves it with the torn file.
            reservation_.keep();
            const ssize_t put = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(written_ + done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                fail(ReplaceResult::WriteFailed, put < 0 ? errno : EIO);
                return false;
            }
            done += static_cast<size_t>(put);
        }
    } else if (!writeAll(fd_, bytes, size)) {
        fail(ReplaceResult::WriteFailed, errno);
        return false;
    }
    written_ += size;
    return true;
}

bool FileReplacement::copyFrom(int source)
{
    if (committed_ || state_ != ReplaceResult::Ok)
        return false;
    return inPlace_ ? copyInPlaceFrom(source) : streamFrom(source);
}

// Writes what `source` holds, a buffer at a time, to its end. With a length
// announced, the source must hold the rest of it: one that runs past it or
// ends short of it is refused (EIO, so that the caller has a cause to log).
bool FileReplacement::streamFrom(int source)
{
    char buffer[kCopyBuffer];
    for (;;) {
        size_t got = 0;
        if (!readUpTo(source, buffer, sizeof buffer, got)) {
            fail(ReplaceResult::WriteFailed, errno);
            return false;
        }
        if (length_ && got > *length_ - written_) {
            fail(ReplaceResult::WriteFailed, EIO);
            return false;
        }
        if (got > 0 && !write(buffer, got))
            return false;
        if (got < sizeof buffer)
            break;
    }
    if (length_ && written_ != *length_) {
        fail(ReplaceResult::WriteFailed, EIO);
        return false;
    }
    return true;
}

// In place the target changes with the first byte written, so the whole
// source is read before that: a source that fails to read, or that holds
// another length than the one announced (it shrank or grew since it was
// looked at), is refused while the target is still as it was. Up to a few
// MiB wait in memory, more in an unnamed temporary file.
bool FileReplacement::copyInPlaceFrom(int source)
{
    const uint64_t expected = *length_ - written_;
    if (expected <= kInMemoryCopy) {
        // One byte more than expected is asked for, to see a source that grew.
        std::vector<char> bytes(static_cast<size_t>(expected) + 1);
        size_t got = 0;
        if (!readUpTo(source, bytes.data(), bytes.size(), got)) {
            fail(ReplaceResult::WriteFailed, errno);
            return false;
        }
        if (got != expected) {
            fail(ReplaceResult::WriteFailed, EIO);
            return false;
        }
        return write(bytes.data(), got);
    }

    const UniqueFd spool = openSpool();
    if (!spool.valid()) {
        fail(ReplaceResult::WriteFailed, errno);
        return false;
    }
    char buffer[kCopyBuffer];
    uint64_t spooled = 0;
    // Up to one byte more than expected, to see a source that grew.
    for (;;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, expected + 1 - spooled));
        if (want == 0)
            break;
        size_t got = 0;
        if (!readUpTo(source, buffer, want, got) || !writeAll(spool.get(), buffer, got)) {
            fail(ReplaceResult::WriteFailed, errno);
            return false;
        }
        spooled += got;
        if (got < want)
            break;
    }
    if (spooled != expected) {
        fail(ReplaceResult::WriteFailed, EIO);
        return false;
    }
    // A spool on the target's own file system took from the room the
    // rewrite needs.
    if (!checkRoom())
        return false;
    if (::lseek(spool.get(), 0, SEEK_SET) != 0) {
        fail(ReplaceResult::WriteFailed, errno);
        return false;
    }
    // From here on the target changes; only a fault of the spool's device
    // can still end the copy short (refused then, the target torn).
    return streamFrom(spool.get());
}

ReplaceResult FileReplacement::commit()
{
    if (committed_)
        return ReplaceResult::WriteFailed;
    if (state_ != ReplaceResult::Ok)
        return state_;
    committed_ = true;
    // Content short of the announced length (a caller that stopped early, a
    // source that ended short) is not a whole file.
    if (length_ && written_ != *length_) {
        fail(ReplaceResult::WriteFailed, 0);
        return state_;
    }
    const int fd = fd_;
    fd_ = -1;
    if (inPlace_) {
        if (::ftruncate(fd, static_cast<off_t>(written_)) != 0 || ::fsync(fd) != 0) {
            fail(ReplaceResult::WriteFailed, errno);
            ::close(fd);
        } else if (::close(fd) != 0) {
            fail(ReplaceResult::WriteFailed, errno);
        }
        return state_;
    }

    if (::fchmod(fd, mode_) != 0 || ::fsync(fd) != 0) {
        fail(ReplaceResult::WriteFailed, errno);
        ::close(fd);
        return state_;
    }
    if (::close(fd) != 0) {
        fail(ReplaceResult::WriteFailed, errno);
        return state_;
    }
    const bool renamed = followLinks_ ? g_calls.rename(temporary_.c_str(), target_.c_str()) == 0
                                      : g_renameAt(folder_, temporary_.c_str(), folder_, target_.c_str()) == 0;
    if (!renamed) {
        fail(ReplaceResult::RenameFailed, errno);
        return state_;
    }
    temporary_.clear();
    return state_;
}

bool FileReplacement::flushFolder()
{
    if (!committed_ || state_ != ReplaceResult::Ok) {
        // Nothing was put in place: the failure's own errno says why.
        errno = state_ != ReplaceResult::Ok && error_ != 0 ? error_ : EINVAL;
        return false;
    }
    if (inPlace_)
        return true; // no name changed: the file itself was flushed
    UniqueFd opened;
    int folder = folder_;
    if (followLinks_) {
        opened.reset(::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!opened.valid())
            return false;
        folder = opened.get();
    }
    return ::fsync(folder) == 0 || errno == EINVAL;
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
        if (length < 0)
            return false;
        if (length == 0 || static_cast<size_t>(length) >= sizeof link) {
            // No link holds an empty target; a longer one than PATH_MAX is no path.
            errno = length == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        const std::string next(link, static_cast<size_t>(length));
        current = next[0] == '/' ? next : folderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls)
{
    const ReplaceCalls previous = g_calls;
    g_calls = calls;
    return previous;
}

RenameAtCall setRenameAtCallForTesting(RenameAtCall call)
{
    const RenameAtCall previous = g_renameAt;
    g_renameAt = call;
    return previous;
}

ReserveCall setReserveCallForTesting(ReserveCall call)
{
    const ReserveCall previous = g_reserve;
    g_reserve = call;
    return previous;
}

RoomCall setRoomCallForTesting(RoomCall call)
{
    const RoomCall previous = g_room;
    g_room = call;
    return previous;
}

} // namespace mivat::io
