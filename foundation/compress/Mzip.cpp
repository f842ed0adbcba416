#include "compress/Mzip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <zlib.h>

#include "compress/FolderWriter.h"
#include "io/UniqueFd.h"
#include "io/IO.h"
#include "utils/Random.h"

namespace mivat::compress {

namespace {

constexpr uint64_t kMaxName = 0xFFFF;
// Files are taken below 2^31 bytes, well inside the 32-bit length field.
constexpr uint64_t kMaxFileSize = (uint64_t{1} << 31) - 1;

void storeBE16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

void storeBE32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

uint16_t loadBE16(const uint8_t* at)
{
    return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

uint32_t loadBE32(const uint8_t* at)
{
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) |
           uint32_t{at[3]};
}

// Reads exactly `size` bytes; false on an error or an early end.
bool readAll(int fd, uint8_t* into, uint64_t size)
{
    size_t got = 0;
    return io::readUpTo(fd, into, static_cast<size_t>(size), got) && got == size;
}

// Runs one zlib stream through inflate in chunks of at most kChunk bytes and
// hands each chunk to `sink` (when given). Stops with Z_MEM_ERROR as soon as
// more than `cap` bytes came out. Like uncompress(), a stream that is cut
// short or asks for a dictionary is Z_DATA_ERROR, and bytes after the end of
// the stream are not looked at.
template <typename Sink>
int inflateChunks(const uint8_t* data, uint64_t length, uint64_t cap, uint64_t& produced, Sink&& sink)
{
    constexpr uInt kChunk = 64 * 1024;
    uint8_t chunk[kChunk];
    z_stream stream{};
    int rc = ::inflateInit(&stream);
    if (rc != Z_OK)
        return rc;
    produced = 0;
    stream.next_in = const_cast<Bytef*>(data);
    uint64_t unread = length;
    do {
        if (stream.avail_in == 0) {
            if (unread == 0) {
                rc = Z_DATA_ERROR; // the stream ended before its end mark
                break;
            }
            stream.avail_in = static_cast<uInt>(std::min<uint64_t>(unread, kChunk));
            unread -= stream.avail_in;
        }
        stream.next_out = chunk;
        stream.avail_out = kChunk;
        rc = ::inflate(&stream, Z_NO_FLUSH);
        if (rc == Z_NEED_DICT)
            rc = Z_DATA_ERROR;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            break;
        const uint64_t got = kChunk - stream.avail_out;
        if (got > cap - produced) {
            rc = Z_MEM_ERROR;
            break;
        }
        produced += got;
        sink(chunk, got);
    } while (rc != Z_STREAM_END);
    ::inflateEnd(&stream);
    return rc == Z_STREAM_END ? Z_OK : rc;
}

// Inflates one zlib stream into a buffer of exactly its size. A first pass
// through a small chunk only measures the stream, refusing it once it passes
// `cap` (Z_MEM_ERROR), so that a small bomb is turned away before anything of
// its inflated size is allocated; the second pass fills the buffer.
int inflateBounded(const uint8_t* data, uint64_t length, uint64_t cap,
                   std::unique_ptr<uint8_t[]>& output, uint64_t& produced)
{
    uint64_t size = 0;
    int rc = inflateChunks(data, length, cap, size, [](const uint8_t*, uint64_t) {});
    if (rc != Z_OK)
        return rc;
    output.reset(new uint8_t[std::max<uint64_t>(size, 1)]);
    uint8_t* at = output.get();
    rc = inflateChunks(data, length, size, produced, [&at](const uint8_t* chunk, uint64_t got) {
        std::memcpy(at, chunk, got);
        at += got;
    });
    return rc;
}

// A name may not climb out of its folder and may not hide a NUL byte. Both
// "/" and "\" separate components here, whatever the local system uses.
bool isSafeName(const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return false;
    size_t from = 0;
    while (from <= name.size()) {
        size_t cut = name.find_first_of("/\\", from);
        if (cut == std::string::npos)
            cut = name.size();
        if (name.compare(from, cut - from, "..") == 0)
            return false;
        from = cut + 1;
    }
    return true;
}

int readArchive(const std::string& path, uint64_t maxInflated, std::vector<uint8_t>& bytes)
{
    io::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Z_ERRNO;
    const auto size = static_cast<uint64_t>(status.st_size);
    // The mark bytes and the longest stream that compress() makes for data
    // within the bound. (The bound is clamped so that compressBound cannot wrap.)
    const auto bound = static_cast<uLong>(
        std::min<uint64_t>(maxInflated, std::numeric_limits<uLong>::max() / 2));
    if (size > 2 + uint64_t{::compressBound(bound)})
        return Z_MEM_ERROR;
    bytes.resize(size);
    return readAll(fd.get(), bytes.data(), size) ? Z_OK : Z_ERRNO;
}

// Writes the archive under a fresh name beside it and renames it into
// place, so the archive path only ever holds a complete archive.
bool writeArchive(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string temporary;
    io::UniqueFd fd;
    for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(utils::rnd()));
        temporary = path + suffix;
        fd.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.valid() && errno != EEXIST)
            return false;
    }
    if (!fd.valid())
        return false;
    bool written = io::writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
    written = fd.close() && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int Mzip::compressBytes(const void* data, uint64_t length, std::vector<uint8_t>& out)
{
    static const uint8_t empty = 0;
    const auto* source = data != nullptr ? static_cast<const uint8_t*>(data) : &empty;
    if (data == nullptr && length > 0)
        return Z_STREAM_ERROR;
    if (length > std::numeric_limits<uLong>::max())
        return Z_MEM_ERROR;
    try {
        uLongf size = ::compressBound(static_cast<uLong>(length));
        std::unique_ptr<uint8_t[]> packed(new uint8_t[size]);
        int rc = ::compress(packed.get(), &size, source, static_cast<uLong>(length));
        if (rc != Z_OK)
            return rc;
        out.insert(out.end(), packed.get(), packed.get() + size);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    } catch (const std::length_error&) {
        return Z_MEM_ERROR;
    }
}

int Mzip::uncompressBytes(const void* data, uint64_t length, std::vector<uint8_t>& out,
                          uint64_t maxInflated)
{
    if (length == 0)
        return Z_OK;
    if (data == nullptr)
        return Z_STREAM_ERROR;
    try {
        std::unique_ptr<uint8_t[]> inflated;
        uint64_t size = 0;
        int rc = inflateBounded(static_cast<const uint8_t*>(data), length, maxInflated, inflated, size);
        if (rc != Z_OK)
            return rc;
        out.insert(out.end(), inflated.get(), inflated.get() + size);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    } catch (const std::length_error&) {
        return Z_MEM_ERROR;
    }
}

int Mzip::put(int32_t type, const std::string& path, std::vector<uint8_t>& entries,
              uint64_t& position)
{
    try {
        const bool isFileEntry = type == kFileEntry;
        const std::string name = isFileEntry ? io::baseName(path) : path;
        if (name.size() > kMaxName)
            return Z_ERRNO;

        io::UniqueFd file;
        uint64_t content = 0;
        if (isFileEntry) {
            // A FIFO is refused without waiting for a writer.
            struct stat status {};
            file = io::openRegularFile(path, &status);
            if (!file.valid())
                return Z_ERRNO;
            content = static_cast<uint64_t>(status.st_size);
            if (content > kMaxFileSize)
                return Z_ERRNO;
        }

        const uint64_t header = 3 + name.size() + (isFileEntry ? 4 : 0);
        if (entries.size() < position + header + content)
            entries.resize(position + header + content);
        uint8_t* at = entries.data() + position;
        at[0] = static_cast<uint8_t>(type);
        storeBE16(at + 1, static_cast<uint16_t>(name.size()));
        std::memcpy(at + 3, name.data(), name.size());
        if (isFileEntry) {
            storeBE32(at + 3 + name.size(), static_cast<uint32_t>(content));
            // The length was taken above; a file that shrank since cannot
            // fill its entry and is refused rather than padded.
            if (!readAll(file.get(), at + header, content))
                return Z_ERRNO;
        }
        position += header + content;
        return Z_OK;
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    } catch (const std::length_error&) {
        return Z_MEM_ERROR;
    }
}

int Mzip::readFile(const std::string& folder, const std::string& relative,
                   std::vector<uint8_t>& entries, uint64_t& position)
{
    std::vector<std::string> files;
    io::getFiles(folder, files);
    for (const std::string& file : files) {
        // Links to folders, dangling links, FIFOs and devices have no
        // content the format can hold.
        if (!io::isFile(file))
            continue;
        int rc = put(kFileEntry, file, entries, position);
        if (rc != Z_OK)
            return rc;
    }

    std::vector<std::string> dirs;
    io::getDirs(folder, dirs);
    for (const std::string& dir : dirs) {
        const std::string name = io::buildPath(relative, io::baseName(dir));
        int rc = put(kFolderEntry, name, entries, position);
        if (rc == Z_OK)
            rc = readFile(dir, name, entries, position);
        if (rc != Z_OK)
            return rc;
    }
    return Z_OK;
}

void Mzip::getFolderSize(const std::string& folder, const std::string& relative, uint64_t& total)
{
    std::vector<std::string> files;
    io::getFiles(folder, files);
    for (const std::string& file : files) {
        // Only regular files: opening a FIFO to measure it would block.
        if (!io::isFile(file))
            continue;
        const int64_t length = io::fileLength(file);
        if (length > 0)
            total += static_cast<uint64_t>(length);
    }

    std::vector<std::string> dirs;
    io::getDirs(folder, dirs);
    for (const std::string& dir : dirs)
        getFolderSize(dir, io::buildPath(relative, io::baseName(dir)), total);
}

int Mzip::zip(const std::string& source, const std::string& archive)
{
    try {
        std::vector<uint8_t> entries;
        uint64_t position = 0;
        int rc;
        if (io::isFile(source)) {
            rc = put(kFileEntry, source, entries, position);
        } else {
            uint64_t contentSize = 0;
            getFolderSize(source, "", contentSize);
            entries.reserve(contentSize);
            rc = readFile(source, "", entries, position);
        }
        if (rc != Z_OK)
            return rc;
        entries.resize(position);

        std::vector<uint8_t> packed(std::begin(kMark), std::end(kMark));
        rc = compressBytes(entries.data(), entries.size(), packed);
        if (rc != Z_OK)
            return rc;
        std::vector<uint8_t>().swap(entries);
        return writeArchive(archive, packed) ? Z_OK : Z_ERRNO;
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    } catch (const std::length_error&) {
        return Z_MEM_ERROR;
    }
}

int Mzip::unzip(const std::string& archive, const std::string& target, uint64_t maxInflated)
{
    try {
        std::unique_ptr<uint8_t[]> stream;
        uint64_t size = 0;
        {
            std::vector<uint8_t> bytes;
            int rc = readArchive(archive, maxInflated, bytes);
            if (rc != Z_OK)
                return rc;
            // The mark bytes are not checked, but a stream must follow them.
            if (bytes.size() <= 2)
                return Z_DATA_ERROR;
            rc = inflateBounded(bytes.data() + 2, bytes.size() - 2, maxInflated, stream, size);
            if (rc != Z_OK)
                return rc;
        }

        // An empty target means the current folder, as a relative path would.
        const std::string root = target.empty() ? "." : target;
        if (!io::fileExists(root))
            io::createDirectories(root);
        FolderWriter writer;
        if (!writer.openRoot(root))
            return Z_ERRNO;

        const uint8_t* data = stream.get();
        uint64_t at = 0;
        while (at < size) {
            // Every field is checked against what remains before it is read.
            if (size - at < 3)
                return Z_DATA_ERROR;
            const uint8_t type = data[at];
            const uint16_t nameLength = loadBE16(data + at + 1);
            at += 3;
            if (nameLength > size - at)
                return Z_DATA_ERROR;
            const std::string name(reinterpret_cast<const char*>(data + at), nameLength);
            at += nameLength;
            if (!isSafeName(name))
                return Z_DATA_ERROR;

            if (type == kFolderEntry) {
                // A folder refused (a link, a file in its place, a name the
                // file system refuses) makes the files after it fail to be
                // created; they are passed over. Any other failure would
                // fail every entry after it: the caller must learn of it.
                if (writer.enterFolder(name) == FolderWriter::FolderResult::Failed)
                    return Z_ERRNO;
                continue;
            }
            // Every other type is a file entry.
            if (size - at < 4)
                return Z_DATA_ERROR;
            const uint32_t contentLength = loadBE32(data + at);
            at += 4;
            if (contentLength > size - at)
                return Z_DATA_ERROR;
            // A file whose name is refused is passed over, like one behind a
            // link; one that cannot be made or written for any other reason
            // would fail the rest too, and the caller must learn of it.
            if (writer.writeFile(name, data + at, contentLength) == FolderWriter::FileResult::NotWritten)
                return Z_ERRNO;
            at += contentLength;
        }
        return Z_OK;
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    } catch (const std::length_error&) {
        return Z_MEM_ERROR;
    }
}

} // namespace mivat::compress
