#pragma once

#include "Exchange.h"
#include "LoopbackServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform_double {

using Handler = std::function<void(Exchange&)>;
using HandlerTable = std::map<std::string, Handler>;

// The messaging server's own state and calls. A connect call (connectIM_01,
// _02, _03) makes the connection it came on the user's persistent link, on
// which tests push messages or raw bytes, or which they drop. Every call is
// checked for its field types and the user's token, and recorded; tests can
// delay replies per call name, queue the batches that the unread pull hands
// out and seed the groups that the group information call knows. Codes and
// other answers are scripted through PlatformDouble::script as for every call.
class MessagingServer {
public:
    // A call the server answered.
    struct Handled {
        Request request;
        short code = 0; // before any script replaced it
    };
    // A message that sendMsg_01 accepted, with the ids it handed back.
    struct SentMessage {
        short kind = 0;
        std::string content;
        unsigned long long firstId = 0;
        unsigned long long secondId = 0;
    };

    explicit MessagingServer(const Codec& codec);

    MessagingServer(const MessagingServer&) = delete;
    MessagingServer& operator=(const MessagingServer&) = delete;

    void registerHandlers(HandlerTable& table);
    // The server stopped reading `connection`; it is no longer the link.
    void connectionClosed(Connection& connection);

    // The persistent link exists.
    bool hasLink() const;
    // Waits until `count` connect calls have made a link since start.
    bool waitForLinks(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    size_t linksMade() const;
    // Sends a PushMessageRequest_01 with `text` on the link; false without one.
    bool push(const std::string& text, const std::string& callName = "pushMessage_01");
    // Sends a packet of any class on the link: (typeName, callName, fields...).
    template <typename... Ts>
    bool sendPacket(const std::string& typeName, const std::string& callName, const Ts&... fields)
    {
        std::vector<uint8_t> packet;
        mivat::buffer::Packet::build(packet, codec_.magic, codec_.crypt, std::string(), codec_.key.get(), typeName,
                                     callName, fields...);
        return sendOnLink(packet);
    }
    // Sends bytes as they are on the link.
    bool sendOnLink(const std::vector<uint8_t>& bytes);
    // Shuts the link down (the client sees it close); false without one.
    bool dropLink();

    // Replies to `callName` go out `delay` after the request arrived.
    void delayReplies(const std::string& callName, std::chrono::milliseconds delay);
    // The next pullUnReadMsgs_01 hands out `json` (batches in order; "[]"
    // once none is left).
    void queuePullBatch(std::string json);
    // The group information getConversationInfo_01 gives for `conversationId`.
    void seedGroup(const std::string& conversationId, std::string information);
    // getConversationInfo_01 for `conversationId` closes its connection
    // without an answer, as a link lost during the call does.
    void dropGroupRequests(const std::string& conversationId);

    // Calls answered so far, oldest first; all of them, or those of one name.
    std::vector<Handled> handled(const std::string& callName = std::string()) const;
    std::vector<SentMessage> sentMessages() const;

private:
    // How a reply class lays its fields out: code and description only; a
    // text after them; two ids between them.
    enum class Shape { Plain, WithText, IdsFirst };

    // Checks the fields after user id and token against `layout` and the
    // token. False when the call is refused; it is then recorded and
    // answered with an empty reply of `shape`.
    bool accept(Exchange& exchange, const std::string& replyClass, const std::vector<const std::type_info*>& layout,
                Shape shape = Shape::Plain);
    void record(const Request& request, short code);
    void pause(const std::string& callName);
    void connect(Exchange& exchange, const std::string& replyClass, const std::vector<const std::type_info*>& layout);

    const Codec& codec_;
    mutable std::mutex lock_;
    mutable std::condition_variable linked_;
    Connection* link_ = nullptr;
    size_t linksMade_ = 0;
    std::map<std::string, std::chrono::milliseconds> delays_;
    std::deque<std::string> pullBatches_;
    std::map<std::string, std::string> groups_;
    std::set<std::string> droppedGroups_;
    std::vector<Handled> handled_;
    std::vector<SentMessage> sent_;
    unsigned long long nextConversation_ = 900001;
    unsigned long long nextMessageId_ = 5000000001ULL;
    unsigned long long nextSequence_ = 1;
};

} // namespace platform_double
