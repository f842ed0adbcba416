// A mail header text from the input through the encoded-word decoder. A text
// without "=?" comes back unchanged, and a header that is UTF-8 gives UTF-8:
// decoded words are converted and checked, the rest is kept as written.
#include "CCodeConverter.h"
#include "swap_code.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string header(reinterpret_cast<const char*>(data), size);
    const std::string decoded = swap_code::DecodeAndToLocal(header);
    if (header.find("=?") == std::string::npos && decoded != header)
        __builtin_trap();
    if (CCodeConverter::isWellFormedUtf8(header.data(), header.size()) &&
        !CCodeConverter::isWellFormedUtf8(decoded.data(), decoded.size()))
        __builtin_trap();
    for (const char* encoding : {"B", "q", "quoted-printable", "8bit"})
        if (swap_code::decode(encoding, header).size() > header.size())
            __builtin_trap();
    return 0;
}
