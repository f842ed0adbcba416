/*
 * Answers the client's messaging calls and keeps records and settings through which a caller can
 * inspect or steer them. A request first passes accept(), which checks its fields and login and
 * answers refusals itself; a good one is normally recorded, held back by any delay set for its
 * call, and answered. A connect call also makes its connection the link that sendOnLink() and
 * dropLink() use until connectionClosed() clears it. lock_ guards this shared data, and handlers
 * release it before they call record() or pause(), which take it themselves, and before they
 * reply.
 */
#include "MessagingServer.h"

#include <thread>
#include <typeinfo>

namespace platform_double {

namespace {

constexpr short kMalformed = -100;
constexpr short kTokenInvalid = -5;
constexpr short kNoSuchGroup = -12;

// Shorthand for the field layouts below. Types are compared exactly, so an int where a layout says
// short makes the request malformed.
const std::type_info& U64 = typeid(unsigned long long);
const std::type_info& Short = typeid(short);
const std::type_info& Text = typeid(std::string);

// The id of the group that every double starts with; the seeded user and a
// colleague are its members.
const char* const kSeededGroup = "800001";

} // namespace

MessagingServer::MessagingServer(const Codec& codec) : codec_(codec)
{
    groups_[kSeededGroup] =
        "{\"chat_type\":\"1\",\"conversation_member\":[{\"member_user_id\":\"100001\",\"nickname\":\"张三\"},"
        "{\"member_user_id\":\"100002\",\"nickname\":\"李四\"}],\"conversation_name\":\"产品组\","
        "\"conversation_rel\":{\"notice\":\"\",\"top\":\"0\"},\"create_user_id\":\"100001\"}";
}

void MessagingServer::registerHandlers(HandlerTable& table)
{
    // A layout lists just the fields after user id and token, so this request has four fields in
    // all.
    table["connectIM_01"] = [this](Exchange& e) { connect(e, "ConnectIMResponse_01", {&U64, &Short}); };
    table["connectIM_02"] = [this](Exchange& e) { connect(e, "ConnectIMResponse_02", {&U64, &Short, &Text}); };
    table["connectIM_03"] = [this](Exchange& e) { connect(e, "ConnectIMResponse_03", {&Text, &Short, &Text}); };

    // Calls answered with code and description alone.
    const std::vector<std::pair<std::string, std::pair<std::string, std::vector<const std::type_info*>>>> plain = {
        {"keepAlive_01", {"KeepAliveResponse_01", {&U64, &Short}}},
        {"pushMessageAck_01", {"PushMessageAckResponse_01", {&Short, &U64}}},
        {"flagMessageRead_01", {"FlagMessageReadResponse_01", {&Text, &U64}}},
        {"notifyAppStatus_01", {"NotifyAppStatusResponse_01", {&Short, &Short}}},
        {"reportDeviceToken_01", {"ReportDeviceTokenResponse_01", {&Short, &Text}}},
        {"addGroupMembers_01", {"AddGroupMembersResponse_01", {&Text}}},
        {"deleteGroupMembers_01", {"DeleteGroupMembersResponse_01", {&Text}}},
        {"exitGroup_01", {"ExitGroupResponse_01", {&Text}}},
        {"groupRename_01", {"GroupRenameResponse_01", {&Text}}},
        {"groupNotice_01", {"GroupNoticeResponse_01", {&Text}}},
        {"conversationTop_01", {"ConversationTopResponse_01", {&Text}}},
    };
    // Apart from the plain calls because of its own description. The link is not touched here; it
    // is cleared when the connection closes.
    table["disConnectIM_01"] = [this](Exchange& e) {
        if (accept(e, "DisConnectIMResponse_01", {&U64, &Short, &Short})) {
            record(e.request(), 0);
            pause(e.request().callName);
            e.reply("DisConnectIMResponse_01", 0, "已断开");
        }
    };
    for (const auto& [callName, answer] : plain) {
        // Copied into the handler, which lives on in the table after `plain` is gone.
        const std::string replyClass = answer.first;
        const std::vector<const std::type_info*> layout = answer.second;
        table[callName] = [this, replyClass, layout](Exchange& e) {
            if (accept(e, replyClass, layout)) {
                record(e.request(), 0);
                pause(e.request().callName);
                e.reply(replyClass, 0, "成功");
            }
        };
    }

    table["createConversation_01"] = [this](Exchange& e) {
        if (!accept(e, "CreateConversationResponse_01", {&Text}, Shape::WithText)) {
            return;
        }
        std::string id;
        {
            std::lock_guard<std::mutex> lock(lock_);
            // Taken under the lock, so two connections that create conversations at once get
            // different ids.
            id = std::to_string(nextConversation_++);
        }
        record(e.request(), 0);
        pause(e.request().callName);
        e.reply("CreateConversationResponse_01", 0, "创建成功", id);
    };

    table["getConversationInfo_01"] = [this](Exchange& e) {
        if (!accept(e, "GetConversationInfoResponse_01", {&Text, &U64}, Shape::WithText)) {
            return;
        }
        // Index 2 is the first field after user id and token. accept() has checked its type, so
        // the optional holds a value.
        const std::string id = *e.request().get<std::string>(2);
        std::optional<std::string> information;
        bool dropped = false;
        {
            std::lock_guard<std::mutex> lock(lock_);
            dropped = droppedGroups_.count(id) != 0;
            const auto it = groups_.find(id);
            if (it != groups_.end()) {
                information = it->second;
            }
        }
        // Wins even when the group is known. The client sees the link close instead of an answer,
        // and the request does not show up in handled().
        if (dropped) {
            e.connection().close();
            return;
        }
        const short code = information ? 0 : kNoSuchGroup;
        record(e.request(), code);
        pause(e.request().callName);
        e.reply("GetConversationInfoResponse_01", code, information ? "成功" : "会话不存在",
                information.value_or(std::string()));
    };

    table["sendMsg_01"] = [this](Exchange& e) {
        if (!accept(e, "SendMsgResponse_01", {&Short, &Text}, Shape::IdsFirst)) {
            return;
        }
        SentMessage sent;
        sent.kind = *e.request().get<short>(2);
        sent.content = *e.request().get<std::string>(3);
        {
            std::lock_guard<std::mutex> lock(lock_);
            // Both ids and the entry are taken under one lock, so sent_ stays in the order of the
            // ids even when several connections send.
            sent.firstId = nextMessageId_++;
            sent.secondId = nextSequence_++;
            sent_.push_back(sent);
        }
        record(e.request(), 0);
        pause(e.request().callName);
        e.replyDescriptionLast("SendMsgResponse_01", 0, "发送成功", sent.firstId, sent.secondId);
    };

    table["pullUnReadMsgs_01"] = [this](Exchange& e) {
        if (!accept(e, "PullUnReadMsgsResponse_01", {&U64, &Short, &U64}, Shape::WithText)) {
            return;
        }
        // The answer when nothing is queued. Otherwise each pull takes the oldest batch, and a
        // batch is handed out once.
        std::string batch = "[]";
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (!pullBatches_.empty()) {
                batch = std::move(pullBatches_.front());
                pullBatches_.pop_front();
            }
        }
        record(e.request(), 0);
        pause(e.request().callName);
        e.reply("PullUnReadMsgsResponse_01", 0, "成功", batch);
    };
}

bool MessagingServer::accept(Exchange& exchange, const std::string& replyClass,
                             const std::vector<const std::type_info*>& layout, Shape shape)
{
    const Request& request = exchange.request();
    // The count is checked first: a layout of three types needs exactly five fields. That keeps
    // the index in the loop below in range.
    bool wellFormed = request.fields.size() == layout.size() + 2 && request.get<unsigned long long>(0) &&
                      request.get<std::string>(1);
    for (size_t i = 0; wellFormed && i < layout.size(); ++i) {
        wellFormed = request.fields[i + 2].type() == *layout[i];
    }
    short code = 0;
    std::string description;
    if (!wellFormed) {
        code = kMalformed;
        description = "请求格式错误";
    } else {
        // Reached with a well-formed request only, so the dereferences below hold. The state's
        // mutex is released before record() takes lock_, so the two are not held together here.
        PlatformState& state = exchange.state();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (*request.get<unsigned long long>(0) != state.user.userId || *request.get<std::string>(1) != state.user.token) {
            code = kTokenInvalid;
            description = "登录已失效";
        }
    }
    if (code == 0) {
        return true;
    }
    // Refusals are recorded with their code and delayed just like successes.
    record(request, code);
    pause(request.callName);
    // A refusal keeps the field count of the class's normal reply: an empty text or two zero ids
    // stand where the values would be.
    switch (shape) {
    case Shape::Plain:
        exchange.reply(replyClass, code, description);
        break;
    case Shape::WithText:
        exchange.reply(replyClass, code, description, std::string());
        break;
    case Shape::IdsFirst:
        exchange.replyDescriptionLast(replyClass, code, description, 0ULL, 0ULL);
        break;
    }
    return false;
}

void MessagingServer::connect(Exchange& exchange, const std::string& replyClass,
                              const std::vector<const std::type_info*>& layout)
{
    if (!accept(exchange, replyClass, layout)) {
        return;
    }
    // Recorded before the link is announced, so a caller that waitForLinks() wakes already finds
    // this call in handled().
    record(exchange.request(), 0);
    {
        std::lock_guard<std::mutex> lock(lock_);
        // A newer connect replaces the older link. It is set before the reply goes out, so a
        // client that has read the reply is already reachable.
        link_ = &exchange.connection();
        ++linksMade_;
    }
    linked_.notify_all();
    pause(exchange.request().callName);
    exchange.reply(replyClass, 0, "连接成功");
}

void MessagingServer::record(const Request& request, short code)
{
    std::lock_guard<std::mutex> lock(lock_);
    handled_.push_back({request, code});
}

void MessagingServer::pause(const std::string& callName)
{
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard<std::mutex> lock(lock_);
        const auto it = delays_.find(callName);
        if (it != delays_.end()) {
            delay = it->second;
        }
    }
    // Sleeps without the lock, so calls on other connections go on. Later requests on this
    // connection wait, as its own thread is the one sleeping.
    if (delay.count() > 0) {
        std::this_thread::sleep_for(delay);
    }
}

void MessagingServer::connectionClosed(Connection& connection)
{
    std::lock_guard<std::mutex> lock(lock_);
    // After a reconnect the old connection may close late; the comparison keeps it from clearing
    // the newer link.
    if (link_ == &connection) {
        link_ = nullptr;
    }
}

bool MessagingServer::hasLink() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return link_ != nullptr;
}

bool MessagingServer::waitForLinks(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(lock_);
    // Counts connects since the start, not open links: after one connect and a drop, a count of 2
    // waits for the reconnect. It returns at once if the count is already reached, and false when
    // the limit passes first.
    return linked_.wait_for(lock, limit, [&] { return linksMade_ >= count; });
}

size_t MessagingServer::linksMade() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return linksMade_;
}

bool MessagingServer::push(const std::string& text, const std::string& callName)
{
    return sendPacket("PushMessageRequest_01", callName, text);
}

bool MessagingServer::sendOnLink(const std::vector<uint8_t>& bytes)
{
    // The lock keeps the link's Connection alive while the bytes go out: its
    // thread calls connectionClosed before it goes away.
    std::lock_guard<std::mutex> lock(lock_);
    return link_ != nullptr && link_->send(bytes);
}

bool MessagingServer::dropLink()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (link_ == nullptr) {
        return false;
    }
    // This shuts the socket down and no more. link_ is cleared later by connectionClosed(), on the
    // connection's thread, once this lock is free.
    link_->close();
    return true;
}

void MessagingServer::delayReplies(const std::string& callName, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Replaces an earlier delay for the call, and zero lifts it. A reply that is already sleeping
    // keeps the delay it read.
    delays_[callName] = delay;
}

void MessagingServer::queuePullBatch(std::string json)
{
    std::lock_guard<std::mutex> lock(lock_);
    pullBatches_.push_back(std::move(json));
}

void MessagingServer::seedGroup(const std::string& conversationId, std::string information)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Replaces the text of a known id, the group present from the start included. The text is
    // handed to clients as it stands, without a check.
    groups_[conversationId] = std::move(information);
}

void MessagingServer::dropGroupRequests(const std::string& conversationId)
{
    std::lock_guard<std::mutex> lock(lock_);
    droppedGroups_.insert(conversationId);
}

std::vector<MessagingServer::Handled> MessagingServer::handled(const std::string& callName) const
{
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<Handled> found;
    for (const Handled& entry : handled_) {
        // An empty name selects every call. The entries come back as copies in the order they were
        // recorded, refusals among them.
        if (callName.empty() || entry.request.callName == callName) {
            found.push_back(entry);
        }
    }
    return found;
}

std::vector<MessagingServer::SentMessage> MessagingServer::sentMessages() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return sent_;
}

} // namespace platform_double
