#pragma once

// Standard output of a shell command, for suites that check their results
// with an outside program.

#include <cstdio>
#include <string>

namespace zemto::test {

// Standard output of a shell command; the command's status in `status`.
inline std::string runCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    status = ::pclose(pipe);
    return output;
}

} // namespace zemto::test
