#include "message/UnreadPull.h"

#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/QuerySupport.h"
#include "database/Transaction.h"
#include "heartbeat/HeartbeatThread.h"
#include "im/ImRequests.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"
#include "message/StoreTypes.h"
#include "message/StoreValues.h"
#include "message/StoredIds.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;

std::atomic<int> pullThreads{0};

// Held for the whole body of a pull: two pulls at once would ask after the
// same id and fail each other's transactions with a busy database. Never
// destroyed, as a detached pull may still hold it while the process exits.
std::mutex& pullLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

// A group whose information the server refuses is asked for again by the
// next pulls, since the refusal may heal; once it has refused this many pulls
// in a row the group's conversations are skipped, so that a dissolved group
// or one the user left does not hold every other conversation back.
constexpr int kRefusedPullsBeforeSkip = 3;

// Server refusals of group information, by group id, counted for one session
// on one private database: another session starts from none.
struct GroupRefusals {
    UserState session;
    std::string privatePath;
    std::map<std::string, int> pulls;
};

// Read and written only under pullLock(). Never destroyed, like the lock.
GroupRefusals& groupRefusals(const PullStart& start)
{
    static GroupRefusals* const refusals = new GroupRefusals;
    if (!detail::sameSession(refusals->session, start.session) || refusals->privatePath != start.privatePath) {
        refusals->session = start.session;
        refusals->privatePath = start.privatePath;
        refusals->pulls.clear();
    }
    return *refusals;
}

// Drops the counts of the groups the server has given. The counted groups
// are few (only refused ones), so they are walked rather than all given.
void forgetGivenGroups(GroupRefusals& refusals, const GroupInformation& given)
{
    for (auto it = refusals.pulls.begin(); it != refusals.pulls.end();) {
        if (given.count(it->first) != 0)
            it = refusals.pulls.erase(it);
        else
            ++it;
    }
}

// A code the server sent about the group. The client's own codes (a failed
// connect, send or receive, no server to ask, the local database) say
// nothing about the group and never count towards skipping it.
bool refusedByServer(int code)
{
    switch (code) {
    case kLocalError:
    case kConnectFailed:
    case kSendFailed:
    case kReceiveFailed:
    case kUndecodableReply:
    case kArgumentRefused:
    case kInternalError:
    case kMissingSecret:
    case kLinkBusy:
    case kUploadFailed:
    case kEmptyServerList:
        return false;
    default:
        return !takesSuccessPath(static_cast<int16_t>(code));
    }
}

// The newest id as a number: strictly decimal and within 64 bits, else 0.
uint64_t newestIdValue(const std::string& text)
{
    uint64_t value = 0;
    return parseUnsignedId(text, value) ? value : 0;
}

bool sessionStillOpen(const UserState& session)
{
    return g_isLogin && detail::sameSession(sessionSnapshot(), session);
}

// Refusals of a whole conversation that the same answer would meet again
// on every later pull: the conversation is skipped rather than holding all
// others back. Refusals of single messages are skipped by the save path.
bool recurringRefusal(int result, const SaveContext& context)
{
    return result == NoConversationId || result == ConversationNotFound || result == UnknownMailAddress ||
           result == kUndecodableReply || (result == DatabaseError && context.unusableConversationId);
}

void logSkipped(const Json::Value& conversation, int result)
{
    const std::string id = conversation.isObject() && conversation["conversation_id"].isString()
                               ? conversation["conversation_id"].asString()
                               : std::string("?");
    std::cout << "\nWARNING unread pull: conversation " << id << " skipped (" << result << ")" << std::flush;
}

void logSkippedMessages(const SaveContext& context)
{
    for (const auto& [id, result] : context.skippedMessages)
        std::cout << "\nWARNING unread pull: message " << id << " skipped (" << result << ")" << std::flush;
}

void logRefusedGroup(const std::string& id, int result)
{
    std::cout << "\nWARNING unread pull: group " << id << " refused (" << result << ") on "
              << kRefusedPullsBeforeSkip << " pulls in a row, its conversation skipped" << std::flush;
}

void logEnded(const char* what, int result)
{
    std::cout << "\nWARNING unread pull: " << what << " (" << result << "), nothing stored" << std::flush;
}

void logSessionChanged()
{
    std::cout << "\nWARNING unread pull: the session changed, nothing stored" << std::flush;
}

// Stores the pulled conversations; see ThreadFunc.
void storePulled(const PullStart& start, const Json::Value& conversations)
{
    if (!sessionStillOpen(start.session)) {
        logSessionChanged();
        return;
    }
    CDataBase db(start.privatePath.c_str());
    if (db.execSql("ATTACH DATABASE ? AS publicDb", {start.publicPath}) != 0) {
        logEnded("attach failed", DatabaseError);
        return;
    }

    // Groups the store lacks are fetched before the transaction, so no
    // database lock waits on the network.
    // A group the server cannot be asked about now (a broken link, a busy
    // database) ends the pull at once: the next one asks from the same id and
    // gets the group's messages again. A group the server refuses ends the
    // pull too, until it has refused kRefusedPullsBeforeSkip pulls in a row;
    // the other groups are still asked, so that every refused group of the
    // pull is counted. Information that is no JSON object skips its
    // conversation at once.
    GroupRefusals& refusals = groupRefusals(start);
    // Groups refused by this pull: each counts once, however many of its
    // conversations the answer holds.
    std::set<std::string> refusedNow;
    std::vector<std::pair<std::string, int>> groupsSkipped;
    int retryCode = 0;
    GroupInformation groups;
    std::set<Json::ArrayIndex> skipped;
    for (Json::ArrayIndex i = 0; i < conversations.size(); ++i) {
        std::string group;
        const size_t given = groups.size();
        const int fetched = FetchUnknownGroups(db, conversations[i], groups, &group);
        // A group the server gave starts its count again, whatever ends this
        // pull later: its run of refusals is broken.
        if (groups.size() != given)
            forgetGivenGroups(refusals, groups);
        if (fetched == 0)
            continue;
        if (fetched == kUndecodableReply) {
            logSkipped(conversations[i], fetched);
            skipped.insert(i);
            continue;
        }
        if (!refusedByServer(fetched) || group.empty()) {
            logEnded("group fetch failed", fetched);
            return;
        }
        const bool firstRefusal = refusedNow.insert(group).second;
        int& pulls = refusals.pulls[group];
        if (firstRefusal && pulls < kRefusedPullsBeforeSkip)
            ++pulls;
        if (pulls < kRefusedPullsBeforeSkip) {
            retryCode = fetched;
            continue;
        }
        if (firstRefusal)
            groupsSkipped.emplace_back(group, fetched);
        skipped.insert(i);
    }
    if (retryCode != 0) {
        logEnded("group fetch refused", retryCode);
        return;
    }
    for (const auto& [group, code] : groupsSkipped)
        logRefusedGroup(group, code);

    if (!sessionStillOpen(start.session)) {
        logSessionChanged();
        return;
    }
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0) {
        logEnded("begin failed", DatabaseError);
        return;
    }
    SaveContext context;
    context.msgHeight = "-1";
    context.msgWidth = "-1";
    context.cellHeight = "-1";
    // Failures are rolled back to the conversation's savepoint here, never
    // the whole transaction by the save path.
    context.rollback = false;
    context.groups = &groups;
    context.skipRefusedMessages = true;
    for (Json::ArrayIndex i = 0; i < conversations.size(); ++i) {
        if (skipped.count(i) != 0)
            continue;
        if (db.execSql("SAVEPOINT pulled_conversation") != 0) {
            logEnded("savepoint failed", DatabaseError);
            return;
        }
        context.unusableConversationId = false;
        const size_t noted = context.skippedMessages.size();
        const int saved = SaveMessgeJson(db, conversations[i], context);
        if (saved == 0 || saved == DuplicateMessage) {
            if (db.execSql("RELEASE pulled_conversation") != 0) {
                logEnded("release failed", DatabaseError);
                return;
            }
            continue;
        }
        if (!recurringRefusal(saved, context)) {
            logEnded("save failed", saved);
            return;
        }
        if (db.execSql("ROLLBACK TO pulled_conversation") != 0 || db.execSql("RELEASE pulled_conversation") != 0) {
            logEnded("rollback to savepoint failed", DatabaseError);
            return;
        }
        context.skippedMessages.resize(noted);
        logSkipped(conversations[i], saved);
    }
    // A sign-out meanwhile keeps the ended session's messages out: its
    // database is not written once another session is open.
    if (!sessionStillOpen(start.session)) {
        logSessionChanged();
        return;
    }
    if (transaction.commit() != 0) {
        logEnded("commit failed", DatabaseError);
        return;
    }
    logSkippedMessages(context);
}

void pullOnce(const PullStart& start)
{
    std::string answer;
    std::string description;
    // Only the answer counts; a failed call leaves it empty.
    pullUnReadMsgs_01(start.value, answer, start.newestId, description);
    if (answer.empty())
        return;
    Json::Value pulled;
    if (!parseReceivedJson(answer, pulled)) {
        logEnded("answer is not JSON", kUndecodableReply);
        return;
    }
    // One object is one conversation, as a message list may be one message.
    if (pulled.isObject()) {
        Json::Value one(Json::arrayValue);
        one.append(pulled);
        pulled = one;
    }
    if (!pulled.isArray()) {
        logEnded("answer is no list of conversations", kUndecodableReply);
        return;
    }
    if (pulled.empty())
        return;
    storePulled(start, pulled);
}

int lastUnMailMessageId(CDataBase& db, const std::string& conversationId, const std::string& userId,
                        std::string& id)
{
    // Only integer ids count: a text in the bigint column would sort above
    // every number and stop the pull from ever asking for newer messages.
    // The largest id is taken as unsigned: a negative stored id is one at or
    // above 2^63, larger than every id stored as a positive integer.
#define ZEMTO_NEWEST                                                                               \
    "SELECT " ZEMTO_ID_TEXT("newest") " AS newest FROM (SELECT"                                    \
    " coalesce(max(CASE WHEN id < 0 THEN id END), max(id)) AS newest FROM t_im_message"             \
    " WHERE typeof(id) = 'integer' AND msg_type <> 3 AND send_status = 0 AND from_user_id <> ?1"
    static const char* const kAll = ZEMTO_NEWEST ")";
    static const char* const kOne = ZEMTO_NEWEST " AND conversation_id = " ZEMTO_STORED_ID("?2") ")";
#undef ZEMTO_NEWEST
    RowList rows;
    const int rc = conversationId == "-1" ? db.execSql(kAll, rows, {userId})
                                          : db.execSql(kOne, rows, {userId, conversationId});
    if (rc != 0)
        return DatabaseError;
    const std::string newest = rows.empty() ? std::string() : columnText(*rows.front(), "newest");
    id = newest.empty() ? "0" : newest;
    return 0;
}

} // namespace

int GetLastUnMailMessageId(CDataBase& db, const std::string& conversationId, const std::string& userId,
                           std::string& id)
{
    return lastUnMailMessageId(db, conversationId, userId, id);
}

int RequestUnReadMessage(short value)
{
    auto start = std::make_shared<PullStart>();
    start->value = value;
    start->session = sessionSnapshot();
    start->privatePath = g_privateDatabasePath;
    start->publicPath = g_publicDatabasePath;

    int result = 0;
    {
        CDataBase db(start->privatePath.c_str());
        std::string id;
        // Newest from another sender: the user's own messages may carry
        // larger ids than others' not yet stored.
        result = GetLastUnMailMessageId(db, "-1", std::to_string(start->session.userId), id);
        start->newestId = result == 0 ? newestIdValue(id) : 0;
    }

    ++pullThreads;
    try {
        std::thread([start] {
            ThreadFunc(*start);
            --pullThreads;
        }).detach();
    } catch (const std::system_error& e) {
        --pullThreads;
        std::cout << "\nERROR unread pull: the thread cannot start: " << e.what() << std::flush;
    }
    return result;
}

void ThreadFunc(const PullStart& start)
{
    try {
        std::lock_guard<std::mutex> one(pullLock());
        pullOnce(start);
    } catch (const std::exception& e) {
        std::cout << "\nERROR unread pull: " << e.what() << std::flush;
    } catch (...) {
        std::cout << "\nERROR unread pull: unknown error" << std::flush;
    }
}

int GetUnReadMessageForStart(const std::string& json)
{
    Json::Value conversations;
    if (!parseReceivedJson(json, conversations) || !conversations.isArray())
        return kUndecodableReply;
    CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0)
        return DatabaseError;

    SaveContext context;
    context.msgHeight = "-1";
    context.msgWidth = "-1";
    context.cellHeight = "-1";
    // A failure discards the whole call through the transaction object.
    context.rollback = false;
    int result = 0;
    try {
        for (const Json::Value& conversation : conversations) {
            requireObject(conversation, "conversation");
            const std::string id = receivedText(conversation, "conversation_id");
            const std::string headImage = receivedText(conversation, "head_img");
            // One message object stands for a list of one.
            Json::Value messages = receivedMember(conversation, "msg");
            if (messages.isObject()) {
                Json::Value one(Json::arrayValue);
                one.append(messages);
                messages = one;
            }
            for (const Json::Value& message : messages) {
                result = SaveMessageJson(db, message, id, headImage, context);
                if (result != 0 && result != DuplicateMessage)
                    return result;
            }
        }
    } catch (const BadReceivedJson&) {
        return kUndecodableReply;
    }
    if (transaction.commit() != 0)
        return DatabaseError;
    return result;
}

int GetLastUnMailMessageId_01(const std::string& conversationId, const std::string& userId, std::string& id)
{
    {
        CDataBase db(g_privateDatabasePath.c_str());
        if (GetLastUnMailMessageId(db, conversationId, userId, id) != 0)
            return DatabaseError;
    }
    std::string description;
    return flagMessageRead_01(conversationId, newestIdValue(id), description);
}

namespace detail {

int runningPulls()
{
    return pullThreads;
}

} // namespace detail

} // namespace zemto::business
