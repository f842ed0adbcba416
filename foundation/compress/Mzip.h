#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivat::compress {

// zlib helpers and the folder archive.
//
// Archive file: the two mark bytes 0x0C 0x1D, then one zlib stream (default
// level, as zlib's compress() makes it) of entries back to back:
//   type (1 byte: 1 folder, 2 file), name length N (16-bit big-endian),
//   N name bytes, and for files only the content length S (32-bit
//   big-endian) followed by S content bytes.
// A file entry holds the file's base name and belongs to the folder of the
// last folder entry before it (the packed folder itself before the first);
// a folder entry holds the folder's path relative to the packed folder.
//
// Results are 0 or a zlib code. Besides zlib's own failures:
//   Z_DATA_ERROR (-3)  the stream or an entry is damaged or names a ".."
//   Z_ERRNO (-1)       a file of the source cannot be packed (unreadable, or
//                      2 GiB or larger), or the archive file cannot be read
//                      or written, or the target folder cannot be opened, or
//                      an unpacked folder or file cannot be made, written or
//                      put in place for any other cause than a refusal of
//                      its one name (see FolderWriter): no room or inode
//                      left, a quota, a file-size limit, a read-only,
//                      damaged or vanished file system, a device error, no
//                      descriptor or memory left
//   Z_MEM_ERROR (-4)   memory ran out, or the data would inflate beyond the
//                      bound (kMaxInflatedSize unless the caller gives one)
// All members are static and keep no state.
class Mzip {
public:
    static constexpr uint8_t kMark[2] = {0x0C, 0x1D};
    static constexpr uint8_t kFolderEntry = 1;
    static constexpr uint8_t kFileEntry = 2;

    // Default upper bound on inflated data, so that a small input cannot
    // exhaust memory. An archive file longer than anything compress() makes
    // for data within the bound (compressBound) is refused before it is read.
    static constexpr uint64_t kMaxInflatedSize = uint64_t{1} << 30;

    // Appends the zlib stream of the range to `out`; `out` is unchanged on failure.
    static int compressBytes(const void* data, uint64_t length, std::vector<uint8_t>& out);

    // Appends the inflated range to `out`; length 0 appends nothing and
    // returns 0. `out` is unchanged on failure.
    static int uncompressBytes(const void* data, uint64_t length, std::vector<uint8_t>& out,
                               uint64_t maxInflated = kMaxInflatedSize);

    // Packs a file or a folder tree into the archive file, which is replaced
    // only once the new archive is completely written. Names beginning with
    // "." are left out, and so is anything that is not a regular file or a
    // folder (links to regular files are packed with their target's bytes).
    // A source that does not exist gives an archive of no entries.
    static int zip(const std::string& source, const std::string& archive);

    // Unpacks the archive into the target folder, created when missing. The
    // mark bytes are not checked. Existing files are overwritten; nothing is
    // written outside the target: ".." names end the unpacking with -3, and
    // no symbolic link below the target is followed (an entry that would
    // need one is passed over, like a file or folder whose name the file
    // system refuses, or a file it refuses to put in that name's place: see
    // FolderWriter). A damaged entry ends the unpacking with -3, and one
    // that cannot be made, written or put in place for any other error (no
    // room, a file system that has gone or is damaged) with -1; earlier
    // entries stay.
    static int unzip(const std::string& archive, const std::string& target,
                     uint64_t maxInflated = kMaxInflatedSize);

    // Adds the lengths of the regular files in the folder tree to `total`.
    // `relative` is only handed down the recursion.
    static void getFolderSize(const std::string& folder, const std::string& relative,
                              uint64_t& total);

    // Writes one entry at `position` (growing `entries` as needed) and moves
    // `position` past it: for type 2 the base name of `path` and the bytes of
    // the regular file there, for any other type `path` itself as the name.
    // Returns 0, Z_ERRNO when the file cannot be packed or the name is longer
    // than 65,535 bytes, or Z_MEM_ERROR; on failure `position` is unchanged.
    static int put(int32_t type, const std::string& path, std::vector<uint8_t>& entries,
                   uint64_t& position);

    // Writes the entries of the folder's content: its files, then each
    // subfolder's entry followed by that subfolder's content. Stops at the
    // first entry that fails, with put's result.
    static int readFile(const std::string& folder, const std::string& relative,
                        std::vector<uint8_t>& entries, uint64_t& position);
};

} // namespace mivat::compress
