// Text from the input converted into UTF-8 from a charset the input picks.
// Whatever comes out as UTF-8 must be well-formed UTF-8 up to U+10FFFF, as
// a decoder of its own here reads it.
#include "CCodeConverter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Decodes every sequence; false for anything but the shortest form of a
// scalar value.
bool wellFormed(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next >> 6 != 0x2)
                return false;
            value = value << 6 | (next & 0x3F);
        }
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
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
        check(wellFormed(out));
    check(wellFormed(CCodeConverter::AnyToUTF8(charset, text)));
    check(wellFormed(CCodeConverter::transcoingIconv(charset, "UTF-8", text)));
    check(wellFormed(CCodeConverter::GbkToUtf8(text)));

    // Wide text of any values, beyond Unicode too.
    std::wstring wide;
    for (size_t i = 1; i + 4 <= size; i += 4)
        wide += static_cast<wchar_t>(uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16 |
                                     uint32_t{data[i + 3] & 0x7Fu} << 24);
    check(wellFormed(CCodeConverter::UnicodeToUtf8(wide)));
    check(CCodeConverter::isWellFormedUtf8(text.data(), text.size()) == wellFormed(text));
    return 0;
}
