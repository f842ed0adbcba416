/*
 * Gives each call to the messaging server a plain data class that turns members into a packet or
 * decoded values into members. A caller fills a request's public members and calls `serialize`,
 * which hands them to `Message::serialize`; in the other direction, `Message::deserialize` names a
 * reply or push class, and its `setValue` copies the values into members. Nothing here checks a
 * value, so a member left unset goes out as its default, 0 or an empty string. The argument list
 * in `serialize`, not the order of the declarations, decides what is passed on, so the two must be
 * changed together. The classes share no state and take no lock.
 */
#pragma once

// Request, reply and pushed message classes of the messaging server. Every
// request starts with the signed-in user's id and token; the members that
// follow are the fields in wire order. `serialize` writes the packet under
// the class's type name and the call name it is given. Replies are read by
// position through setValue: 0 the code, then the fields of the class.

#include "buffer/Message.h"
#include "common/CodeReply.h"
#include "container/Any.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::business {

// `connectLocked` is a template over the connect requests: it sets `userId` and `token` by name
// from the session snapshot, then lets the caller's `fill` set the rest. A connect request must
// therefore keep these two member names.
struct ConnectIMRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    unsigned long long employeeId = 0;
    short clientType = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        // The qualified call is needed: this class's own `serialize` hides the base's, and an
        // unqualified call would find only the two-parameter one and not compile. The packet holds
        // the session token, which is why `exchangeOnLink` wipes the vector after sending.
        return Message::serialize(out, "ConnectIMRequest_01", callName, userId, token, employeeId,
                                  clientType);
    }
};

struct ConnectIMRequest_02 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    unsigned long long employeeId = 0;
    short clientType = 0;
    // Goes out with a front end's connect only. The receive loop reconnects with
    // ConnectIMRequest_03, which has no field for it.
    std::string text; // the caller's, passed on unchanged

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "ConnectIMRequest_02", callName, userId, token, employeeId,
                                  clientType, text);
    }
};

// The one connect request the receive loop can rebuild by itself: `reconnect` takes the client
// version and device token from the stored globals, and the user id and token from the session as
// it stands at that attempt. It carries no employee id.
struct ConnectIMRequest_03 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    std::string clientVersion;
    short clientType = 0;
    std::string deviceToken;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "ConnectIMRequest_03", callName, userId, token, clientVersion,
                                  clientType, deviceToken);
    }
};

// Travels on a connection of its own, because `disConnectIM_01` has already shut the persistent
// link down when it fills this in.
struct DisConnectIMRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    // Copied from `g_employeeId`, which `connectIM_03` and `connectIM` do not set; after those
    // alone it is still 0.
    unsigned long long employeeId = 0;
    short clientType = 0;
    // Narrowed from the caller's int with a cast, so only values from -32768 to 32767 arrive
    // unchanged: 70000 becomes 70000 - 65536 = 4464.
    short reason = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "DisConnectIMRequest_01", callName, userId, token, employeeId,
                                  clientType, reason);
    }
};

// Sent from a keep-alive thread on a connection of its own, so its reply cannot be taken by the
// receive loop, which reads the persistent link.
struct KeepAliveRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    unsigned long long employeeId = 0;
    short clientType = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "KeepAliveRequest_01", callName, userId, token, employeeId,
                                  clientType);
    }
};

struct CreateConversationRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    std::string conversation; // the caller's description of it

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "CreateConversationRequest_01", callName, userId, token,
                                  conversation);
    }
};

struct GetConversationInfoRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    std::string conversationId;
    unsigned long long value = 0; // the caller's

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "GetConversationInfoRequest_01", callName, userId, token,
                                  conversationId, value);
    }
};

struct SendMsgRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    short kind = 0; // the caller's
    std::string content;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "SendMsgRequest_01", callName, userId, token, kind, content);
    }
};

struct PushMessageAckRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    short kind = 0;               // the caller's
    unsigned long long value = 0; // the caller's

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "PushMessageAckRequest_01", callName, userId, token, kind, value);
    }
};

struct PullUnReadMsgsRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    unsigned long long employeeId = 0;
    short kind = 0; // the caller's
    unsigned long long lastMessageId = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        // The fourth field here is `kind`, where the connect requests have `clientType`. Both are
        // shorts, so a mix-up would compile and send the wrong value.
        return Message::serialize(out, "PullUnReadMsgsRequest_01", callName, userId, token, employeeId,
                                  kind, lastMessageId);
    }
};

struct FlagMessageReadRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    std::string conversationId;
    unsigned long long messageId = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "FlagMessageReadRequest_01", callName, userId, token,
                                  conversationId, messageId);
    }
};

struct NotifyAppStatusRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    // Third on the wire here and in ReportDeviceTokenRequest_01, but fourth in the connect
    // requests, so an argument list cannot be copied from one class to another.
    short clientType = 0;
    short status = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "NotifyAppStatusRequest_01", callName, userId, token, clientType,
                                  status);
    }
};

struct ReportDeviceTokenRequest_01 : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    short clientType = 0;
    std::string deviceToken;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return Message::serialize(out, "ReportDeviceTokenRequest_01", callName, userId, token,
                                  clientType, deviceToken);
    }
};

// The group calls carry one text of the caller's after the user's fields;
// the server (and, for some of them, the local group operations) reads it.
struct TextRequest : mivat::buffer::Message {
    unsigned long long userId = 0;
    std::string token;
    std::string text;

protected:
    // The type name is a parameter because the derived classes share these fields but not their
    // name. Being protected, it can be called only from derived classes, each of which passes its
    // own name.
    bool write(std::vector<uint8_t>& out, const char* typeName, const std::string& callName) const
    {
        return Message::serialize(out, typeName, callName, userId, token, text);
    }
};

// This class and the five after it differ only in the string given to `write`. A new one needs its
// own `serialize` with its own name; a string left over from a copied class would send the packet
// as that other type.
struct AddGroupMembersRequest_01 : TextRequest {
    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return write(out, "AddGroupMembersRequest_01", callName);
    }
};
struct DeleteGroupMembersRequest_01 : TextRequest {
    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return write(out, "DeleteGroupMembersRequest_01", callName);
    }
};
struct ExitGroupRequest_01 : TextRequest {
    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return write(out, "ExitGroupRequest_01", callName);
    }
};
struct GroupRenameRequest_01 : TextRequest {
    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return write(out, "GroupRenameRequest_01", callName);
    }
};
struct GroupNoticeRequest_01 : TextRequest {
    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return write(out, "GroupNoticeRequest_01", callName);
    }
};
struct ConversationTopRequest_01 : TextRequest {
    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const
    {
        return write(out, "ConversationTopRequest_01", callName);
    }
};

// Replies of code and description only. Each is a class of its own because
// the packet's type name must be the class's name.
struct ConnectIMResponse_01 : CodeReply {};
struct ConnectIMResponse_02 : CodeReply {};
// Answers `connectIM_03`, `connectIM` and the receive loop's reconnects alike, since all three
// send ConnectIMRequest_03.
struct ConnectIMResponse_03 : CodeReply {};
struct DisConnectIMResponse_01 : CodeReply {};
struct KeepAliveResponse_01 : CodeReply {};
struct PushMessageAckResponse_01 : CodeReply {};
struct FlagMessageReadResponse_01 : CodeReply {};
struct NotifyAppStatusResponse_01 : CodeReply {};
struct ReportDeviceTokenResponse_01 : CodeReply {};
struct AddGroupMembersResponse_01 : CodeReply {};
struct DeleteGroupMembersResponse_01 : CodeReply {};
struct ExitGroupResponse_01 : CodeReply {};
struct GroupRenameResponse_01 : CodeReply {};
struct GroupNoticeResponse_01 : CodeReply {};
struct ConversationTopResponse_01 : CodeReply {};

// Code, description, conversation id.
struct CreateConversationResponse_01 : CodeReply {
    std::string conversationId;

    void setValue(std::vector<mivat::container::Any>& values)
    {
        // This `setValue` hides the base's, so the base must be called by name; otherwise code and
        // description would never be filled from the reply.
        CodeReply::setValue(values);
        // Position 2 follows code (0) and description (1). `at` throws std::out_of_range when the
        // list is shorter, so even a reply that reports an error must carry a third value.
        conversationId = values.at(2).cast<std::string>();
    }
};

// Code, description, the group's information as JSON text.
struct GetConversationInfoResponse_01 : CodeReply {
    std::string information;

    void setValue(std::vector<mivat::container::Any>& values)
    {
        CodeReply::setValue(values);
        information = values.at(2).cast<std::string>();
    }
};

// Code, description, the unread conversations as JSON text.
struct PullUnReadMsgsResponse_01 : CodeReply {
    std::string messages;

    void setValue(std::vector<mivat::container::Any>& values)
    {
        CodeReply::setValue(values);
        messages = values.at(2).cast<std::string>();
    }
};

// Code, the two ids the server gave the message, then the description.
struct SendMsgResponse_01 : mivat::buffer::Message {
    short code = 0;
    unsigned long long firstId = 0;
    unsigned long long secondId = 0;
    std::string description;

    void setValue(std::vector<mivat::container::Any>& values)
    {
        code = values.at(0).cast<short>();
        firstId = values.at(1).cast<unsigned long long>();
        secondId = values.at(2).cast<unsigned long long>();
        description = values.at(3).cast<std::string>();
    }
};

// What the server pushes on the persistent link, unasked: one text.
struct PushMessageRequest_01 : mivat::buffer::Message {
    std::string text;

    void setValue(std::vector<mivat::container::Any>& values) { text = values.at(0).cast<std::string>(); }
};

} // namespace zemto::business
