#pragma once

#include "LoopbackServer.h"
#include "PlatformState.h"
#include "Script.h"

#include "buffer/CryptType.h"
#include "buffer/Packet.h"
#include "container/Any.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace mivat::crypto {
class RSAKeyInfo;
}

namespace platform_double {

// Which of the double's servers a request reached.
enum class Server { Authentication, Cloud, Messaging };

const char* serverName(Server server);

// One decoded request as the double received it.
struct Request {
    Server server = Server::Authentication;
    std::string typeName;
    std::string callName;
    std::vector<mivat::container::Any> fields;
    // The packet as it came over the wire, frame header included.
    std::vector<uint8_t> packet;

    // Field `index` when it is there and of type T exactly.
    template <typename T>
    std::optional<T> get(size_t index) const
    {
        if (index >= fields.size() || fields[index].type() != typeid(T)) {
            return std::nullopt;
        }
        return fields[index].cast<T>();
    }
};

// How the double encodes and decodes packets. With RSA the key is the
// private one: it recovers request bodies and builds reply bodies that the
// client's public key opens.
struct Codec {
    uint16_t magic = 0;
    mivat::buffer::CryptType crypt = mivat::buffer::CryptType::None;
    std::shared_ptr<const mivat::crypto::RSAKeyInfo> key;
};

// A request in the hands of its handler: the request, the shared state, and
// the way back. The handler answers once with reply(); the script of the
// call may change the code, the description or the type name on the way,
// or cut the packet short.
class Exchange {
public:
    Exchange(const Request& request, const Script& script, const Codec& codec, Connection& connection,
             PlatformState& state)
        : request_(request), script_(script), codec_(codec), connection_(connection), state_(state)
    {
    }

    const Request& request() const { return request_; }
    PlatformState& state() { return state_; }

    // Sends a reply of class `typeName` with the fields (code, description,
    // rest...), the request's call name as its call name.
    template <typename... Ts>
    void reply(const std::string& typeName, short code, const std::string& description,
               const Ts&... rest)
    {
        std::vector<uint8_t> packet;
        mivat::buffer::Packet::build(packet, codec_.magic, codec_.crypt, std::string(), codec_.key.get(),
                                     replyTypeName(typeName), request_.callName, script_.code.value_or(code),
                                     script_.description.value_or(description), rest...);
        deliver(packet);
    }

    // As reply(), for a class whose description comes last: (code, middle...,
    // description).
    template <typename... Ts>
    void replyDescriptionLast(const std::string& typeName, short code, const std::string& description,
                              const Ts&... middle)
    {
        std::vector<uint8_t> packet;
        mivat::buffer::Packet::build(packet, codec_.magic, codec_.crypt, std::string(), codec_.key.get(),
                                     replyTypeName(typeName), request_.callName, script_.code.value_or(code),
                                     middle..., script_.description.value_or(description));
        deliver(packet);
    }

    // The connection the request came on.
    Connection& connection() { return connection_; }

private:
    std::string replyTypeName(const std::string& typeName) const;
    void deliver(std::vector<uint8_t>& packet);

    const Request& request_;
    const Script& script_;
    const Codec& codec_;
    Connection& connection_;
    PlatformState& state_;
};

} // namespace platform_double
