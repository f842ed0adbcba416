/*
 * Pins the wire layout of the full (_08) and light (_09) heartbeat messages: field count, order
 * and types. Requests are serialized and then taken apart with Packet::parse, while replies are
 * assembled with Packet::build and read through Message::deserialize, so each direction is checked
 * against the packet layer. Both ends must use the same magic number and no encryption, which
 * SetUp places in the settings Message shares between tests.
 */
#include "heartbeat/HeartMessages.h"

#include "buffer/Message.h"
#include "buffer/Packet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zemto::business;
using mivat::buffer::CryptType;
using mivat::buffer::Message;
using mivat::buffer::Packet;
using mivat::container::Any;

namespace {

// Used by the message settings, the parser and the builder alike, so that both ends of a packet
// agree.
constexpr uint16_t kMagic = 4660;

class HeartMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { Message::settings(kMagic, CryptType::None, ""); }

    // Fields stay as Any, in wire order, so a test can check the type that was sent as well as the
    // value.
    struct Decoded {
        std::string typeName;
        std::string callName;
        std::vector<Any> fields;
    };

    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
    // failed parse may therefore return too few fields, and callers must assert the field count
    // before they index.
    template <class Request>
    Decoded decode(const Request& request, const std::string& callName)
    {
        std::vector<uint8_t> packet;
        EXPECT_TRUE(request.serialize(packet, callName));
        Decoded out;
        EXPECT_TRUE(Packet::parse(out.fields, packet.data(), packet.size(), kMagic, CryptType::None,
                                  "", nullptr, out.typeName, out.callName));
        return out;
    }
};

// A reply packet of `typeName` with `fields` given as Any values.
template <typename... Ts>
std::vector<uint8_t> replyPacket(const std::string& typeName, const std::string& callName,
                                 const Ts&... fields)
{
    // The C++ type of each argument decides the type of its field. Callers therefore pass
    // short(-9) or a std::string; a bare 0 would travel as an int.
    std::vector<uint8_t> packet;
    Packet::build(packet, kMagic, CryptType::None, "", nullptr, typeName, callName, fields...);
    return packet;
}

// An empty optional means the packet was refused. The call name that comes back is dropped, since
// acceptance does not depend on it.
template <class Reply>
std::optional<Reply> accept(const std::vector<uint8_t>& packet)
{
    std::string callName;
    return Message::deserialize<Reply>(packet.data(), packet.size(), callName);
}

// These are std::string objects so that they travel as text fields: one filled, one empty.
const std::string t = "text";
const std::string e;

} // namespace

TEST_F(HeartMessagesTest, FullRequestCarriesSeventeenFieldsInWireOrder)
{
    HeartRequest_08 request;
    request.userId = 100001;
    request.token = "tok";
    request.sequence = 50;
    request.loginCount = 7;
    // Each version distinct, so a swapped pair shows.
    request.applicationsVersion = 5;
    request.applicationTypesVersion = 6;
    request.instancesVersion = 7;
    request.instanceAuthVersion = 8;
    request.appPrivateUserIdListVersion = 9;
    request.companyVersion = 10;
    request.companyDomainVersion = 11;
    request.companyManagerVersion = 12;
    request.departmentVersion = 13;
    request.employeeVersion = 14;
    request.headImageVersion = 15;
    request.usersVersion = 16;
    request.platform = 2;

    const Decoded d = decode(request, "heart_08");
    EXPECT_EQ(d.typeName, "HeartRequest_08");
    EXPECT_EQ(d.callName, "heart_08");
    ASSERT_EQ(d.fields.size(), 17u);
    EXPECT_EQ(d.fields[0].cast<unsigned long long>(), 100001u);
    EXPECT_EQ(d.fields[1].cast<std::string>(), "tok");
    EXPECT_EQ(d.fields[2].cast<unsigned long long>(), 50u);
    EXPECT_EQ(d.fields[3].cast<unsigned long long>(), 7u);
    // Each version was set to its one-based place on the wire, so index 4 must hold 5 and index 15
    // must hold 16. A version added in the middle shifts these numbers and the platform behind
    // them.
    for (size_t i = 4; i < 16; ++i)
        EXPECT_EQ(d.fields[i].cast<unsigned long long>(), i + 1) << "field " << i + 1;
    // The platform comes last and is a short, unlike the 64-bit numbers before it.
    EXPECT_EQ(d.fields[16].cast<short>(), 2);
}

TEST_F(HeartMessagesTest, FreshRequestStillSendsEveryField)
{
    // Versions left at 0 are still sent. Fields are found by position, so skipping one would move
    // all that follow.
    const Decoded full = decode(HeartRequest_08{}, "heart_08");
    ASSERT_EQ(full.fields.size(), 17u);
    for (size_t i = 4; i < 16; ++i)
        EXPECT_EQ(full.fields[i].cast<unsigned long long>(), 0u);

    const Decoded light = decode(HeartRequest_09{}, "heart_09");
    EXPECT_EQ(light.typeName, "HeartRequest_09");
    ASSERT_EQ(light.fields.size(), 10u);
    // Checking the type is enough to show that the platform still closes the message and no
    // version has slipped into its place.
    EXPECT_EQ(light.fields[9].type(), typeid(short));
}

TEST_F(HeartMessagesTest, LightRequestCarriesTheFiveApplicationVersions)
{
    HeartRequest_09 request;
    request.userId = 1;
    request.token = "t";
    request.sequence = 3;
    request.loginCount = 4;
    request.applicationsVersion = 5;
    request.applicationTypesVersion = 6;
    request.instancesVersion = 7;
    request.instanceAuthVersion = 8;
    request.appPrivateUserIdListVersion = 9;
    request.platform = 1;

    const Decoded d = decode(request, "heart_09");
    ASSERT_EQ(d.fields.size(), 10u);
    // Four session fields, five versions and the platform make 10 fields; the full request has
    // twelve versions, hence 17. As there, each version equals its one-based place.
    for (size_t i = 4; i < 9; ++i)
        EXPECT_EQ(d.fields[i].cast<unsigned long long>(), i + 1);
    EXPECT_EQ(d.fields[9].cast<short>(), 1);
}

TEST_F(HeartMessagesTest, FullReplyFieldsLandInTheirTables)
{
    // Status, description, login info and a fourth text that no expectation reads come first, then
    // twelve table texts: 4 + 12 = 16. Every table has a text of its own, so two swapped members
    // would show.
    const auto packet = replyPacket("HeartResponse_08", "heart_08", short(-9), std::string("desc"),
                                    std::string("{\"login_count\":3}"), std::string("x"),
                                    std::string("apps"), std::string("types"), std::string("inst"),
                                    std::string("auth"), std::string("priv"), std::string("comp"),
                                    std::string("dom"), std::string("mgr"), std::string("dept"),
                                    std::string("emp"), std::string("head"), std::string("users"));
    const auto reply = accept<HeartResponse_08>(packet);
    ASSERT_TRUE(reply);
    // A negative status keeps its sign and does not stop the table texts from being read.
    EXPECT_EQ(reply->code, -9);
    EXPECT_EQ(reply->description, "desc");
    EXPECT_EQ(reply->loginInfo, "{\"login_count\":3}");
    EXPECT_EQ(reply->applications, "apps");
    EXPECT_EQ(reply->applicationTypes, "types");
    EXPECT_EQ(reply->instances, "inst");
    EXPECT_EQ(reply->instanceAuth, "auth");
    EXPECT_EQ(reply->appPrivateUserIdList, "priv");
    EXPECT_EQ(reply->company, "comp");
    EXPECT_EQ(reply->companyDomain, "dom");
    EXPECT_EQ(reply->companyManager, "mgr");
    EXPECT_EQ(reply->department, "dept");
    EXPECT_EQ(reply->employee, "emp");
    EXPECT_EQ(reply->headImage, "head");
    EXPECT_EQ(reply->users, "users");
}

TEST_F(HeartMessagesTest, ReplyAcceptance)
{
    // Must be a short: the case below that passes a plain 0 sends an int and is refused.
    const short ok = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        bool accepted;
    };
    // A reply needs the matching type name, at least sixteen fields and the exact type in each of
    // them. Surplus fields at the end, the call name and empty texts make no difference. Each
    // refused case breaks just one of these rules, so a failure points to the rule concerned.
    const Case cases[] = {
        {"sixteen fields", replyPacket("HeartResponse_08", "heart_08", ok, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t), true},
        {"seventeen fields, the last ignored",
         replyPacket("HeartResponse_08", "heart_08", ok, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, 1), true},
        {"another call name", replyPacket("HeartResponse_08", "other", ok, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t), true},
        {"empty table texts", replyPacket("HeartResponse_08", "heart_08", ok, t, t, t, e, e, e, e, e, e, e, e, e, e, e, e), true},
        {"fifteen fields", replyPacket("HeartResponse_08", "heart_08", ok, t, t, t, t, t, t, t, t, t, t, t, t, t, t), false},
        {"the light reply's name", replyPacket("HeartResponse_09", "heart_08", ok, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t), false},
        {"status as int", replyPacket("HeartResponse_08", "heart_08", 0, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t), false},
        {"a table as number", replyPacket("HeartResponse_08", "heart_08", ok, t, t, t, t, t, t, t, t, t, t, t, t, t, t, 5), false},
    };
    for (const Case& c : cases) {
        // Only acceptance is compared here; where the values land is checked in the test above.
        EXPECT_EQ(accept<HeartResponse_08>(c.packet).has_value(), c.accepted) << c.what;
    }
}

TEST_F(HeartMessagesTest, LightReplyAcceptance)
{
    // The light reply has the same four leading fields and five table texts, so 9 fields pass and
    // 8 do not. The full reply's type name is refused even when the fields fit.
    const short ok = 0;
    EXPECT_TRUE(accept<HeartResponse_09>(replyPacket("HeartResponse_09", "heart_09", ok, t, t, t, t, t, t, t, t)));
    EXPECT_FALSE(accept<HeartResponse_09>(replyPacket("HeartResponse_09", "heart_09", ok, t, t, t, t, t, t, t)));
    EXPECT_FALSE(accept<HeartResponse_09>(replyPacket("HeartResponse_08", "heart_09", ok, t, t, t, t, t, t, t, t)));

    // Distinct texts again, so that a table stored in the wrong member is noticed.
    const auto reply = accept<HeartResponse_09>(
        replyPacket("HeartResponse_09", "heart_09", ok, t, t, t, std::string("apps"),
                    std::string("types"), std::string("inst"), std::string("auth"), std::string("priv")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->applications, "apps");
    EXPECT_EQ(reply->applicationTypes, "types");
    EXPECT_EQ(reply->instances, "inst");
    EXPECT_EQ(reply->instanceAuth, "auth");
    EXPECT_EQ(reply->appPrivateUserIdList, "priv");
}
