/*
 * Exercises the layer that turns packets into typed reply objects, with the magic and the
 * encryption kind held as process-wide settings. Serialize takes them from there rather than from
 * arguments, so the fixture sets them before each test and resets them afterwards. Deserialize
 * expects the packet's type name to match the class of the requested reply, whose setValue then
 * takes the fields by position. Failures are recognised by an empty result and by the text printed
 * to standard output.
 */
#include "buffer/Message.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using mivat::buffer::CryptType;
using mivat::buffer::Message;
using mivat::buffer::Packet;
using mivat::container::Any;
using Bytes = std::vector<uint8_t>;

namespace replies {

// A reply as the business layer writes them: fields taken by position.
struct StatusResponse_01 : Message {
    short code = 0;
    std::string message;
    unsigned long long userId = 0;

    // Order and types must match the sender: an int sent in place of the string makes the cast
    // fail. at() throws std::out_of_range when a field is absent, and deserialize then returns no
    // reply.
    void setValue(std::vector<Any>& values)
    {
        code = values.at(0).cast<short>();
        message = values.at(1).cast<std::string>();
        userId = values.at(2).cast<unsigned long long>();
    }
};

// Has the same fields as its base, so only the class name can tell the two apart.
struct StatusResponse_02 : StatusResponse_01 {};

} // namespace replies

using replies::StatusResponse_01;

namespace {

constexpr uint16_t kMagic = 0x2468;

class MessageTest : public testing::Test {
protected:
    void SetUp() override { Message::settings(kMagic, CryptType::None, ""); }
    // The settings outlive the test, so they are put back for whatever runs next in the process.
    void TearDown() override { Message::settings(0, CryptType::None, ""); }
};

// The argument types choose the field tags, which is why callers write short{0} or 1ULL: a plain 0
// would be sent as an int. The check inside is an EXPECT because the ASSERT macros work only in
// functions returning void.
template <typename... Ts>
Bytes packetOf(const std::string& typeName, const Ts&... fields)
{
    Bytes packet;
    EXPECT_TRUE(Packet::build(packet, kMagic, CryptType::None, "", nullptr, typeName, "status_01",
                              fields...));
    return packet;
}

} // namespace

TEST_F(MessageTest, SerializeUsesTheProtocolSettings)
{
    Bytes viaMessage;
    ASSERT_TRUE(Message::serialize(viaMessage, "StatusRequest_01", "status_01", 5, std::string("x")));
    Bytes direct;
    ASSERT_TRUE(Packet::build(direct, kMagic, CryptType::None, "", nullptr, "StatusRequest_01",
                              "status_01", 5, std::string("x")));
    EXPECT_EQ(viaMessage, direct);
    EXPECT_EQ(viaMessage[0], 0x24);
    EXPECT_EQ(viaMessage[1], 0x68);
}

TEST_F(MessageTest, DeserializeFillsTheReplyAndHandsBackTheCallName)
{
    // Fields beyond those the class reads are ignored.
    const Bytes packet = packetOf("StatusResponse_01", short{-9}, std::string("done"),
                                  123456789012345ULL, 1, std::string("extra"));
    std::string callName;
    testing::internal::CaptureStdout();
    const auto reply = Message::deserialize<StatusResponse_01>(packet.data(), packet.size(), callName);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, -9);
    EXPECT_EQ(reply->message, "done");
    EXPECT_EQ(reply->userId, 123456789012345ULL);
    EXPECT_EQ(callName, "status_01");
}

TEST_F(MessageTest, UndecodableRepliesFailWithTheirLine)
{
    // typeid names differ between compilers, so the expected line is put together at run time.
    const std::string castLine = std::string("\ncan not cast ") + typeid(std::string).name() + " to " +
                                 typeid(int).name();
    Bytes otherMagic = packetOf("StatusResponse_01", short{0}, std::string("m"), 1ULL);
    // Changing 0x68 to 0x69 makes the magic 0x2469, the 9321 in the expected line. L counts what
    // follows the six bytes of magic and length, hence size() - 6 there.
    otherMagic[1] = 0x69;
    Bytes cut = packetOf("StatusResponse_01", short{0}, std::string("m"), 1ULL);
    // L is not adjusted, so the message still shows the length before the cut: the present size
    // plus 5, minus 6.
    cut.resize(cut.size() - 5);

    struct Case {
        const char* name;
        Bytes packet;
        std::string output;
    };
    const Case cases[] = {
        {"another class", packetOf("StatusResponse_02", short{0}, std::string("m"), 1ULL),
         "\nThe type StatusResponse_02 of the incoming template is incorrect."},
        {"same name in other case", packetOf("statusresponse_01", short{0}, std::string("m"), 1ULL),
         "\nThe type statusresponse_01 of the incoming template is incorrect."},
        {"no fields", packetOf("StatusResponse_01"), "\nInvalid message buffer."},
        {"no type name", packetOf("", short{0}, std::string("m"), 1ULL), "\nInvalid message buffer."},
        {"a field of another type", packetOf("StatusResponse_01", short{0}, 5, 1ULL), castLine},
        {"too few fields", packetOf("StatusResponse_01", short{0}, std::string("m")), ""},
        {"wrong magic", otherMagic, "\nmagic or len error: 9321, " + std::to_string(otherMagic.size() - 6)},
        {"cut short", cut, "\nmagic or len error: 9320, " + std::to_string(cut.size() + 5 - 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string callName;
        testing::internal::CaptureStdout();
        const auto reply = Message::deserialize<StatusResponse_01>(c.packet.data(), c.packet.size(), callName);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_FALSE(reply.has_value());
    }
}

TEST_F(MessageTest, GetMessageInfoReadsTheNames)
{
    const Bytes packet = packetOf("StatusResponse_01", 1);
    std::string typeName;
    std::string callName;
    // The result is the offset just after the call name: 10 for magic, L and two name lengths (2 +
    // 4 + 2 + 2), then 17 and 9 characters.
    EXPECT_EQ(Message::getMessageInfo(packet.data(), packet.size(), typeName, callName),
              10u + 17u + 9u);
    EXPECT_EQ(typeName, "StatusResponse_01");
    EXPECT_EQ(callName, "status_01");
}

TEST_F(MessageTest, ClassNameDropsEnclosingScopes)
{
    struct LocalResponse_01 {};
    EXPECT_EQ(Message::className(typeid(StatusResponse_01)), "StatusResponse_01");
    EXPECT_EQ(Message::className(typeid(replies::StatusResponse_02)), "StatusResponse_02");
    EXPECT_EQ(Message::className(typeid(LocalResponse_01)), "LocalResponse_01");
}

TEST_F(MessageTest, SecondSettingsFormChoosesRsaTypeAndKeepsTheKeyText)
{
    Message::settings(0x0102, CryptType::Xtea, "0123456789abcdef");
    // This form takes no key text, and its flag selects RsaMixin for true and Rsa for false. The
    // key from the previous call must stay as it was.
    Message::settings(0x0304, nullptr, true);
    EXPECT_EQ(mivat::buffer::_magic, 0x0304);
    EXPECT_EQ(mivat::buffer::_crypt, CryptType::RsaMixin);
    EXPECT_EQ(mivat::buffer::_key, "0123456789abcdef");
    Message::settings(0x0304, nullptr, false);
    EXPECT_EQ(mivat::buffer::_crypt, CryptType::Rsa);
}
