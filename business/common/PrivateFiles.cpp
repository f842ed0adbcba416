/*
 * Creates folders and files with owner-only modes given in the creating call itself, so no later
 * chmod is needed.
 */
#include "common/PrivateFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemto::business {

int makePrivateDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 ? 0 : -1;
}

int makePrivateDirectories(const std::string& path)
{
    if (path.empty())
        return -1;
    // Every "/" after the first character ends a parent folder.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        // For "/a/b/c" this yields "/a" and "/a/b"; the last folder follows the loop.
        const std::string parent = path.substr(0, pos);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    // EEXIST also comes for a regular file, so stat decides.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : -1;
}

bool createPrivateFile(const std::string& path)
{
    // O_EXCL makes check and creation one step; even a dangling link counts as existing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace zemto::business
