#include "message/ConversationList.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"
#include "message/StoreValues.h"
#include "message/StoredIds.h"

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;
using zemto::DB::RowMap;

// The two statements share their shape. `conv` picks, per conversation, the
// newest message (by recv_time, then the larger id as unsigned; the index on
// t_im_message(conversation_id, recv_time) serves it), the unread count and
// the fallback member; `withMessage` reads that message and its partner, who
// counts only as a member of the conversation. Every join is on a unique key
// or a scalar subquery, so no row repeats. ?1 is the signed-in user.
#define ZEMTO_PARTNER_STEP                                                                         \
    "withMessage AS MATERIALIZED ("                                                                \
    " SELECT conv.*, " ZEMTO_ID_TEXT("m.id") " AS msg_id,"                                          \
    "  m.msg_type AS msg_type, m.content AS msg_content,"                                          \
    "  m.recv_time AS msg_recv, m.send_status AS send_status,"                                     \
    "  (SELECT p.user_id FROM t_im_conversation_members AS p WHERE p.conversation_id = conv.cid"   \
    "    AND p.user_id = CASE WHEN m.from_user_id = ?1 THEN m.to_user_id ELSE m.from_user_id END)" \
    "   AS partner"                                                                                \
    " FROM conv LEFT JOIN t_im_message AS m ON m.rowid = conv.newest) "

#define ZEMTO_COUNTS                                                                               \
    " (SELECT count(*) FROM t_im_message AS m WHERE m.conversation_id = " ZEMTO_STORED_ID("c.id")   \
    "   AND m.read_status = 0) AS unread,"                                                         \
    " (SELECT min(f.user_id) FROM t_im_conversation_members AS f WHERE f.conversation_id = c.id"   \
    "   AND f.user_id <> ?1) AS fallback"

// The list: newest message neither mail (3) nor system (8). Without one the
// row shows the conversation's last visit time and its fallback member. The
// partner's name comes from the employee mirror, where a user may have one
// row per company: the lowest row id decides.
const char* const kListSql =
    "WITH conv AS MATERIALIZED ("
    " SELECT c.id AS cid, c.name AS cname, c.chat_type AS ctype, c.last_visit_time AS visit,"
    " (SELECT m.rowid FROM t_im_message AS m WHERE m.conversation_id = " ZEMTO_STORED_ID("c.id")
    "   AND m.msg_type NOT IN (3, 8) ORDER BY m.recv_time DESC, m.id < 0 DESC, m.id DESC LIMIT 1)"
    "   AS newest,"
    ZEMTO_COUNTS
    " FROM t_im_conversation AS c WHERE c.is_deleted = 0), "
    ZEMTO_PARTNER_STEP
    "SELECT w.cid AS id, w.cname AS conversation_name, w.ctype AS chat_type,"
    " CASE WHEN w.newest IS NULL THEN w.visit ELSE w.msg_recv END AS recv_time,"
    " ifnull(w.partner, w.fallback) AS user_id,"
    " CASE WHEN w.partner IS NOT NULL THEN e.user_name ELSE"
    "  (SELECT f.nickname FROM t_im_conversation_members AS f WHERE f.conversation_id = w.cid"
    "    AND f.user_id = w.fallback) END AS name,"
    " (SELECT h.head_image FROM publicDb.t_head_image AS h WHERE h.id = w.partner) AS head_image,"
    " w.msg_type AS msg_type, w.msg_content AS msg_content, w.send_status AS send_status,"
    " w.msg_id AS msg_id, w.unread AS count, ifnull(r.top, 0) AS top, w.partner AS emplyoee_id_is_null"
    " FROM withMessage AS w"
    " LEFT JOIN (SELECT user_id, user_name, min(id) FROM t_qv_employee GROUP BY user_id) AS e"
    "  ON e.user_id = w.partner"
    " LEFT JOIN t_im_conversation_rel AS r ON r.conversation_id = w.cid"
    " ORDER BY top DESC, recv_time DESC, id";

// One conversation (?2): mails count as the newest message; no fallback for
// the time or the partner; the name falls back to the employee name of the
// partner, then to that of the fallback member.
const char* const kSingleSql =
    "WITH conv AS MATERIALIZED ("
    " SELECT c.id AS cid, c.name AS cname, c.chat_type AS ctype,"
    " (SELECT m.rowid FROM t_im_message AS m WHERE m.conversation_id = " ZEMTO_STORED_ID("c.id")
    "   AND m.msg_type <> 8 ORDER BY m.recv_time DESC, m.id < 0 DESC, m.id DESC LIMIT 1)"
    "   AS newest,"
    ZEMTO_COUNTS
    " FROM t_im_conversation AS c WHERE c.id = ?2 AND c.is_deleted = 0), "
    ZEMTO_PARTNER_STEP
    "SELECT w.cid AS id, w.cname AS conversation_name, w.ctype AS chat_type,"
    " w.msg_recv AS recv_time, w.partner AS user_id,"
    " ifnull(nullif((SELECT CASE WHEN ifnull(e.user_name, '') = '' THEN e.name ELSE e.user_name END"
    "  FROM t_qv_employee AS e WHERE e.user_id = w.partner ORDER BY e.id LIMIT 1), ''),"
    "  (SELECT e.user_name FROM t_qv_employee AS e WHERE e.user_id = w.fallback"
    "   ORDER BY e.id LIMIT 1)) AS name,"
    " (SELECT h.head_image FROM publicDb.t_head_image AS h WHERE h.id = w.partner) AS head_image,"
    " w.msg_type AS msg_type, w.msg_content AS msg_content, w.send_status AS send_status,"
    " w.msg_id AS msg_id, w.unread AS count, r.notice AS notice, w.partner AS emplyoee_id_is_null"
    " FROM withMessage AS w LEFT JOIN t_im_conversation_rel AS r ON r.conversation_id = w.cid";

#undef ZEMTO_PARTNER_STEP
#undef ZEMTO_COUNTS

const char* const kMemberHeadImagesSql =
    "SELECT mb.user_id AS user_id,"
    " (SELECT h.head_image FROM publicDb.t_head_image AS h WHERE h.id = mb.user_id) AS head_image"
    " FROM t_im_conversation_members AS mb WHERE mb.conversation_id = ?"
    " ORDER BY mb.join_time, mb.user_id LIMIT 9";

constexpr int64_t kSingleChat = 0;
constexpr int64_t kGroupChat = 1;
constexpr int64_t kTextMessage = 0;
constexpr int64_t kMailMessage = 3;

// What the list shows for the newest message: a text message its text, the
// other kinds a fixed label, a mail its label followed by its subject.
std::string messageSummary(const RowMap& row)
{
    if (columnText(row, "msg_id").empty())
        return "";
    static const char* const labels[] = {"", "[语音]", "[图片]", "[邮件]", "[视频]",
                                         "[文件]", "[位置]", "[名片]", "[系统消息]"};
    int64_t type = -1;
    if (!parseDecimal(columnText(row, "msg_type"), type) || type < 0 || type > 8)
        return "[其他]";
    const std::string content = columnText(row, "msg_content");
    if (type == kTextMessage)
        return content;
    if (type == kMailMessage)
        return labels[type] + content;
    return labels[type];
}

// A column that shows "0" where the row has nothing.
std::string columnOrZero(const RowMap& row, const char* column)
{
    const std::string text = columnText(row, column);
    return text.empty() ? "0" : text;
}

// Turns the rows of either statement into entries; `list` selects "top"
// over "notice". -200 when a group's member pictures cannot be read.
int appendEntries(CDataBase& db, const RowList& rows, bool list, Json::Value& value)
{
    for (const auto& pointer : rows) {
        const RowMap& row = *pointer;
        int64_t chatType = 0; // NULL, or anything not a number, counts as a single chat
        parseDecimal(columnText(row, "chat_type"), chatType);

        Json::Value entry(Json::objectValue);
        std::string id;
        std::string name;
        if (chatType == kGroupChat) {
            id = columnText(row, "id");
            name = columnText(row, "conversation_name");
            Json::Value pictures;
            if (GetConversationMemberHeadImages(db, id, pictures) != 0)
                return DatabaseError;
            entry["member_head_images"] = pictures;
        } else if (chatType == kSingleChat) {
            if (columnText(row, "emplyoee_id_is_null").empty())
                continue;
            id = columnText(row, "id");
            name = columnText(row, "name");
        }
        entry["conversation_id"] = id;
        entry["conversation_name"] = name.empty() ? g_zemtoDefalutName : name;
        entry["to_user_id"] = columnText(row, "user_id");
        entry["head_img"] = columnText(row, "head_image");
        Json::Value message(Json::objectValue);
        message["content"] = messageSummary(row);
        message["recv_time"] = columnText(row, "recv_time");
        message["send_status"] = columnOrZero(row, "send_status");
        message["msg_id"] = columnOrZero(row, "msg_id");
        entry["msg"] = message;
        if (list)
            entry["top"] = columnOrZero(row, "top");
        else
            entry["notice"] = columnText(row, "notice");
        entry["unread_num"] = columnOrZero(row, "count");
        entry["chat_type"] = Json::Int64(chatType);
        value.append(entry);
    }
    return 0;
}

} // namespace

int GetConversationMemberHeadImages(CDataBase& db, const std::string& conversationId, Json::Value& value)
{
    RowList rows;
    if (db.execSql(kMemberHeadImagesSql, rows, {conversationId}) != 0)
        return DatabaseError;
    constructJsonArrayValueHasNull(rows, value);
    return 0;
}

int GetConversationsJson(CDataBase& db, Json::Value& value, const std::string& userId)
{
    RowList rows;
    if (db.execSql(kListSql, rows, {userId}) != 0)
        return DatabaseError;
    return appendEntries(db, rows, true, value);
}

int GetConversationJson(CDataBase& db, Json::Value& value, const std::string& userId,
                        const std::string& conversationId)
{
    RowList rows;
    if (db.execSql(kSingleSql, rows, {userId, conversationId}) != 0)
        return DatabaseError;
    return appendEntries(db, rows, false, value);
}

int GetConversations_01(std::string& result, const std::string& userId, const std::string& conversationId)
{
    CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    // Entries go into a value of their own, so a failure part-way drops them.
    Json::Value entries(Json::arrayValue);
    const int status = conversationId == "-1" ? GetConversationsJson(db, entries, userId)
                                              : GetConversationJson(db, entries, userId, conversationId);
    if (status != 0)
        return status;
    result = JsonValueToString(entries);
    return 0;
}

} // namespace zemto::business
