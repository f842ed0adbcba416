// Arbitrary bytes as an XML file, with an element or attribute name from the
// input. Loading must stay inside the file; a change that reports success
// must leave a file that loads again and holds the change, and a change that
// reports failure must leave the file byte for byte as it was.
//
// Input: name NUL file bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>
#include <unistd.h>

#include "XmlTools.h"

namespace {

namespace x = zemto::xmlTools;

std::string filePath()
{
    static const std::string path = [] {
        // Memory-backed where there is such a folder: every change is flushed
        // to disk, which on a real disk would slow each run down.
        char folder[] = "/dev/shm/fuzz_xml.XXXXXX";
        char fallback[] = "/tmp/fuzz_xml.XXXXXX";
        const char* made = ::mkdtemp(folder);
        if (made == nullptr)
            made = ::mkdtemp(fallback);
        if (made == nullptr)
            __builtin_trap();
        return std::string(made) + "/params.xml";
    }();
    return path;
}

std::string readFile(const std::string& path)
{
    std::string bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    char chunk[4096];
    size_t count;
    while (in != nullptr && (count = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.append(chunk, count);
    if (in != nullptr)
        std::fclose(in);
    return bytes;
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()))
        __builtin_trap();
    std::fclose(file);
}

// The root's name, or "" when the file does not load.
std::string rootName(const std::string& path)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
        return std::string();
    return document.RootElement()->Name();
}

// A change must either succeed and leave a loadable file, or fail and leave
// the bytes as they were.
void check(bool changed, const std::string& path, const std::string& before)
{
    if (changed ? rootName(path).empty() : readFile(path) != before)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string name(input.substr(0, nul));
    const std::string_view bytes = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    const std::string path = filePath();
    writeFile(path, bytes);

    const std::string root = rootName(path);
    std::vector<std::string> children;
    (void)x::find_XML(path, {root}, 1, children);
    (void)x::queryXML(path, name, "id", "1");

    std::string before = readFile(path);
    const bool added = x::add_XML(path, {root, name}, 2, {name, "v"}, 2, 1);
    check(added, path, before);
    if (added) {
        std::vector<std::string> after;
        if (!x::find_XML(path, {root}, 1, after) || after.back() != name)
            __builtin_trap();
    }
    before = readFile(path);
    const std::string child = children.empty() ? name : children.front();
    check(x::updata_XML(path, {root, child, name}, 3, "w"), path, before);
    before = readFile(path);
    check(x::updateXML(path, child, name, "u", name, "v"), path, before);
    before = readFile(path);
    check(x::delete_XML(path, {root, name}, 2), path, before);
    return 0;
}
