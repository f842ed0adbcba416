#pragma once

// The unread-message pull: the newest message the store holds from another
// sender is looked up, the messaging server is asked for everything after it
// on a detached thread, and the answer is saved with the save path of
// received conversations. Also the read mark and the start-up store of
// conversations a front end already holds.

#include "common/UserState.h"

#include <cstdint>
#include <string>

namespace zemto::DB {
class CDataBase;
}

namespace zemto::business {

// Looks up the newest id (as the signed-in user, on the private database of
// the moment) and starts the pull thread with it. Returns 0, or -200 when
// the lookup failed; the thread then asks after id 0. Pulls run one at a
// time: a second one waits for the first to end.
int RequestUnReadMessage(short value);

// The largest integer id of t_im_message, read as unsigned, among rows that
// are not mails (msg_type 3), have send_status 0 and a from_user_id other
// than `userId`; in the conversation `conversationId`, or in all of them for "-1". `id`
// receives its decimal text, "0" when no row matches. 0 or -200.
int GetLastUnMailMessageId(zemto::DB::CDataBase& db, const std::string& conversationId, const std::string& userId,
                           std::string& id);

// What a pull thread needs, taken on the calling thread when the pull is
// requested: the session it is for and the database files of that session.
struct PullStart {
    short value = 0;
    uint64_t newestId = 0;
    UserState session;
    std::string privatePath;
    std::string publicPath;
};

// The body of the pull thread; never throws. Asks the server, then stores
// the answer in one transaction on a connection of its own, each pulled
// conversation and each of its messages in a savepoint. A message refused
// for what it is (a mail nobody can be found for, a change of a conversation
// that is not there, malformed content) is rolled back alone, logged by id
// and skipped; the rest of its conversation is stored. A conversation that
// can never be stored (not an object, an id that makes no conversation,
// group information that is no JSON object) is skipped whole. Any failure a
// later pull can heal (busy database, a group fetch that fails on the link)
// ends the pull with nothing stored, so the next pull asks from the same id.
// A group the server refuses does the same until it has refused three pulls
// in a row within the session; then its conversations are skipped and
// logged, and the rest is stored. Nothing is stored once the session has
// changed.
void ThreadFunc(const PullStart& start);

// Stores the messages of conversations a front end already holds (an array
// of {"conversation_id", "head_img", "msg": [...]}) in one transaction. The
// conversations must exist. A message stored already is skipped; any other
// failure discards the whole call and is returned. Otherwise the result of
// the last message (0 or -205); 0 for an empty array, -1004 for a text that
// is not a JSON array.
int GetUnReadMessageForStart(const std::string& json);

// Sends the read mark of a conversation: the newest id of a message there
// that `userId` did not send (0 when there is none). The request's code, or
// -200 when the lookup failed.
int GetLastUnMailMessageId_01(const std::string& conversationId, const std::string& userId, std::string& id);

namespace detail {

// Pull threads started and not yet ended.
int runningPulls();

} // namespace detail

} // namespace zemto::business
