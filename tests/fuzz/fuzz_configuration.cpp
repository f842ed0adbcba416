// Arbitrary bytes as a configuration file. Reading must stay inside the file
// and its line buffer, and the typed getters must give a value or, for a key
// the file lacks, std::out_of_range: nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "configuration/Configuration.h"

namespace {

std::string filePath()
{
    static const std::string path = [] {
        char folder[] = "/tmp/fuzz_configuration.XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            __builtin_trap();
        return std::string(folder) + "/zemto.client.conf";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = filePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        __builtin_trap();
    std::fclose(file);

    const mivat::Configuration configuration(path);
    // A key from the input itself, so that present keys are read too.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = text.find_first_of("\r\n");
    const std::string firstLine = text.substr(0, std::min<size_t>(lineEnd, 4095));
    const size_t equals = firstLine.find('=');
    for (const std::string& key : {std::string("sys.protocol.magic"), std::string(""),
                                   equals == std::string::npos ? std::string("absent.key")
                                                               : mivat::Configuration::trim_all(firstLine.substr(0, equals))}) {
        try {
            (void)configuration.get<std::string>(key);
            (void)configuration.get<unsigned short>(key);
            (void)configuration.get<long long>(key);
            (void)configuration.get<double>(key);
            (void)configuration.get<bool>(key);
        } catch (const std::out_of_range&) {
            // A key the file does not hold.
        }
    }
    (void)mivat::Configuration::trim_all(text);
    return 0;
}
