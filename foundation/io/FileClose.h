#pragma once

#include <cstdio>
#include <memory>

namespace mivat::io {

// Closes a stdio stream when its holder goes. The close's result is lost
// there: a writer whose buffered bytes must reach the file calls fclose on
// the released stream itself and checks it.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using File = std::unique_ptr<std::FILE, FileClose>;

} // namespace mivat::io
