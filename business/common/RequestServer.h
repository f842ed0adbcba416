#pragma once

#include "buffer/Message.h"
#include "common/ResultCodes.h"
#include "common/Wipe.h"
#include "net/Client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemto::business {

// One exchange of a request for a reply on `client`: serialise the request
// under `command` as its call name, connect when needed, send, read one
// framed reply, decode it as Resp. Returns the reply's code; a negative code
// also puts the reply's description into `message`.
//
// Failures made here: -1001 connect (socket discarded), -1002 send, -1003
// receive (both close the client), -1004 a reply that is not a decodable
// Resp (the client is closed as well, since the link's state is in doubt).
// On these `message` and `response` keep what they held. A client without
// keep-alive is closed after every reply; a keep-alive client stays
// connected after a good exchange.
//
// Req has `serialize(std::vector<uint8_t>&, const std::string&)`; Resp is a
// reply class with members `code` (short) and `description` (text).
template <typename Req, typename Resp>
int16_t _requestServer(Req& request, Resp& response, const std::string& command,
                       mivat::net::Client& client, std::string& message)
{
    // A request that cannot be built leaves the packet empty, which the send
    // below refuses.
    std::vector<uint8_t> packet;
    request.serialize(packet, command);

    if (client.connect() < 0) {
        client.reset();
        return kConnectFailed;
    }
    const bool sent = client.send(packet) > 0;
    // Without encryption the packet holds the request's texts (passwords,
    // tokens) in the clear.
    wipe(packet);
    if (!sent) {
        client.close();
        return kSendFailed;
    }
    std::vector<uint8_t> received;
    if (client.receive(received, 0) <= 0) {
        client.close();
        return kReceiveFailed;
    }
    if (!client.isKeepAlive()) {
        client.close();
    }

    std::string callName;
    std::optional<Resp> decoded =
        mivat::buffer::Message::deserialize<Resp>(received.data(), received.size(), callName);
    if (!decoded) {
        client.close();
        return kUndecodableReply;
    }
    response = std::move(*decoded);
    const int16_t code = response.code;
    if (code < 0) {
        message = response.description;
    }
    return code;
}

} // namespace zemto::business
