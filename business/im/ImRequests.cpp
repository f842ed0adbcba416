/*
 * Sends the messaging calls, each as one request and one reply over a connection of its own. The
 * public functions hold no protocol steps: each names its request and reply types and its call
 * name, and hands two small lambdas to askMessagingServer, one to fill the request and one to copy
 * out the reply. Calls that carry a single text and return nothing but code and message go through
 * askWithText, which supplies both lambdas. The shared inputs are the server list, the session
 * and, for pulling unread messages, g_employeeId; all are read during the call, so they must be
 * set beforehand.
 */
#include "im/ImRequests.h"

#include "common/BusinessCall.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "im/ImLink.h"
#include "im/ImMessages.h"

namespace zemto::business {

namespace {

// The road of every call: connect to a messaging host, fill the request from
// the session as it is now (`fill` adds the fields after user id and token),
// exchange, and on success take the description and let `apply` write the
// outputs from the reply.
template <typename Req, typename Resp, typename Fill, typename Apply>
int16_t askMessagingServer(const char* callName, std::string& message, CallCompleted done, Fill&& fill,
                           Apply&& apply)
{
    BusinessCall call(callName, message, done);
    // The host list is copied for this call, and the port comes from the call's own settings.
    const int16_t connected = call.toServerList(serverListSnapshot(g_serverList_im), call.settings().imPort);
    if (connected < 0) {
        // Nothing has been asked yet, so the call ends with close() instead of finish(), and
        // `done` is not run.
        call.close();
        return connected;
    }
    // Taken after connecting, so a session change during a slow connect is still picked up. User
    // id, token and whatever `fill` reads come from this one copy and therefore belong together.
    const UserState session = sessionSnapshot();
    Req request;
    request.userId = session.userId;
    request.token = session.token;
    // Must run before the exchange. The lambdas capture the caller's arguments by reference, which
    // holds because both are used before this function returns.
    fill(request, session);

    Resp reply;
    const int16_t code = call.exchange(request, reply);
    // Not the same test as `code >= 0`: with -9 the outputs are written too, although the caller
    // receives a negative result.
    if (takesSuccessPath(code)) {
        // Message and outputs are set before finish(), so a `done` callback already finds them in
        // place.
        message = reply.description;
        apply(reply);
    }
    // Reached on success and failure alike once a host was connected, so every exchange ends here.
    return call.finish(code);
}

// A request of one caller's text whose reply has no outputs.
template <typename Req, typename Resp>
int16_t askWithText(const char* callName, const std::string& text, std::string& message, CallCompleted done)
{
    // Req and Resp are named explicitly because no argument mentions them. Any Req used here needs
    // a `text` member that accepts a string; the empty reply lambda means only code and message
    // come back.
    return askMessagingServer<Req, Resp>(
        callName, message, done, [&](Req& request, const UserState&) { request.text = text; },
        [](const Resp&) {});
}

} // namespace

int16_t createConversation_01(const std::string& conversation, std::string& conversationId,
                              std::string& message, CallCompleted done)
{
    using Req = CreateConversationRequest_01;
    using Resp = CreateConversationResponse_01;
    // The new conversation's id comes only from the reply, so test the result before using
    // conversationId: after a failure it still holds the caller's earlier text.
    return askMessagingServer<Req, Resp>(
        "createConversation_01", message, done,
        [&](Req& request, const UserState&) { request.conversation = conversation; },
        [&](const Resp& reply) { conversationId = reply.conversationId; });
}

int16_t getConversationInfo_01(const std::string& conversationId, unsigned long long value,
                               std::string& information, std::string& message, CallCompleted done)
{
    using Req = GetConversationInfoRequest_01;
    using Resp = GetConversationInfoResponse_01;
    // Id and number are sent as given, with no check here; the information text is handed back
    // unparsed.
    return askMessagingServer<Req, Resp>(
        "getConversationInfo_01", message, done,
        [&](Req& request, const UserState&) {
            request.conversationId = conversationId;
            request.value = value;
        },
        [&](const Resp& reply) { information = reply.information; });
}

int16_t sendMsg_01(short kind, const std::string& content, unsigned long long& firstId,
                   unsigned long long& secondId, std::string& message, CallCompleted done)
{
    using Req = SendMsgRequest_01;
    using Resp = SendMsgResponse_01;
    // Both ids are written together or not at all, so a caller never sees one new id beside an old
    // one.
    return askMessagingServer<Req, Resp>(
        "sendMsg_01", message, done,
        [&](Req& request, const UserState&) {
            request.kind = kind;
            request.content = content;
        },
        [&](const Resp& reply) {
            firstId = reply.firstId;
            secondId = reply.secondId;
        });
}

int16_t pushMessageAck_01(short kind, unsigned long long value, std::string& message, CallCompleted done)
{
    using Req = PushMessageAckRequest_01;
    using Resp = PushMessageAckResponse_01;
    // Kind and value go out unchanged. The reply carries no outputs, so the result code alone
    // tells whether the acknowledgement was accepted.
    return askMessagingServer<Req, Resp>(
        "pushMessageAck_01", message, done,
        [&](Req& request, const UserState&) {
            request.kind = kind;
            request.value = value;
        },
        [](const Resp&) {});
}

// Mind the argument order: the output `messages` stands between two inputs, and `message` after
// them is the description.
int16_t pullUnReadMsgs_01(short kind, std::string& messages, unsigned long long lastMessageId,
                          std::string& message, CallCompleted done)
{
    using Req = PullUnReadMsgsRequest_01;
    using Resp = PullUnReadMsgsResponse_01;
    return askMessagingServer<Req, Resp>(
        "pullUnReadMsgs_01", message, done,
        [&](Req& request, const UserState&) {
            // Read from the global when the request is filled, not from the session copy, so it is
            // not tied to the same moment as user id and token.
            request.employeeId = g_employeeId;
            request.kind = kind;
            request.lastMessageId = lastMessageId;
        },
        [&](const Resp& reply) { messages = reply.messages; });
}

int16_t flagMessageRead_01(const std::string& conversationId, unsigned long long messageId,
                           std::string& message, CallCompleted done)
{
    using Req = FlagMessageReadRequest_01;
    using Resp = FlagMessageReadResponse_01;
    return askMessagingServer<Req, Resp>(
        "flagMessageRead_01", message, done,
        [&](Req& request, const UserState&) {
            request.conversationId = conversationId;
            request.messageId = messageId;
        },
        [](const Resp&) {});
}

// Small negative values survive the narrowing: -1 becomes 65535 as uint16_t and -1 again as short.
// Values from 32768 to 65535 turn negative: 40000 goes out as -25536.
int16_t notifyAppStatus_01(int status, std::string& message, CallCompleted done)
{
    using Req = NotifyAppStatusRequest_01;
    using Resp = NotifyAppStatusResponse_01;
    return askMessagingServer<Req, Resp>(
        "notifyAppStatus_01", message, done,
        [&](Req& request, const UserState& session) {
            request.clientType = session.clientType;
            // Only the low 16 bits go out (65537 is sent as 1).
            request.status = static_cast<short>(static_cast<uint16_t>(static_cast<unsigned int>(status)));
        },
        [](const Resp&) {});
}

int16_t reportDeviceToken_01(const std::string& deviceToken, std::string& message, CallCompleted done)
{
    using Req = ReportDeviceTokenRequest_01;
    using Resp = ReportDeviceTokenResponse_01;
    return askMessagingServer<Req, Resp>(
        "reportDeviceToken_01", message, done,
        [&](Req& request, const UserState& session) {
            // The client type comes from the same session copy as the user id, so the device token
            // is reported under a matching pair.
            request.clientType = session.clientType;
            request.deviceToken = deviceToken;
        },
        [](const Resp&) {});
}

int16_t addGroupMembers_01(const std::string& request, std::string& message, CallCompleted done)
{
    // The text is forwarded as it stands; a malformed one is not caught here but shows only in the
    // result code.
    return askWithText<AddGroupMembersRequest_01, AddGroupMembersResponse_01>("addGroupMembers_01", request,
                                                                              message, done);
}

int16_t deleteGroupMembers_01(const std::string& request, std::string& message, CallCompleted done)
{
    return askWithText<DeleteGroupMembersRequest_01, DeleteGroupMembersResponse_01>("deleteGroupMembers_01",
                                                                                    request, message, done);
}

int16_t exitGroup_01(const std::string& conversationId, std::string& message, CallCompleted done)
{
    // Here the single text is the bare conversation id, not a composed request as in testIM's
    // rename.
    return askWithText<ExitGroupRequest_01, ExitGroupResponse_01>("exitGroup_01", conversationId, message,
                                                                  done);
}

int16_t groupRename_01(const std::string& request, std::string& message, CallCompleted done)
{
    // testIM shows the form of the text: a JSON object with "conversation_id" and "new_name".
    return askWithText<GroupRenameRequest_01, GroupRenameResponse_01>("groupRename_01", request, message,
                                                                      done);
}

int16_t groupNotice_01(const std::string& request, std::string& message, CallCompleted done)
{
    return askWithText<GroupNoticeRequest_01, GroupNoticeResponse_01>("groupNotice_01", request, message,
                                                                      done);
}

int16_t conversationTop_01(const std::string& request, std::string& message, CallCompleted done)
{
    return askWithText<ConversationTopRequest_01, ConversationTopResponse_01>("conversationTop_01", request,
                                                                              message, done);
}

int16_t testIM()
{
    std::string message;
    // Runs the whole path, so server list and session must be ready. `done` stays at its null
    // default, and the description is dropped with the local message.
    return groupRename_01("{\"conversation_id\":\"100001_100002\",\"new_name\":\"testName2\"}", message);
}

} // namespace zemto::business
