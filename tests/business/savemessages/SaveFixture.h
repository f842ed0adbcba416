#pragma once

// The private and public databases of user 1001 (see StoreFixture.h), the
// signed-in user set to 1001, a few employees, and helpers that build
// received conversations and read the messaging tables back.

#include "common/Globals.h"
#include "database/DataBase.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"

#include "../conversations/StoreFixture.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace zemto::test {

// A message object with the keys every message has; `extra` adds or
// replaces members.
inline Json::Value message(const std::string& id, const std::string& from, const std::string& to,
                           const std::string& content = "hello", int type = 0)
{
    Json::Value m(Json::objectValue);
    m["msg_id"] = id;
    m["from_user_id"] = from;
    m["to_user_id"] = to;
    m["msg_type"] = std::to_string(type);
    m["content"] = content;
    m["send_time"] = "1700000000000";
    m["recv_time"] = "1700000000" + id.substr(id.size() > 3 ? id.size() - 3 : 0);
    return m;
}

inline Json::Value conversation(const std::string& id, const std::string& chatType, const Json::Value& msg)
{
    Json::Value c(Json::objectValue);
    if (!id.empty())
        c["conversation_id"] = id;
    c["chat_type"] = chatType;
    c["msg"] = msg;
    return c;
}

inline Json::Value list(std::initializer_list<Json::Value> items)
{
    Json::Value array(Json::arrayValue);
    for (const Json::Value& item : items)
        array.append(item);
    return array;
}

class SaveDatabases : public StoreDatabases {
protected:
    void SetUp() override
    {
        StoreDatabases::SetUp();
        zemto::business::g_userState.userId = 1001;
        sql(privateDb,
            "insert into t_qv_employee(id, user_id, user_name, company_id, name, email) values"
            "(1, 1001, 'me', 1, 'Me', 'me@example.com'),"
            "(2, 100, 'hundred', 1, 'Hundred', 'Hundred@Example.com'),"
            "(3, 200, 'two hundred', 1, 'Two Hundred', 'two@example.com'),"
            "(4, 30, 'thirty', 1, 'Thirty', 'thirty@example.com'),"
            "(5, 40, 'forty', 1, 'Forty', 'forty@example.com'),"
            "(6, '', 'nobody', 1, 'Nobody', 'nobody@example.com')");
    }

    // SaveMessge_01 with empty sizes; `out` receives the mail conversation.
    int save(const Json::Value& json, bool readStatus = false, bool saveFiles = false)
    {
        return saveText(zemto::business::compactJson(json), readStatus, saveFiles);
    }
    int saveText(const std::string& text, bool readStatus = false, bool saveFiles = false)
    {
        return zemto::business::SaveMessge_01(text, "", "", "", readStatus, 0, out, saveFiles);
    }

    std::string conversations() const
    {
        return query(privateDb, "select id, chat_type, user_id, ifnull(nickname, 'NULL'), is_deleted"
                                " from t_im_conversation order by id");
    }
    std::string members(const std::string& conversationId) const
    {
        return query(privateDb, "select user_id, ifnull(nickname, 'NULL') from t_im_conversation_members"
                                " where conversation_id = '" + conversationId + "' order by user_id");
    }
    // Every row of the four messaging tables: the store's whole state.
    std::string snapshot() const
    {
        return query(privateDb, "select * from t_im_conversation order by id") + "\n" +
               query(privateDb, "select * from t_im_conversation_members order by conversation_id, user_id") +
               "\n" + query(privateDb, "select * from t_im_conversation_rel order by conversation_id") + "\n" +
               query(privateDb, "select * from t_im_message order by conversation_id, id");
    }

    std::string out = "untouched";
};

// The same, with the data folder's scratch folder "tmp" made, where received
// voice and picture files lie before the media store takes them.
class MediaDatabases : public SaveDatabases {
protected:
    void SetUp() override
    {
        SaveDatabases::SetUp();
        base = g_basePath;
        tmp = base + "/tmp";
        std::filesystem::create_directories(tmp);
    }

    std::string base;
    std::string tmp;
};

// The stored path of the bytes "abc".
inline const std::string kAbcStored = "/storage/msgs/90/01/900150983cd24fb0d6963f7d28e17f72";

} // namespace zemto::test
