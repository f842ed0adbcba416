#pragma once

// A fixture for the suites of request and reply classes: it encodes a
// request and reads back the type name, call name and field types of its
// packet, and builds a reply packet for a reply class to decode. Packets
// are plain (no cipher) under the test magic number.

#include "buffer/Message.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace zemto::test {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override { mivat::buffer::Message::settings(4660, mivat::buffer::CryptType::None, ""); }

    // The type name, call name and field types of a request's packet.
    struct Decoded {
        std::string typeName;
        std::string callName;
        std::vector<mivat::container::Any> fields;
        std::vector<std::type_index> types() const
        {
            std::vector<std::type_index> result;
            for (const mivat::container::Any& field : fields) {
                result.emplace_back(field.type());
            }
            return result;
        }
    };

    // One row of a table of requests: how to encode it, and the type name
    // and field types its packet must carry, in wire order.
    struct Case {
        std::function<Decoded()> encode;
        const char* typeName;
        std::vector<std::type_index> types;
    };

    static void expectEach(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typeName);
            const Decoded decoded = c.encode();
            EXPECT_EQ(decoded.typeName, c.typeName);
            EXPECT_EQ(decoded.types(), c.types);
        }
    }

    template <typename Req>
    static Decoded decode(const Req& request, const std::string& callName)
    {
        std::vector<uint8_t> packet;
        EXPECT_TRUE(request.serialize(packet, callName));
        Decoded decoded;
        EXPECT_TRUE(mivat::buffer::Message::deserialize(decoded.fields, packet.data(), packet.size(),
                                                        decoded.typeName, decoded.callName));
        return decoded;
    }

    // A reply of `typeName` with `fields`, sent on `callName`, read as Resp.
    template <typename Resp, typename... Ts>
    static std::optional<Resp> replyOn(const std::string& callName, const std::string& typeName,
                                       const Ts&... fields)
    {
        std::vector<uint8_t> packet;
        EXPECT_TRUE(mivat::buffer::Message::serialize(packet, typeName, callName, fields...));
        std::string readCallName;
        return mivat::buffer::Message::deserialize<Resp>(packet.data(), packet.size(), readCallName);
    }
};

} // namespace zemto::test
