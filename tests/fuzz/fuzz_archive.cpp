// Arbitrary bytes as an archive file, unpacked into a target folder below a
// sandbox. Unpacking must stay inside the bytes and write nothing outside the
// target: after each run the sandbox holds the archive and the target only,
// and no symbolic link anywhere below it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "compress/Mzip.h"

namespace fs = std::filesystem;

namespace {

fs::path sandbox()
{
    static const fs::path path = [] {
        char folder[] = "/tmp/fuzz_archive.XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            std::abort();
        return fs::path(folder);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path archive = sandbox() / "input.mz";
    const fs::path target = sandbox() / "target";
    std::FILE* file = std::fopen(archive.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    // A small bound keeps each run quick; inflating is bounded the same way
    // whatever the bound.
    mivat::compress::Mzip::unzip(archive.string(), target.string(), 1 << 20);

    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox(), error)) {
        if (entry.path() != archive && entry.path() != target)
            __builtin_trap(); // something was written beside the target
    }
    for (auto it = fs::recursive_directory_iterator(target, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_symlink())
            __builtin_trap(); // unpacking never makes a link
    }
    fs::remove_all(target, error);
    return 0;
}
