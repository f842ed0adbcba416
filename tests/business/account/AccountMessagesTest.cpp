/*
 * Pins the wire format of the account messages in both directions. Requests are run through
 * decode, which yields the type name, the call name and the typed fields in order. Replies are
 * built by hand from a type name and a list of values, and come back as an optional that is empty
 * when they do not fit the expected response. Field order and exact C++ types are the contract
 * here, so inserting or retyping a field in a message must be matched in these tables.
 */
#include "account/AccountMessages.h"

#include "../support/MessageTestSupport.h"

#include <typeindex>
#include <vector>

namespace zb = zemto::business;

namespace {

class AccountMessages : public zemto::test::MessageTest {
protected:
    // The type name is passed apart from Resp so that a test can pair a response with a name that
    // is not its own. The call name stays refreshAccount_01 for each response type. Field types
    // are deduced from the arguments, which is why callers write short{0} or 1ULL: a bare 7 would
    // be packed as an int.
    template <typename Resp, typename... Ts>
    static std::optional<Resp> reply(const std::string& typeName, const Ts&... fields)
    {
        return replyOn<Resp>("refreshAccount_01", typeName, fields...);
    }
};

// Held as type_index because std::type_info cannot be copied into the expected lists.
const std::type_index S = typeid(short);
const std::type_index T = typeid(std::string);
const std::type_index U = typeid(unsigned long long);
const std::type_index B = typeid(bool);

TEST_F(AccountMessages, RequestsCarryTheirTypeNameAndFieldTypesInWireOrder)
{
    // Default-constructed requests are enough, since empty fields are still written and keep their
    // place. The lists read in member order: EditAccountInfoRequest_01 is user id, token, text1,
    // text2, flag1, text3, flag2, hence U, T, T, T, B, T, B. The extra text in
    // CreateAccountRequest_02 moves its bool from index 2 to index 3.
    const std::vector<Case> cases = {
        {[] { return decode(zb::CreateAccountRequest_01{}, "x"); }, "CreateAccountRequest_01", {T, T, B, S, T}},
        {[] { return decode(zb::CreateAccountRequest_02{}, "x"); }, "CreateAccountRequest_02", {T, T, T, B, S, T}},
        {[] { return decode(zb::RefreshAccountRequest_01{}, "x"); }, "RefreshAccountRequest_01", {U, T}},
        {[] { return decode(zb::SetUserHeadImageRequest_01{}, "x"); }, "SetUserHeadImageRequest_01", {U, T, T}},
        {[] { return decode(zb::EditAccountInfoRequest_01{}, "x"); }, "EditAccountInfoRequest_01",
         {U, T, T, T, B, T, B}},
        {[] { return decode(zb::EditAccountIntroductionRequest_01{}, "x"); }, "EditAccountIntroductionRequest_01",
         {U, T, T}},
        {[] { return decode(zb::SetLoginPasswordRequest_01{}, "x"); }, "SetLoginPasswordRequest_01", {U, T, T, T}},
        {[] { return decode(zb::VerifyMobileExistedRequest_01{}, "x"); }, "VerifyMobileExistedRequest_01", {U, T}},
        {[] { return decode(zb::GetBackLoginPasswordRequest_01{}, "x"); }, "GetBackLoginPasswordRequest_01", {U, T}},
        {[] { return decode(zb::VerifyGetBackLoginPasswordRequest_01{}, "x"); },
         "VerifyGetBackLoginPasswordRequest_01", {U, T, T}},
        {[] { return decode(zb::SendSMSVerifyCodeRequest_01{}, "x"); }, "SendSMSVerifyCodeRequest_01", {U, T, B}},
        {[] { return decode(zb::VerifySendSMSRequest_01{}, "x"); }, "VerifySendSMSRequest_01", {U, T, T, B}},
        {[] { return decode(zb::AddUserMobileUniqueIdentityRequest_01{}, "x"); },
         "AddUserMobileUniqueIdentityRequest_01", {T, T}},
    };
    expectEach(cases);
    EXPECT_EQ(decode(zb::RefreshAccountRequest_01{}, "refreshAccount_01").callName, "refreshAccount_01");
}

TEST_F(AccountMessages, BoolsTravelAsTag48AndOneByteAtTheirPositions)
{
    zb::EditAccountInfoRequest_01 request;
    request.userId = 100001;
    request.token = "tok";
    request.text1 = "张三";
    request.text2 = "a@b.c";
    // The two flags differ so that swapping them would show at indexes 4 and 6.
    request.flag1 = true;
    request.text3 = "x";
    request.flag2 = false;
    const Decoded decoded = decode(request, "editAccountInfo_01");
    ASSERT_EQ(decoded.fields.size(), 7u);
    EXPECT_EQ(decoded.fields[0].cast<unsigned long long>(), 100001u);
    EXPECT_EQ(decoded.fields[2].cast<std::string>(), "张三");
    EXPECT_TRUE(decoded.fields[4].cast<bool>());
    EXPECT_FALSE(decoded.fields[6].cast<bool>());

    // On the wire: the tag 48, then the byte 1, right after the e-mail text.
    std::vector<uint8_t> packet;
    ASSERT_TRUE(request.serialize(packet, "editAccountInfo_01"));
    const std::string wire(packet.begin(), packet.end());
    const size_t email = wire.find("a@b.c");
    ASSERT_NE(email, std::string::npos);
    // The text is 5 bytes long, so offset 5 from its start is the first byte after it and offset 6
    // the one after that. The search is unambiguous because only text2 holds this text.
    EXPECT_EQ(static_cast<uint8_t>(wire[email + 5]), 48);
    EXPECT_EQ(static_cast<uint8_t>(wire[email + 6]), 1);
}

TEST_F(AccountMessages, RepliesDecodeTheirFieldsAndIgnoreExtraOnes)
{
    // Eight fields are expected and a ninth is sent, which must not spoil the decoding. The code
    // of -9 also shows that a negative code does not stop the remaining fields from being read.
    const auto account = reply<zb::RefreshAccountResponse_01>(
        "RefreshAccountResponse_01", short{-9}, std::string("desc"), std::string("张三"), std::string("188"),
        std::string("a@b.c"), 2.25f, std::string("http://h/1.png"), std::string("intro"), std::string("extra"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->code, -9);
    EXPECT_EQ(account->description, "desc");
    EXPECT_EQ(account->name, "张三");
    EXPECT_EQ(account->mobile, "188");
    EXPECT_EQ(account->email, "a@b.c");
    EXPECT_FLOAT_EQ(account->balance, 2.25f);
    EXPECT_EQ(account->headImage, "http://h/1.png");
    EXPECT_EQ(account->introduction, "intro");

    // 4294967297 is 2^32 + 1, so an id cut to 32 bits anywhere on the way would arrive as 1.
    const auto created = reply<zb::CreateAccountResponse_02>("CreateAccountResponse_02", short{0},
                                                             std::string("ok"), 4294967297ULL);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->userId, 4294967297u);

    const auto plain = reply<zb::SetLoginPasswordResponse_01>("SetLoginPasswordResponse_01", short{-3},
                                                              std::string("原密码错误"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->code, -3);
    EXPECT_EQ(plain->description, "原密码错误");
}

TEST_F(AccountMessages, RepliesOfTheWrongShapeOrNameAreUndecodable)
{
    // Fills the text positions that do not matter, leaving one defect per reply.
    const std::string e;
    // A text balance where the float belongs.
    EXPECT_FALSE(reply<zb::RefreshAccountResponse_01>("RefreshAccountResponse_01", short{0}, e, e, e, e,
                                                      std::string("1.5"), e, e));
    // Seven fields, also with a negative code.
    EXPECT_FALSE(reply<zb::RefreshAccountResponse_01>("RefreshAccountResponse_01", short{-5}, e, e, e, e, 0.0f, e));
    // A user id that is no u64, and one that is missing.
    EXPECT_FALSE(reply<zb::GetBackLoginPasswordResponse_01>("GetBackLoginPasswordResponse_01", short{0}, e, 7));
    EXPECT_FALSE(reply<zb::VerifyMobileExistedResponse_01>("VerifyMobileExistedResponse_01", short{0}, e));
    // The right shape under a sibling's name.
    EXPECT_FALSE(reply<zb::CreateAccountResponse_01>("CreateAccountResponse_02", short{0}, e, 1ULL));
    EXPECT_FALSE(reply<zb::SetUserHeadImageResponse_01>("EditAccountInfoResponse_01", short{0}, e));
}

} // namespace
