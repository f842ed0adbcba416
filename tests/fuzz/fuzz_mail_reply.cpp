// Bytes from the input as a mail server's reply, framed as the mail socket
// frames what it reads. However the bytes are cut into reads, the reply
// must end at the same place; a complete reply ends with CR LF within the
// cap, on its tagged line or a continuation.
#include "ReplyFramer.h"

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
    // Layout: tag choice, cap, seed of the cuts, reply bytes.
    if (size < 3)
        return 0;
    const std::string tag = data[0] % 3 == 0 ? "" : data[0] % 3 == 1 ? "a1" : "*";
    const int64_t max = 8 + int64_t{data[1]} * 16;
    uint32_t seed = data[2] | 1u;
    const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);

    drel::ReplyFramer whole(tag, max);
    const drel::ReplyFramer::State expected = whole.scan(bytes);

    drel::ReplyFramer pieces(tag, max);
    std::string received;
    drel::ReplyFramer::State state = drel::ReplyFramer::State::NeedMore;
    while (received.size() < bytes.size() && state == drel::ReplyFramer::State::NeedMore) {
        seed = seed * 1103515245u + 12345u;
        received.append(bytes, received.size(), 1 + (seed >> 16) % 7);
        state = pieces.scan(received);
    }
    check(state == expected);
    if (state != drel::ReplyFramer::State::Complete)
        return 0;
    const size_t length = whole.length();
    check(pieces.length() == length);
    check(length >= 2 && length <= bytes.size() && static_cast<int64_t>(length) <= max);
    check(bytes.compare(length - 2, 2, "\r\n") == 0);
    return 0;
}
