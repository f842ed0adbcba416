#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemto::files {

namespace {

ReplaceCalls g_calls{&::mkstemp, &::rename};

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

bool writeAll(int fd, const std::string& content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls)
{
    const ReplaceCalls previous = g_calls;
    g_calls = calls;
    return previous;
}

ReplaceResult replaceFile(const std::string& path, const std::string& content)
{
    std::string name = folderOf(path) + "/tmp_name_XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = g_calls.makeTemp(buffer.data());
    if (fd < 0)
        return ReplaceResult::CannotCreate;
    name = buffer.data();

    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    bool ok = writeAll(fd, content) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(name.c_str());
        return ReplaceResult::WriteFailed;
    }
    if (g_calls.rename(name.c_str(), path.c_str()) != 0) {
        ::unlink(name.c_str());
        return ReplaceResult::RenameFailed;
    }
    return ReplaceResult::Ok;
}

} // namespace zemto::files
