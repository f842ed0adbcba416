#include "message/MediaStore.h"

#include "database/CreateDB.h"
#include "encode/Base64.h"
#include "hash/MD5.h"
#include "io/IO.h"
#include "message/MediaSource.h"
#include "message/StoreValues.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zemto::business {

namespace {

constexpr const char* kSubPath = "/storage/msgs";

std::string hexDigest(mivat::hash::MD5::md5_context& context)
{
    uint32_t digest[4];
    mivat::hash::MD5Utils.md5_finish(context, reinterpret_cast<uint8_t*>(digest));
    return mivat::hash::MD5Utils.toString(digest);
}

// A file being written under a temporary name in the store's folder. It is
// removed unless it was renamed into place. Closed on exec, so that processes
// the client starts meanwhile do not inherit it.
class Incoming {
public:
    explicit Incoming(const std::string& folder) : path_(folder + "/.incoming-XXXXXX")
    {
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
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
    bool write(const uint8_t* data, size_t size) { return fd_ >= 0 && mivat::io::writeAll(fd_, data, size); }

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

// Copies the source's bytes to their address; the source stays.
std::string copyFile(MediaSource& source, const std::string& baseFolder, const std::string& subPath)
{
    const std::string root = baseFolder + "/" + subPath;
    if (mivat::io::createDirectories(root) != 0)
        return "";
    Incoming incoming(root);
    if (!incoming.valid())
        return "";
    Digesting digesting;
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(source.descriptor(), buffer.data(), buffer.size());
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
    source.doneReading();
    return placeByDigest(incoming, baseFolder, subPath, hexDigest(digesting.context));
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

// Voice (1) and picture (2) messages carry a file.
bool mediaType(const std::string& msgType)
{
    int64_t type = -1;
    return parseDecimal(msgType, type) && (type == 1 || type == 2);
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
    if (!fileMode)
        return storeData(source, baseFolder, subPath);
    std::shared_ptr<MediaSource> held;
    const std::string path = CopyHashFile(source, baseFolder, subPath, held);
    if (held)
        held->remove(); // the copy is whole and in place
    return path;
}

std::string CopyHashFile(const std::string& source, const std::string& baseFolder, const std::string& subPath,
                         std::shared_ptr<MediaSource>& copied)
{
    copied.reset();
    std::unique_ptr<MediaSource> opened = MediaSource::open(source, baseFolder + "/tmp");
    if (!opened)
        return "";
    const std::string path = copyFile(*opened, baseFolder, subPath);
    if (!path.empty())
        copied = std::move(opened);
    return path;
}

std::string SaveMessageToFiles(const std::string& content, const std::string& msgType, bool fileMode)
{
    if (!mediaType(msgType))
        return "";
    return CreateHashFile(content, g_basePath, kSubPath, fileMode);
}

std::string CopyMessageToFiles(const std::string& content, const std::string& msgType,
                               std::shared_ptr<MediaSource>& copied)
{
    copied.reset();
    if (!mediaType(msgType))
        return "";
    return CopyHashFile(content, g_basePath, kSubPath, copied);
}

} // namespace zemto::business
