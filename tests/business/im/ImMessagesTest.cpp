/*
 * Builds packets from typed field lists and decodes them as IM reply classes and as the push, with
 * no link or server involved. The packet() helper serializes and decode() reads the bytes back,
 * and both rest on the settings that SetUp gives Message first. The first test shows which
 * position feeds which member, and the second shows that a wrong field order, class name, field
 * count or field type yields an empty optional.
 */
#include "im/ImMessages.h"

#include "buffer/Message.h"
#include "buffer/Packet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zb = zemto::business;
using mivat::buffer::Message;

namespace {

class ImMessages : public ::testing::Test {
protected:
    // The settings belong to Message itself rather than to an object, so they are in place before
    // either helper runs, and writing and reading agree on them.
    void SetUp() override { Message::settings(4660, mivat::buffer::CryptType::None, std::string()); }

    // Field types are deduced from the arguments, so callers spell out short{0}, 1ULL or
    // std::string: a bare 0 would go in as an int.
    template <typename... Ts>
    static std::vector<uint8_t> packet(const std::string& typeName, const Ts&... fields)
    {
        std::vector<uint8_t> bytes;
        // An ASSERT cannot be used in a function that returns a value, so a failed build is only
        // recorded and the test goes on with these bytes.
        EXPECT_TRUE(Message::serialize(bytes, typeName, "any_01", fields...));
        return bytes;
    }

    template <typename T>
    static std::optional<T> decode(const std::vector<uint8_t>& bytes)
    {
        // The call name read from the packet is dropped: packet() writes "any_01" for all classes,
        // and the replies still decode, so only the type name has to match.
        std::string callName;
        return Message::deserialize<T>(bytes.data(), bytes.size(), callName);
    }
};

TEST_F(ImMessages, RepliesAreReadByPosition)
{
    const auto created = decode<zb::CreateConversationResponse_01>(
        packet("CreateConversationResponse_01", short{-9}, std::string("d"), std::string("900001")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->code, -9);
    EXPECT_EQ(created->description, "d");
    EXPECT_EQ(created->conversationId, "900001");

    const auto info = decode<zb::GetConversationInfoResponse_01>(
        packet("GetConversationInfoResponse_01", short{0}, std::string("ok"), std::string("{\"chat_type\":\"1\"}")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->information, "{\"chat_type\":\"1\"}");

    const auto pulled = decode<zb::PullUnReadMsgsResponse_01>(
        packet("PullUnReadMsgsResponse_01", short{2}, std::string("ok"), std::string("[]")));
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->code, 2);
    EXPECT_EQ(pulled->messages, "[]");

    // The two ids stand before the description.
    const auto sent = decode<zb::SendMsgResponse_01>(
        packet("SendMsgResponse_01", short{0}, 5000000001ULL, 18446744073709551615ULL, std::string("sent")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->firstId, 5000000001ULL);
    // This is 2^64 - 1, the largest unsigned 64-bit value; it would not survive a detour through a
    // signed or floating type unnoticed.
    EXPECT_EQ(sent->secondId, 18446744073709551615ULL);
    EXPECT_EQ(sent->description, "sent");

    const auto pushed = decode<zb::PushMessageRequest_01>(packet("PushMessageRequest_01", std::string("hello")));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->text, "hello");
}

TEST_F(ImMessages, AReplyOfTheWrongShapeOrNameIsNotDecoded)
{
    // The description where the first id belongs: the layout of every other reply.
    EXPECT_FALSE(decode<zb::SendMsgResponse_01>(
        packet("SendMsgResponse_01", short{0}, std::string("sent"), 1ULL, 2ULL)));
    // Fields that fit, under another class's name.
    EXPECT_FALSE(decode<zb::ConnectIMResponse_03>(packet("KeepAliveResponse_01", short{0}, std::string("ok"))));
    // Too few fields for the class.
    EXPECT_FALSE(decode<zb::CreateConversationResponse_01>(
        packet("CreateConversationResponse_01", short{0}, std::string("ok"))));
    // The code must be a short.
    EXPECT_FALSE(decode<zb::KeepAliveResponse_01>(packet("KeepAliveResponse_01", 0ULL, std::string("ok"))));
}

} // namespace
