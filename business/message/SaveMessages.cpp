#include "message/SaveMessages.h"

#include "common/ResultCodes.h"
#include "common/SystemTime.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/QuerySupport.h"
#include "database/Transaction.h"
#include "im/ImRequests.h"
#include "message/MailMessages.h"
#include "message/MediaSource.h"
#include "message/MediaStore.h"
#include "message/ReceivedJson.h"
#include "message/StoreValues.h"
#include "message/StoredIds.h"
#include "message/SystemMessages.h"

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;
using zemto::DB::SqlParams;

constexpr const char* kSingle = "0";
constexpr const char* kGroup = "1";

// The chat type's number for the conversation row: its integer value, 0
// for a text that is none.
int64_t chatTypeNumber(const std::string& chatType)
{
    int64_t value = 0;
    parseDecimal(chatType, value);
    return value;
}

int64_t messageType(const Json::Value& message)
{
    return receivedInteger(message, "msg_type", -1);
}

// The count of conversation rows with the id: 0 or more, or -200.
int64_t conversationRows(CDataBase& db, const std::string& conversationId)
{
    RowList rows;
    if (db.execSql("SELECT count(*) AS n FROM t_im_conversation WHERE id = ?", rows, {conversationId}) != 0)
        return DatabaseError;
    return rows.empty() ? 0 : columnCount(*rows.front(), "n");
}

// A message's content as stored: a system message may carry an object,
// which is kept as its compact JSON text.
std::string contentText(const Json::Value& message, int64_t type)
{
    if (type == static_cast<int64_t>(MessageType::System) && message.isObject()) {
        const Json::Value* content = message.find("content", "content" + 7);
        if (content && content->isObject())
            return compactJson(*content);
    }
    return receivedText(message, "content");
}

std::string orDefault(std::string text, const char* fallback)
{
    return text.empty() ? std::string(fallback) : text;
}

// True when the message (id, conversation) is stored already.
int storedAlready(CDataBase& db, const std::string& messageId, const std::string& conversationId, bool& stored)
{
    RowList rows;
    if (db.execSql("SELECT 1 AS found FROM t_im_message WHERE id = ? AND conversation_id = ? LIMIT 1", rows,
                   {storedId(messageId), storedId(conversationId)}) != 0)
        return DatabaseError;
    stored = !rows.empty();
    return 0;
}

const char* const kInsertMessage =
    "INSERT INTO t_im_message(id, conversation_id, head_img_id, to_user_id, from_user_id, email_id, msg_type,"
    " content, send_time, recv_time, voice_time, picture_type, msg_height, msg_width, cell_height,"
    " read_status, send_status) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT(id, conversation_id) DO NOTHING RETURNING 1 AS inserted";

const char* const kVisitTime = "UPDATE t_im_conversation SET last_visit_time = ? WHERE id = ?";

// The 17 values of one row in column order.
struct MessageRow {
    std::string id, conversationId, headImageId, toUserId, fromUserId, emailId, msgType, content, sendTime,
        recvTime, voiceTime, pictureType;
    int64_t readStatus = 0;
    int64_t sendStatus = 0;
};

// Inserts the row: 0, -205 when it is there already, -200 on error.
int insertMessage(CDataBase& db, const MessageRow& row, const SaveContext& context)
{
    RowList rows;
    const int rc = db.execSql(kInsertMessage, rows,
                              {storedId(row.id), storedId(row.conversationId), row.headImageId, row.toUserId,
                               row.fromUserId, row.emailId, row.msgType, row.content, row.sendTime, row.recvTime,
                               row.voiceTime, row.pictureType, context.msgHeight, context.msgWidth,
                               context.cellHeight, row.readStatus, row.sendStatus});
    if (rc != 0)
        return failStatement(db, context.rollback);
    return rows.empty() ? DuplicateMessage : 0;
}

int updateVisitTime(CDataBase& db, const std::string& conversationId, const std::string& recvTime, bool rollback)
{
    if (db.execSql(kVisitTime, {recvTime, conversationId}) != 0)
        return failStatement(db, rollback);
    return 0;
}

// Runs `body`; bad input discards the transaction (when asked) and gives -1004.
template <typename Body>
int guardInput(CDataBase& db, bool rollback, Body&& body)
{
    try {
        return body();
    } catch (const BadReceivedJson&) {
        if (rollback)
            db.execSql("rollback");
        return kUndecodableReply;
    }
}

// The conversations of a pull or of one call, as a list to walk.
template <typename Visit>
void forEachConversation(const Json::Value& conversations, Visit&& visit)
{
    if (conversations.isArray()) {
        for (const Json::Value& conversation : conversations)
            visit(conversation);
    } else {
        visit(conversations);
    }
}

// Refusals that belong to one message: the same message meets them again
// on every later try, and the rest of its conversation is not at fault.
bool refusedMessage(int result)
{
    return result == UnknownMailAddress || result == ConversationNotFound || result == kUndecodableReply ||
           result == NoConversationId;
}

// The message's id for a log line, whatever its type.
std::string idForLog(const Json::Value& message)
{
    static const char kKey[] = "msg_id";
    const Json::Value* id = message.isObject() ? message.find(kKey, kKey + sizeof kKey - 1) : nullptr;
    if (id == nullptr || (!id->isString() && !id->isIntegral()))
        return "?";
    return id->isString() ? id->asString() : id->isUInt64() ? std::to_string(id->asUInt64())
                                                             : std::to_string(id->asInt64());
}

// SaveMessageJson on a savepoint of its own: a refused message is undone
// alone and noted; it counts as nothing new.
int saveOrSkip(CDataBase& db, const Json::Value& message, const std::string& conversationId,
               const std::string& headImage, SaveContext& context)
{
    if (db.execSql("SAVEPOINT received_message") != 0)
        return DatabaseError;
    const size_t mailConversations = context.mailConversationIds.size();
    const size_t sources = context.copiedSources.size();
    const int saved = SaveMessageJson(db, message, conversationId, headImage, context);
    if (!refusedMessage(saved))
        return db.execSql("RELEASE received_message") == 0 ? saved : static_cast<int>(DatabaseError);
    if (db.execSql("ROLLBACK TO received_message") != 0 || db.execSql("RELEASE received_message") != 0)
        return DatabaseError;
    context.mailConversationIds.resize(mailConversations);
    context.copiedSources.resize(sources);
    context.skippedMessages.emplace_back(idForLog(message), saved);
    return DuplicateMessage;
}

// How long a save waits, in all, for a database that another connection
// holds. Each statement runs under g_dbLock, so the wait is never made
// inside SQLite (it would hold the lock that the other connection of this
// process needs to finish): the whole attempt is discarded and made again.
constexpr auto kBusyWait = std::chrono::seconds(5);

bool busyCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A short pause of varying length, so that two savers that met each other
// do not meet again at once.
void pauseForBusyDatabase()
{
    thread_local std::minstd_rand random(
        static_cast<std::minstd_rand::result_type>(std::hash<std::thread::id>()(std::this_thread::get_id())));
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 20));
}

int saveAttempt(CDataBase& db, const Json::Value& conversation, GroupInformation& groups, SaveContext& context,
                bool& busy)
{
    const int fetched = FetchUnknownGroups(db, conversation, groups);
    if (fetched != 0) {
        busy = fetched == DatabaseError && busyCode(db.lastCode());
        return fetched;
    }
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0) {
        busy = busyCode(transaction.beginResult());
        return DatabaseError;
    }
    const int result = SaveMessgeJson(db, conversation, context);
    if (result != 0 && result != DuplicateMessage) {
        busy = result == DatabaseError && busyCode(db.lastCode());
        return result;
    }
    // A commit that finds the database busy stores nothing; the transaction
    // object rolls back.
    const int committed = transaction.commit();
    if (committed != 0) {
        busy = busyCode(committed);
        return DatabaseError;
    }
    return result;
}

} // namespace

int failStatement(CDataBase& db, bool rollback)
{
    if (rollback)
        db.execSql("rollback");
    return DatabaseError;
}

std::string GenerateConversationId(const std::string& a, const std::string& b)
{
    // std::string compares byte-wise as unsigned chars, a prefix first.
    return a < b ? a + "_" + b : b + "_" + a;
}

int insertMember(CDataBase& db, const std::string& conversationId, const std::string& userId,
                 const std::string& joinTime, bool rollback)
{
    if (db.execSql("INSERT INTO t_im_conversation_members(conversation_id, user_id, nickname, join_time)"
                   " VALUES(?1, ?2, (SELECT e.user_name FROM t_qv_employee AS e WHERE e.user_id = ?2"
                   " ORDER BY e.id LIMIT 1), ?3) ON CONFLICT(conversation_id, user_id) DO NOTHING",
                   {conversationId, userId, joinTime}) != 0)
        return failStatement(db, rollback);
    return 0;
}

int SaveConversationMembers(CDataBase& db, const std::string& conversationId, const std::string& userId,
                            bool rollback)
{
    return insertMember(db, conversationId, userId, __getCurrentSystemTime(0), rollback);
}

int InsertIntoConversation(CDataBase& db, const std::string& id, const std::string& name, int64_t chatType,
                           const std::string& owner, const std::string& nickname, int64_t isDeleted, bool rollback)
{
    RowList rows;
    if (db.execSql("INSERT INTO t_im_conversation(id, name, chat_type, user_id, nickname, last_visit_time,"
                   " is_deleted) VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO NOTHING RETURNING 1 AS inserted",
                   rows, {id, name, chatType, owner, nickname, __getSystemTime(), isDeleted}) != 0)
        return failStatement(db, rollback);
    return rows.empty() ? ConversationExists : 0;
}

int ConversationIsExist(CDataBase& db, const std::string& conversationId, bool revive, bool rollback)
{
    const int64_t count = conversationRows(db, conversationId);
    if (count < 0)
        return DatabaseError;
    if (count == 0)
        return 0;
    if (revive && db.execSql("UPDATE t_im_conversation SET is_deleted = 0 WHERE id = ?", {conversationId}) != 0)
        return failStatement(db, rollback);
    return ConversationExists;
}

int GroupConversationIsExist(CDataBase& db, const std::string& conversationId, const GroupInformation* groups,
                             bool rollback)
{
    const int found = ConversationIsExist(db, conversationId, true, rollback);
    if (found != 0)
        return found;

    // The information was fetched before the transaction began; a group
    // that was stored then and is gone now was not fetched, and the server
    // is not asked while the transaction holds the database. The caller
    // may retry.
    const auto fetched = groups ? groups->find(conversationId) : GroupInformation::const_iterator();
    if (!groups || fetched == groups->end())
        return failStatement(db, rollback);
    const Json::Value& info = fetched->second;

    return guardInput(db, rollback, [&] {
        requireObject(info, "group information");
        const Json::Value& members = receivedMember(info, "conversation_member");
        if (members.isArray()) {
            for (const Json::Value& member : members) {
                requireObject(member, "conversation_member");
                if (insertMember(db, conversationId, receivedText(member, "member_user_id"),
                                 receivedText(member, "join_time"), rollback) != 0)
                    return static_cast<int>(DatabaseError);
            }
        }
        if (InsertIntoConversation(db, conversationId, receivedText(info, "conversation_name"),
                                   receivedInteger(info, "chat_type", 0), receivedText(info, "create_user_id"), "",
                                   0, rollback) != 0) {
            // A row that appeared meanwhile is a failure here as well.
            return failStatement(db, rollback);
        }
        const Json::Value& rel = receivedMember(info, "conversation_rel");
        if (rel.isObject() && !receivedText(rel, "conversation_id").empty()) {
            // The notice and pin row may outlive a deleted conversation; the
            // server's values replace it.
            if (db.execSql("INSERT INTO t_im_conversation_rel(conversation_id, user_id, notice, send_notice_time,"
                           " top, top_time) VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(conversation_id) DO UPDATE SET"
                           " user_id = excluded.user_id, notice = excluded.notice,"
                           " send_notice_time = excluded.send_notice_time, top = excluded.top,"
                           " top_time = excluded.top_time",
                           {conversationId, receivedText(rel, "user_id"), receivedText(rel, "notice"),
                            receivedText(rel, "send_notice_time"), receivedInteger(rel, "top", 0),
                            receivedText(rel, "top_time")}) != 0)
                return failStatement(db, rollback);
        }
        return static_cast<int>(ConversationExists);
    });
}

int RequestConversationMembers(CDataBase& db, const std::string& conversationId, const std::string& chatType,
                               const SaveContext& context)
{
    if (chatType == kSingle)
        return ConversationIsExist(db, conversationId, true, context.rollback);
    if (chatType == kGroup)
        return GroupConversationIsExist(db, conversationId, context.groups, context.rollback);
    return 0;
}

int CreateConversation(CDataBase& db, const Json::Value& conversation, SaveContext& context, std::string& id,
                       std::string& name, std::string& chatType, std::string& headImage)
{
    const std::string receivedId = receivedText(conversation, "conversation_id");
    if (receivedId.empty())
        return NoConversationId;
    id = receivedId;
    name = receivedText(conversation, "conversation_name");
    chatType = receivedText(conversation, "chat_type");
    headImage = receivedText(conversation, "head_img");

    const int found = RequestConversationMembers(db, id, chatType, context);
    if (found < 0)
        return found;
    if (found > 0)
        return 0;

    // A single chat (or an unknown chat type) that is new: its members are
    // the two halves of its id.
    const size_t split = id.find('_');
    if (split == std::string::npos || split == 0 || split + 1 == id.size()) {
        context.unusableConversationId = true;
        return failStatement(db, context.rollback);
    }
    const std::string first = id.substr(0, split);
    const std::string second = id.substr(split + 1);
    if (SaveConversationMembers(db, id, first, context.rollback) != 0 ||
        SaveConversationMembers(db, id, second, context.rollback) != 0)
        return DatabaseError;
    if (db.execSql("INSERT INTO t_im_conversation(id, chat_type, user_id, nickname, is_deleted)"
                   " VALUES(?1, ?2, ?3, (SELECT e.user_name FROM t_qv_employee AS e WHERE e.user_id = ?3"
                   " ORDER BY e.id LIMIT 1), 0) ON CONFLICT(id) DO NOTHING",
                   {id, chatTypeNumber(chatType), first}) != 0)
        return failStatement(db, context.rollback);
    return 0;
}

int SaveHeadImage(CDataBase& /*db*/, const std::string& /*headImage*/, std::string& headImageId,
                  bool /*rollback*/)
{
    // No head-image store exists: every message carries "no head image".
    headImageId = "-1";
    return 0;
}

int SaveMessageJson(CDataBase& db, const Json::Value& message, const std::string& conversationId,
                    const std::string& headImage, SaveContext& context)
{
    return guardInput(db, context.rollback, [&] {
        std::string headImageId;
        SaveHeadImage(db, headImage, headImageId, context.rollback);
        return SaveMessageContentJson(db, message, conversationId, headImageId, context);
    });
}

int SaveMessageContentJson(CDataBase& db, const Json::Value& message, const std::string& conversationId,
                           const std::string& headImageId, SaveContext& context)
{
    requireObject(message, "msg");
    const int64_t type = messageType(message);
    MessageRow row;
    row.id = receivedText(message, "msg_id");
    row.conversationId = conversationId;
    row.headImageId = headImageId;
    row.toUserId = receivedText(message, "to_user_id");
    row.fromUserId = receivedText(message, "from_user_id");
    row.emailId = orDefault(receivedText(message, "email_id"), "-1");
    row.msgType = receivedText(message, "msg_type");
    row.content = contentText(message, type);
    row.sendTime = receivedText(message, "send_time");
    row.recvTime = receivedText(message, "recv_time");
    row.voiceTime = orDefault(receivedText(message, "voice_time"), "0");
    row.pictureType = orDefault(receivedText(message, "picture_type"), "0");
    row.readStatus = context.readStatus ? 1 : 0;
    row.sendStatus = context.sendStatus;

    const bool system = type == static_cast<int64_t>(MessageType::System);
    const bool mail = type == static_cast<int64_t>(MessageType::Mail);

    // A message that is stored already changes nothing: a system message
    // delivered again must not undo a later change, a mail is not filed
    // again.
    if (!conversationId.empty() && (system || mail)) {
        bool stored = false;
        if (storedAlready(db, row.id, conversationId, stored) != 0)
            return failStatement(db, context.rollback);
        if (stored)
            return DuplicateMessage;
    }

    if (context.saveFiles) {
        std::shared_ptr<MediaSource> copied;
        const std::string path = CopyMessageToFiles(row.content, row.msgType, copied);
        if (!path.empty()) {
            row.content = path;
            context.copiedSources.push_back(std::move(copied));
        }
    }

    MailFiling filing;
    if (system) {
        const int applied = processSystemMsg(db, message, context.rollback);
        if (applied != 0)
            return applied;
        const int64_t kind = receivedInteger(systemMessageContent(message), "system_msg_type", 0);
        if (kind == static_cast<int64_t>(SystemMessageType::NoticeSet) ||
            kind == static_cast<int64_t>(SystemMessageType::PinChanged))
            return 0;
        row.readStatus = 1;
    } else if (mail) {
        const int filed = SaveMessageMailJson(db, message, context, filing);
        if (filed != 0)
            return filed;
    }

    if (!conversationId.empty()) {
        const int inserted = insertMessage(db, row, context);
        if (inserted != 0)
            return inserted;
        return updateVisitTime(db, conversationId, row.recvTime, context.rollback);
    }

    // A mail without a conversation: one copy in each chat it was filed into.
    const bool fanOut = !filing.messageIds.empty();
    for (size_t j = 0; j < filing.conversationIds.size(); ++j) {
        MessageRow copy = row;
        copy.conversationId = filing.conversationIds[j];
        if (fanOut) {
            copy.id = filing.messageIds[j];
            copy.toUserId = filing.partnerIds[j];
        } else {
            copy.fromUserId = filing.partnerIds[j];
        }
        const int inserted = insertMessage(db, copy, context);
        if (inserted != 0 && inserted != DuplicateMessage)
            return inserted;
        const int updated = updateVisitTime(db, copy.conversationId, copy.recvTime, context.rollback);
        if (updated != 0)
            return updated;
    }
    return 0;
}

int SaveMessgeJson(CDataBase& db, const Json::Value& conversation, SaveContext& context)
{
    return guardInput(db, context.rollback, [&] {
        requireObject(conversation, "conversation");
        const Json::Value& messages = receivedMember(conversation, "msg");
        if (!messages.isObject() && !messages.isArray())
            throw BadReceivedJson("\"msg\" is neither a message nor a list of them");

        std::string id, name, chatType, headImage;
        const int created = CreateConversation(db, conversation, context, id, name, chatType, headImage);
        if (created < NoConversationId)
            return created;
        if (created == NoConversationId) {
            id.clear();
            headImage.clear();
        }

        if (messages.isObject()) {
            if (!context.skipRefusedMessages)
                return SaveMessageJson(db, messages, id, headImage, context);
            return saveOrSkip(db, messages, id, headImage, context);
        }

        if (messages.empty())
            return created;
        // A duplicate is skipped and the rest stored; the call counts as
        // stored already only when every message was.
        bool anyNew = false;
        for (const Json::Value& message : messages) {
            const int saved = context.skipRefusedMessages ? saveOrSkip(db, message, id, headImage, context)
                                                          : SaveMessageJson(db, message, id, headImage, context);
            if (saved == 0)
                anyNew = true;
            else if (saved != DuplicateMessage)
                return saved;
        }
        return anyNew ? 0 : static_cast<int>(DuplicateMessage);
    });
}

int FetchUnknownGroups(CDataBase& db, const Json::Value& conversations, GroupInformation& groups,
                       std::string* failedGroup)
{
    int result = 0;
    try {
        forEachConversation(conversations, [&](const Json::Value& conversation) {
            if (result != 0 || !conversation.isObject())
                return;
            const std::string id = receivedText(conversation, "conversation_id");
            if (id.empty() || receivedText(conversation, "chat_type") != kGroup || groups.count(id) != 0)
                return;
            const int64_t stored = conversationRows(db, id);
            if (stored != 0) {
                result = stored < 0 ? static_cast<int>(DatabaseError) : 0;
                return;
            }
            std::string information, message;
            const int16_t code = getConversationInfo_01(id, 0, information, message);
            Json::Value parsed;
            if (!takesSuccessPath(code))
                result = code;
            else if (!parseReceivedJson(information, parsed) || !parsed.isObject())
                result = kUndecodableReply;
            if (result != 0) {
                if (failedGroup != nullptr)
                    *failedGroup = id;
                return;
            }
            groups.emplace(id, std::move(parsed));
        });
    } catch (const BadReceivedJson&) {
        // The save itself reports the bad conversation.
        return 0;
    }
    return result;
}

int SaveMessge_01(const std::string& json, const std::string& msgHeight, const std::string& msgWidth,
                  const std::string& cellHeight, bool readStatus, int sendStatus, std::string& conversationId,
                  bool saveFiles)
{
    Json::Value conversation;
    if (!parseReceivedJson(json, conversation) || !conversation.isObject())
        return kUndecodableReply;

    CDataBase db(g_privateDatabasePath.c_str());
    const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
    // Attaching reads the public store's schema, which another connection
    // holds for a moment while it commits: that is a busy database too.
    while (attachPublicDatabase(db) != 0) {
        if (!busyCode(db.lastCode()) || std::chrono::steady_clock::now() >= deadline)
            return DatabaseError;
        pauseForBusyDatabase();
    }

    // Kept over the attempts: a group is asked for once.
    GroupInformation groups;
    for (;;) {
        SaveContext context;
        context.msgHeight = msgHeight;
        context.msgWidth = msgWidth;
        context.cellHeight = cellHeight;
        context.readStatus = readStatus;
        context.sendStatus = sendStatus;
        context.saveFiles = saveFiles;
        context.groups = &groups;
        // The transaction object discards a failed attempt; no step rolls
        // back by itself, so the failed statement's code is still there to
        // tell a busy database from other failures.
        context.rollback = false;

        bool busy = false;
        const int result = saveAttempt(db, conversation, groups, context, busy);
        if (busy && std::chrono::steady_clock::now() < deadline) {
            pauseForBusyDatabase();
            continue;
        }
        if (result != 0 && result != DuplicateMessage)
            return result;
        // Committed: the received files now live in the store only.
        for (const std::shared_ptr<MediaSource>& source : context.copiedSources)
            source->remove();
        if (context.mailConversationIds.size() == 1)
            conversationId = context.mailConversationIds.front();
        return result;
    }
}

} // namespace zemto::business
