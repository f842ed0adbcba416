// Text from the input converted into UTF-8 from a charset the input picks.
// Whatever comes out as UTF-8 must be well-formed UTF-8 up to U+10FFFF, as
// a plain decoder reads it.
#include "CCodeConverter.h"

#include "../support/Utf8Reference.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const charsets[] = {"UTF-8",    "utf8",     "GBK",        "GB2312", "GB18030",
                                           "UTF-16LE", "UTF-16BE", "ISO-8859-1", "BIG5",   "UTF-7"};
    if (size < 1)
        return 0;
    const char* charset = charsets[data[0] % 10];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string out;
    if (CCodeConverter::toUtf8(charset, text, out))
        check(decodesAsUtf8(out));
    check(decodesAsUtf8(CCodeConverter::AnyToUTF8(charset, text)));
    check(decodesAsUtf8(CCodeConverter::transcoingIconv(charset, "UTF-8", text)));
    check(decodesAsUtf8(CCodeConverter::GbkToUtf8(text)));

    // Wide text of any values, beyond Unicode too.
    std::wstring wide;
    for (size_t i = 1; i + 4 <= size; i += 4)
        wide += static_cast<wchar_t>(uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16 |
                                     uint32_t{data[i + 3] & 0x7Fu} << 24);
    check(decodesAsUtf8(CCodeConverter::UnicodeToUtf8(wide)));
    check(CCodeConverter::isWellFormedUtf8(text.data(), text.size()) == decodesAsUtf8(text));
    return 0;
}
