// Arbitrary bytes as the group information that the messaging server returns
// for a group the store does not hold, taken as the save path takes it: the
// text must parse to an object, and then a received conversation of that
// group is stored from it. Every input must end in a result code, inside a
// transaction that is rolled back so that each input meets the same store.
#include "FuzzStore.h"

#include "common/Globals.h"
#include "database/DataBase.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"
#include "message/StoreTypes.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A received conversation of the group "g1" with one text message.
Json::Value groupConversation()
{
    Json::Value message(Json::objectValue);
    message["msg_id"] = "1";
    message["from_user_id"] = "100";
    message["to_user_id"] = "g1";
    message["msg_type"] = "0";
    message["content"] = "hello";
    Json::Value conversation(Json::objectValue);
    conversation["conversation_id"] = "g1";
    conversation["chat_type"] = "1";
    conversation["msg"] = message;
    return conversation;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzing::prepareMessageStore("/tmp/fuzz-group-XXXXXX");
    if (!ready)
        std::abort();
    static const Json::Value conversation = groupConversation();

    Json::Value information;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The fetch refuses what is no JSON object before anything is stored.
    if (!zemto::business::parseReceivedJson(text, information) || !information.isObject())
        return 0;
    zemto::business::GroupInformation groups;
    groups.emplace("g1", information);

    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    if (db.execSql("begin") != 0)
        std::abort();
    zemto::business::SaveContext context;
    context.groups = &groups;
    context.rollback = false;
    const int saved = zemto::business::SaveMessgeJson(db, conversation, context);
    db.execSql("rollback");
    // Results are codes of the store, never anything made up.
    if (saved > 0)
        std::abort();
    return 0;
}
