/*
 * Turns the mail addresses of a received message into employee user ids and files the mail into
 * the matching single chats. SaveMessageMailJson picks one of two branches, and both take the same
 * steps per chat: derive its id and members, note it in the filing and the context, then insert or
 * show its row. The members have to come before the row, because a chat that already exists gets
 * no members added. All statements run on the caller's connection, and the first nonzero code ends
 * the work. Only the counters for generated message ids outlive a call, guarded by a mutex.
 */
#include "message/MailMessages.h"

#include "database/DataBase.h"
#include "database/QuerySupport.h"
#include "database/TextHelpers.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;

// The lower-cased "mail" of an element of an address list.
std::string addressOf(const Json::Value& element, const char* list)
{
    requireObject(element, list);
    std::string address = receivedText(element, "mail");
    // The queries compare with lower(email), so this side must be lower-cased too, or an address
    // sent with capitals would find no employee.
    String2Lower(address);
    return address;
}

// Inserts the single chat's row, or shows an existing one again.
int insertOrRevive(CDataBase& db, const std::string& conversationId, const std::string& owner,
                   const std::string& nickname, bool rollback)
{
    // Only a negative result is a failure. ConversationExists means the row was already there,
    // perhaps marked deleted, so the flag is cleared and the row keeps its other columns.
    const int inserted = InsertIntoConversation(db, conversationId, "", 0, owner, nickname, 0, rollback);
    if (inserted < 0)
        return inserted;
    if (inserted == ConversationExists &&
        db.execSql("UPDATE t_im_conversation SET is_deleted = 0 WHERE id = ?", {conversationId}) != 0)
        return failStatement(db, rollback);
    return 0;
}

// Keeps the lists in step: the same index in conversationIds and partnerIds means the same chat.
// It runs before the chat's row is written, so after a nonzero result the lists may name a chat
// whose row was not stored.
void fileInto(MailFiling& filing, SaveContext& context, const std::string& conversationId,
              const std::string& partner)
{
    filing.conversationIds.push_back(conversationId);
    filing.partnerIds.push_back(partner);
    context.mailConversationIds.push_back(conversationId);
}

int fileOneRecipient(CDataBase& db, const Json::Value& message, SaveContext& context, MailFiling& filing)
{
    std::string senderId = receivedText(message, "from_user_id");
    std::string senderName;
    const Json::Value& senders = receivedMember(message, "from_user_name");
    // "from_user_id" stands as the sender unless this array has an entry. Then the first entry
    // alone decides, and the employee found by its address replaces the id.
    if (senders.isArray() && !senders.empty()) {
        RowList rows;
        // Several employees may share an address; ordering by id makes the same one win each time.
        if (db.execSql("SELECT id, name, user_id FROM t_qv_employee WHERE lower(email) = ? ORDER BY id LIMIT 1",
                       rows, {addressOf(senders[0], "from_user_name")}) != 0)
            return failStatement(db, context.rollback);
        if (rows.empty())
            return UnknownMailAddress;
        senderId = columnText(*rows.front(), "user_id");
        senderName = columnText(*rows.front(), "name");
    }
    // Without a sender id there is no pair to form a chat from, so nothing is filed and the save
    // goes on with 0.
    if (senderId.empty())
        return 0;

    std::string conversationId;
    const int created =
        CommbineConverIdAndCreate(db, receivedText(message, "to_user_id"), senderId, conversationId, context.rollback);
    if (created != 0)
        return created;
    fileInto(filing, context, conversationId, senderId);
    return insertOrRevive(db, conversationId, senderId, senderName, context.rollback);
}

int fileFanOut(CDataBase& db, const Json::Value& message, SaveContext& context, MailFiling& filing)
{
    Json::Value addresses(Json::arrayValue);
    const Json::Value& recipients = receivedMember(message, "to_user_name");
    if (recipients.isArray()) {
        for (const Json::Value& recipient : recipients)
            addresses.append(addressOf(recipient, "to_user_name"));
    }
    if (addresses.empty())
        return 0;

    // One row per user, the employee row with the lowest id standing for it.
    RowList rows;
    // The addresses travel as one JSON array in a single parameter, which json_each expands, so
    // the statement is the same for one recipient or fifty. Grouping gives a user reached through
    // two addresses one copy: rows (3, u1), (4, u2), (5, u1) yield u1, then u2.
    if (db.execSql("SELECT min(id) AS id, user_id, name FROM t_qv_employee"
                   " WHERE lower(email) IN (SELECT value FROM json_each(?)) GROUP BY user_id ORDER BY min(id)",
                   rows, {compactJson(addresses)}) != 0)
        return failStatement(db, context.rollback);
    if (rows.empty())
        return 0;

    const std::string sender = receivedText(message, "from_user_id");
    // The clock is read once per mail, so the copies share their seconds and the reserved counters
    // belong to that same second.
    const int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const uint64_t first = reserveMailCounters(seconds, rows.size());
    for (size_t number = 0; number < rows.size(); ++number) {
        // A row without a user uses up its number all the same.
        const std::string recipient = columnText(*rows[number], "user_id");
        if (recipient.empty())
            continue;
        std::string conversationId;
        const int created = CommbineConverIdAndCreate(db, sender, recipient, conversationId, context.rollback);
        if (created != 0)
            return created;
        // Pushed together with the entries of fileInto, so a copy's id has the same index as its
        // chat and partner.
        filing.messageIds.push_back(__TimeStamp(seconds, first + number));
        fileInto(filing, context, conversationId, recipient);
        const int row = insertOrRevive(db, conversationId, sender, "", context.rollback);
        if (row != 0)
            return row;
    }
    return 0;
}

std::mutex g_mailCounterLock;
// No current time equals -1, so the first call takes the branch for a new second.
int64_t g_mailCounterSecond = -1;
uint64_t g_mailCounterNext = 0;

} // namespace

std::string __TimeStamp(int64_t seconds, uint64_t counter)
{
    // Three digits and the terminating zero fill the buffer exactly; the modulo keeps the number
    // that short. Seconds 1700000000 with counter 42 give "1700000000042".
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(counter % 1000));
    return std::to_string(seconds) + digits;
}

uint64_t reserveMailCounters(int64_t seconds, uint64_t count)
{
    std::lock_guard<std::mutex> lock(g_mailCounterLock);
    if (seconds != g_mailCounterSecond) {
        g_mailCounterSecond = seconds;
        g_mailCounterNext = 0;
    }
    const uint64_t first = g_mailCounterNext;
    // The whole block is taken under the lock, so two threads cannot get overlapping numbers.
    // Mails with 3 and 2 copies in one second start at 0 and 3, and the next one starts at 5.
    g_mailCounterNext += count;
    return first;
}

int CommbineConverIdAndCreate(CDataBase& db, const std::string& a, const std::string& b,
                              std::string& conversationId, bool rollback)
{
    // Set before the existence check, so the caller has the id for an existing chat as well.
    conversationId = GenerateConversationId(a, b);
    const int found = ConversationIsExist(db, conversationId, false, rollback);
    if (found < 0)
        return found;
    if (found > 0)
        return 0;
    // Both people are members of every chat a mail creates, so that each
    // chat has its partner.
    const int first = SaveConversationMembers(db, conversationId, a, rollback);
    if (first != 0)
        return first;
    return SaveConversationMembers(db, conversationId, b, rollback);
}

int SaveMailConversationMembers(CDataBase& db, const Json::Value& message, SaveContext& context,
                                MailFiling& filing, bool oneRecipient)
{
    return oneRecipient ? fileOneRecipient(db, message, context, filing)
                        : fileFanOut(db, message, context, filing);
}

int SaveMessageMailJson(CDataBase& db, const Json::Value& message, SaveContext& context, MailFiling& filing)
{
    const bool oneRecipient = !receivedText(message, "to_user_id").empty();
    return SaveMailConversationMembers(db, message, context, filing, oneRecipient);
}

} // namespace zemto::business
