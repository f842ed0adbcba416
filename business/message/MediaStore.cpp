#include "message/MediaStore.h"

#include "common/HandedOverFile.h"
#include "database/CreateDB.h"
#include "encode/Base64.h"
#include "hash/MD5.h"
#include "io/IO.h"
#include "message/StoreValues.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zemto::business {

namespace {

constexpr const char* kSubPath = "/storage/msgs";

// Closes a descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // False when closing reported an error (a write that did not land).
    bool close()
    {
        if (fd_ < 0)
            return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string hexDigest(mivat::hash::MD5::md5_context& context)
{
    uint32_t digest[4];
    mivat::hash::MD5Utils.md5_finish(context, reinterpret_cast<uint8_t*>(digest));
    return mivat::hash::MD5Utils.toString(digest);
}

// A file being written under a temporary name in the store's folder. It is
// removed unless it was renamed into place.
class Incoming {
public:
    explicit Incoming(const std::string& folder) : path_(folder + "/.incoming-XXXXXX")
    {
        fd_ = ::mkstemp(path_.data());
    }
    ~Incoming()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!placed_)
            ::unlink(path_.c_str());
    }
    Incoming(const Incoming&) = delete;
    Incoming& operator=(const Incoming&) = delete;

    bool valid() const { return fd_ >= 0; }
    bool write(const uint8_t* data, size_t size) { return fd_ >= 0 && writeAll(fd_, data, size); }

    // Flushes and closes the file and renames it to `target`.
    bool place(const std::string& target)
    {
        if (fd_ < 0)
            return false;
        const bool synced = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!synced || !closed || ::rename(path_.c_str(), target.c_str()) != 0)
            return false;
        placed_ = true;
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool placed_ = false;
};

// Digests the bytes while they are written to `incoming`, so that the name
// always matches the content, whatever happens to the source meanwhile.
struct Digesting {
    mivat::hash::MD5::md5_context context{};
    Digesting() { mivat::hash::MD5Utils.md5_starts(context); }
    bool add(Incoming& incoming, const uint8_t* data, size_t size)
    {
        mivat::hash::MD5Utils.md5_update(context, data, size);
        return incoming.write(data, size);
    }
};

// Renames the finished temporary file to its content address.
std::string placeByDigest(Incoming& incoming, const std::string& baseFolder, const std::string& subPath,
                          const std::string& digest)
{
    const std::string folder = baseFolder + "/" + subPath + "/" + digest.substr(0, 2) + "/" + digest.substr(2, 2);
    if (mivat::io::createDirectories(folder) != 0 || !incoming.place(folder + "/" + digest))
        return "";
    return subPath + "/" + digest.substr(0, 2) + "/" + digest.substr(2, 2) + "/" + digest;
}

std::string storeFile(const std::string& source, const std::string& baseFolder, const std::string& subPath)
{
    // Only what the program received into its scratch folder may be moved.
    const std::optional<std::string> resolved = handedOverFile(source, baseFolder + "/tmp");
    if (!resolved)
        return "";
    // No following a link swapped in since the check, no hanging on a fifo.
    Descriptor in(::open(resolved->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!in.valid() || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return "";

    const std::string root = baseFolder + "/" + subPath;
    if (mivat::io::createDirectories(root) != 0)
        return "";
    Incoming incoming(root);
    if (!incoming.valid())
        return "";
    Digesting digesting;
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ""; // an unreadable source is a failure, not an empty file
        }
        if (got == 0)
            break;
        if (!digesting.add(incoming, buffer.data(), static_cast<size_t>(got)))
            return "";
    }
    const std::string path = placeByDigest(incoming, baseFolder, subPath, hexDigest(digesting.context));
    if (!path.empty())
        ::unlink(resolved->c_str()); // the copy is whole and in place
    return path;
}

std::string storeData(const std::string& source, const std::string& baseFolder, const std::string& subPath)
{
    std::string text = source;
    Remove_r_n(text);
    std::vector<uint8_t> bytes(text.size() + 1);
    bytes.resize(mivat::encode::Base64::decode(text, bytes.data()));

    const std::string root = baseFolder + "/" + subPath;
    if (mivat::io::createDirectories(root) != 0)
        return "";
    Incoming incoming(root);
    Digesting digesting;
    if (!incoming.valid() || !digesting.add(incoming, bytes.data(), bytes.size()))
        return "";
    return placeByDigest(incoming, baseFolder, subPath, hexDigest(digesting.context));
}

} // namespace

void Remove_r_n(std::string& text)
{
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
}

std::string CreateHashFile(const std::string& source, const std::string& baseFolder, const std::string& subPath,
                           bool fileMode)
{
    return fileMode ? storeFile(source, baseFolder, subPath) : storeData(source, baseFolder, subPath);
}

std::string SaveMessageToFiles(const std::string& content, const std::string& msgType, bool fileMode)
{
    int64_t type = -1;
    if (!parseDecimal(msgType, type) || (type != 1 && type != 2))
        return "";
    return CreateHashFile(content, g_basePath, kSubPath, fileMode);
}

} // namespace zemto::business
