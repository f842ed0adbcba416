// Arbitrary bytes as the received conversation of the save path and as the
// description of a recorded conversation. Every input must end in a result
// code: no crash, no exception, no hang. The store lives in a scratch
// folder made once per run; no messaging server is configured, so a group
// fetch fails at once with the empty server list.
#include "common/Config.h"
#include "common/Globals.h"
#include "database/CreateDB.h"
#include "message/FrontEndConversations.h"
#include "message/SaveMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool prepareStore()
{
    char folder[] = "/tmp/fuzz-store-XXXXXX";
    if (!::mkdtemp(folder))
        return false;
    auto& config = zemto::business::config;
    config.clientPriDatabaseVersionNo = "2";
    config.clientPubDatabaseVersionNo = "6";
    config.appPriDatabaseVersionNo = "2";
    config.appPubDatabaseVersionNo = "2";
    zemto::business::g_userState.userId = 1001;
    return zemto::business::CreatePublicDB_01(folder, 0) == 0 &&
           zemto::business::CreatePrivateDB_01(folder, "1001", 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = prepareStore();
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
