#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "buffer/CryptType.h"
#include "buffer/Packet.h"
#include "container/Any.h"

namespace mivat::crypto {
class RSAKeyInfo;
}

namespace mivat::buffer {

// Process-wide protocol settings. Written once by Message::settings at
// start-up, before any thread encodes or decodes; only read afterwards, so
// encodes and decodes need no lock. Never destroyed, so that a detached
// thread may still encode or decode while the process exits.
extern uint16_t _magic;
extern CryptType _crypt;
extern std::string& _key;
extern std::shared_ptr<const crypto::RSAKeyInfo>& _rsaKey;

// Base of every request and reply class. A request class passes its type
// name, the call name and its members in wire order to serialize(). A reply
// class is named exactly as the type name of its packets and has a member
//
//     void setValue(std::vector<mivat::container::Any>& values);
//
// that takes field i from values.at(i) with cast<T>(). Reading with at()
// matters: a reply with too few fields must fail, not read past the vector.
class Message {
public:
    // Sets magic, body encryption and key text. For Rsa and RsaMixin the RSA
    // key is read from the key text as well.
    static void settings(uint16_t magic, CryptType crypt, std::string key);
    // Installs an RSA key that is already decoded: RsaMixin when `mixin` is
    // set, else Rsa. The key text is kept as it was.
    static void settings(uint16_t magic, std::shared_ptr<const crypto::RSAKeyInfo> rsaKey, bool mixin);

    // Replaces `out` with the packet of `fields` under the protocol settings.
    // Returns false, with `out` empty, when no packet can be built (see Packet::build).
    template <typename... Ts>
    static bool serialize(std::vector<uint8_t>& out, const std::string& typeName,
                          const std::string& callName, const Ts&... fields)
    {
        return Packet::build(out, _magic, _crypt, _key, _rsaKey.get(), typeName, callName, fields...);
    }

    // Packet::parse under the protocol settings.
    static bool deserialize(std::vector<container::Any>& values, const uint8_t* data, uint64_t size,
                            std::string& typeName, std::string& callName);

    // Decodes a reply of class T. The packet's call name goes to `callName`
    // and is not checked. Returns no value when the packet cannot be decoded,
    // carries no type name or no field, names another class than T, or when
    // T::setValue rejects its fields (a field of another type, too few
    // fields). Never throws.
    template <typename T>
    static std::optional<T> deserialize(const uint8_t* data, uint64_t size, std::string& callName)
    {
        static_assert(std::is_base_of_v<Message, T>, "replies derive from Message");
        std::vector<container::Any> values;
        std::string typeName;
        try {
            // Never destroyed: a detached thread may decode while the
            // process exits.
            static const std::string& expected = *new std::string(className(typeid(T)));
            if (!deserialize(values, data, size, typeName, callName) ||
                !acceptReply(values, typeName, expected)) {
                return std::nullopt;
            }
            T reply{};
            reply.setValue(values);
            return std::optional<T>(std::move(reply));
        } catch (...) {
            // A bad cast or a missing field in setValue: the reply is undecodable.
            return std::nullopt;
        }
    }

    // Packet::parseInfo: the names of a packet and its header length.
    static uint64_t getMessageInfo(const uint8_t* data, uint64_t size, std::string& typeName,
                                   std::string& callName);

    // The unqualified name of a class, as packets carry it.
    static std::string className(const std::type_info& type);

private:
    // Checks that a decoded packet has a type name and fields and that the
    // type name is the reply class's name, writing the diagnostic line if not.
    static bool acceptReply(const std::vector<container::Any>& values, const std::string& typeName,
                            const std::string& expected);
};

} // namespace mivat::buffer
