// Arbitrary bytes as the received conversation of the save path and as the
// description of a recorded conversation. Every input must end in a result
// code: no crash, no exception, no hang. The store lives in a scratch
// folder made once per run; no messaging server is configured, so a group
// fetch fails at once with the empty server list.
#include "FuzzStore.h"

#include "common/Globals.h"
#include "message/FrontEndConversations.h"
#include "message/SaveMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzing::prepareMessageStore("/tmp/fuzz-store-XXXXXX");
    if (!ready)
        std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string conversationId;
    const int saved = zemto::business::SaveMessge_01(text, "", "", "", false, 0, conversationId, size % 2 == 1);
    const int created = zemto::business::CreateConv_01(text);
    // Results are codes of the store, never anything made up.
    if (saved > 0 || created > 0)
        std::abort();
    return 0;
}
