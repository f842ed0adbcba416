#pragma once

// A file system that runs out of space when a test says so: a VFS registered
// as SQLite's default over the one SQLite brings, passing every call through.
// Once limited, the files together may grow by a given number of bytes; a
// write that would grow them further fails with the chosen code (a full disk
// by default), as a real one does, and is counted. Files that shrink or are
// deleted give their space back, so a rolled-back journal frees what it took,
// as on a real disk. Overwriting bytes that exist costs nothing.
//
// Connections opened before install() keep SQLite's own VFS; the code under
// test opens its own connections, after the fixture installed this one.

#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>

namespace zemto::test {

class FullDisk {
public:
    // Registers the VFS as the default once; later calls do nothing.
    static void install()
    {
        static const bool done = [] {
            vfs() = *real();
            vfs().szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
            vfs().zName = "full-disk";
            vfs().pNext = nullptr;
            vfs().pAppData = nullptr;
            vfs().xOpen = &open;
            vfs().xDelete = &remove;
            vfs().xAccess = [](sqlite3_vfs*, const char* n, int f, int* out) {
                return real()->xAccess(real(), n, f, out);
            };
            vfs().xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
                return real()->xFullPathname(real(), n, size, out);
            };
            vfs().xDlOpen = [](sqlite3_vfs*, const char* n) { return real()->xDlOpen(real(), n); };
            vfs().xDlError = [](sqlite3_vfs*, int size, char* out) { real()->xDlError(real(), size, out); };
            vfs().xDlSym = [](sqlite3_vfs*, void* h, const char* n) { return real()->xDlSym(real(), h, n); };
            vfs().xDlClose = [](sqlite3_vfs*, void* h) { real()->xDlClose(real(), h); };
            vfs().xRandomness = [](sqlite3_vfs*, int size, char* out) {
                return real()->xRandomness(real(), size, out);
            };
            vfs().xSleep = [](sqlite3_vfs*, int us) { return real()->xSleep(real(), us); };
            vfs().xCurrentTime = [](sqlite3_vfs*, double* out) { return real()->xCurrentTime(real(), out); };
            vfs().xGetLastError = [](sqlite3_vfs*, int size, char* out) {
                return real()->xGetLastError(real(), size, out);
            };
            if (real()->iVersion >= 2)
                vfs().xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
                    return real()->xCurrentTimeInt64(real(), out);
                };
            if (real()->iVersion >= 3) {
                vfs().xSetSystemCall = [](sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) {
                    return real()->xSetSystemCall(real(), n, p);
                };
                vfs().xGetSystemCall = [](sqlite3_vfs*, const char* n) {
                    return real()->xGetSystemCall(real(), n);
                };
                vfs().xNextSystemCall = [](sqlite3_vfs*, const char* n) {
                    return real()->xNextSystemCall(real(), n);
                };
            }
            return sqlite3_vfs_register(&vfs(), 1) == SQLITE_OK;
        }();
        (void)done;
    }

    // From now on the files may grow by `bytes` in all; growth beyond fails
    // with `code`.
    static void limit(sqlite3_int64 bytes, int code = SQLITE_FULL)
    {
        install();
        std::lock_guard<std::mutex> lock(state().mutex);
        state().limited = true;
        state().free = bytes;
        state().code = code;
        state().refused = 0;
    }

    // Room again: every write passes.
    static void lift()
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().limited = false;
    }

    // Writes refused since the last limit().
    static int refused()
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().refused;
    }

private:
    struct State {
        std::mutex mutex;
        bool limited = false;
        sqlite3_int64 free = 0;
        int code = SQLITE_FULL;
        int refused = 0;
    };

    // SQLite's own file object follows this one in the same allocation.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        int flags;
    };

    static State& state()
    {
        static State s;
        return s;
    }
    static sqlite3_vfs& vfs()
    {
        static sqlite3_vfs v{};
        return v;
    }
    static sqlite3_vfs* real()
    {
        static sqlite3_vfs* const r = sqlite3_vfs_find(nullptr);
        return r;
    }
    static sqlite3_file* inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static const sqlite3_io_methods* methods(sqlite3_file* file) { return inner(file)->pMethods; }

    static sqlite3_int64 sizeOf(sqlite3_file* file)
    {
        sqlite3_int64 size = 0;
        if (methods(file)->xFileSize(inner(file), &size) != SQLITE_OK)
            return 0;
        return size;
    }

    // Takes `bytes` of the free space; false (and counted) when there is
    // not that much. Always true without a limit.
    static bool take(sqlite3_int64 bytes, int& code)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!state().limited || bytes <= 0)
            return true;
        if (bytes > state().free) {
            ++state().refused;
            code = state().code;
            return false;
        }
        state().free -= bytes;
        return true;
    }

    static void giveBack(sqlite3_int64 bytes)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().limited && bytes > 0)
            state().free += bytes;
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* shim = reinterpret_cast<File*>(file);
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        shim->flags = flags;
        const int rc = real()->xOpen(real(), name, shim->real, flags, outFlags);
        // SQLite closes a file whose open failed only when it has methods.
        shim->base.pMethods = shim->real->pMethods ? &io() : nullptr;
        return rc;
    }

    static int remove(sqlite3_vfs*, const char* name, int syncDir)
    {
        struct stat info {};
        const sqlite3_int64 size = ::stat(name, &info) == 0 ? info.st_size : 0;
        const int rc = real()->xDelete(real(), name, syncDir);
        if (rc == SQLITE_OK)
            giveBack(size);
        return rc;
    }

    static const sqlite3_io_methods& io()
    {
        static const sqlite3_io_methods m = {
            3,
            [](sqlite3_file* f) {
                // A temporary file is gone with its close.
                const bool goes = (reinterpret_cast<File*>(f)->flags & SQLITE_OPEN_DELETEONCLOSE) != 0;
                const sqlite3_int64 size = goes ? sizeOf(f) : 0;
                const int rc = methods(f)->xClose(inner(f));
                giveBack(size);
                return rc;
            },
            [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
                return methods(f)->xRead(inner(f), out, amount, offset);
            },
            [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
                int code = SQLITE_OK;
                if (!take(offset + amount - sizeOf(f), code))
                    return code;
                return methods(f)->xWrite(inner(f), data, amount, offset);
            },
            [](sqlite3_file* f, sqlite3_int64 size) {
                const sqlite3_int64 before = sizeOf(f);
                const int rc = methods(f)->xTruncate(inner(f), size);
                if (rc == SQLITE_OK)
                    giveBack(before - size);
                return rc;
            },
            [](sqlite3_file* f, int flags) { return methods(f)->xSync(inner(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return methods(f)->xFileSize(inner(f), size); },
            [](sqlite3_file* f, int level) { return methods(f)->xLock(inner(f), level); },
            [](sqlite3_file* f, int level) { return methods(f)->xUnlock(inner(f), level); },
            [](sqlite3_file* f, int* out) { return methods(f)->xCheckReservedLock(inner(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return methods(f)->xFileControl(inner(f), op, arg); },
            [](sqlite3_file* f) { return methods(f)->xSectorSize(inner(f)); },
            [](sqlite3_file* f) { return methods(f)->xDeviceCharacteristics(inner(f)); },
            [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
                if (methods(f)->iVersion < 2)
                    return SQLITE_IOERR;
                return methods(f)->xShmMap(inner(f), region, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                if (methods(f)->iVersion < 2)
                    return SQLITE_IOERR;
                return methods(f)->xShmLock(inner(f), offset, n, flags);
            },
            [](sqlite3_file* f) {
                if (methods(f)->iVersion >= 2)
                    methods(f)->xShmBarrier(inner(f));
            },
            [](sqlite3_file* f, int deleteFlag) {
                if (methods(f)->iVersion < 2)
                    return SQLITE_IOERR;
                return methods(f)->xShmUnmap(inner(f), deleteFlag);
            },
            // No memory-mapped pages: every page is read and written
            // through the methods above.
            [](sqlite3_file*, sqlite3_int64, int, void** out) {
                *out = nullptr;
                return SQLITE_OK;
            },
            [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; },
        };
        return m;
    }
};

} // namespace zemto::test
