// Arbitrary bytes as a line file, with a line number and a text from the
// input. Reads must stay inside the file; a replaced line must read back as
// the text given, and every other line must stay as it was.
//
// Input: one byte of line number, the new text, NUL, the file bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "FileUtils.h"

namespace {

std::string filePath()
{
    static const std::string path = [] {
        // Memory-backed where there is such a folder: every change is flushed
        // to disk, which on a real disk would slow each run down.
        char folder[] = "/dev/shm/fuzz_line_file.XXXXXX";
        char fallback[] = "/tmp/fuzz_line_file.XXXXXX";
        const char* made = ::mkdtemp(folder);
        if (made == nullptr)
            made = ::mkdtemp(fallback);
        if (made == nullptr)
            __builtin_trap();
        return std::string(made) + "/lines.txt";
    }();
    return path;
}

// The lines of a text as the helpers see them: separated by "\n", a final
// "\n" ending the last line rather than starting an empty one.
std::vector<std::string> linesOf(std::string_view bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int lineNo = static_cast<int8_t>(data[0]);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = rest.find('\0');
    const std::string text(rest.substr(0, nul));
    const std::string_view bytes = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    const std::string path = filePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()))
        __builtin_trap();
    std::fclose(file);

    std::vector<std::string> expected = linesOf(bytes);
    std::string line;
    const bool found = zemto::fileUtils::ReadLineData(path.c_str(), lineNo, line);
    const bool inFile = lineNo >= 1 && static_cast<size_t>(lineNo) <= expected.size();
    if (found != inFile || (found && line != expected[lineNo - 1]))
        __builtin_trap();

    // A text with a line break becomes two lines; the line numbers after it
    // would move, so only single-line texts are compared line by line.
    if (!zemto::fileUtils::ModifyLineData(path.c_str(), lineNo, text.c_str()))
        __builtin_trap();
    if (text.find('\n') == std::string::npos) {
        if (inFile)
            expected[lineNo - 1] = text;
        std::string content;
        for (const std::string& each : expected)
            content += each + "\n";
        std::FILE* in = std::fopen(path.c_str(), "rb");
        std::string written;
        char chunk[4096];
        size_t count;
        while (in != nullptr && (count = std::fread(chunk, 1, sizeof chunk, in)) > 0)
            written.append(chunk, count);
        if (in != nullptr)
            std::fclose(in);
        if (written != content)
            __builtin_trap();
    }
    (void)zemto::fileUtils::DelLineData(path.c_str(), lineNo);
    return 0;
}
