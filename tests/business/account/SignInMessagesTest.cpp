/*
 * Checks the sign-in messages in both directions without a server. Request objects go through
 * decode, and the resulting type name, call name and typed field list are compared with what the
 * wire must carry. Replies are put together field by field and handed to replyOn, whose optional
 * result is either a filled response object or empty when name, order or field types do not fit.
 * The tests share no state, so they can run in any order.
 */
#include "account/SignInMessages.h"

#include "../support/MessageTestSupport.h"

#include <typeindex>
#include <vector>

namespace zb = zemto::business;

namespace {

class SignInMessages : public zemto::test::MessageTest {
protected:
    // The field types are deduced from the arguments, so the caller decides the wire type by how a
    // value is written: short{0} goes in as a short, a bare 0 as an int, 1ULL as an unsigned long
    // long. A literal of the wrong type is therefore a different message, not a conversion.
    template <typename Resp, typename... Ts>
    static std::optional<Resp> reply(const std::string& typeName, const Ts&... fields)
    {
        return replyOn<Resp>("login_01", typeName, fields...);
    }
};

// These three are compared with the type of each decoded field, so {T, S} means a text followed by
// a short.
const std::type_index S = typeid(short);
const std::type_index T = typeid(std::string);
const std::type_index U = typeid(unsigned long long);

TEST_F(SignInMessages, RequestsCarryTheirTypeNameAndFieldTypesInWireOrder)
{
    // Each row holds a function rather than a decoded message, so nothing is decoded before
    // expectEach walks the table. The call name "x" is a filler in rows where only type name and
    // fields matter.
    const std::vector<Case> cases = {
        {[] { return decode(zb::LoginRequest_01{}, "login_01"); }, "LoginRequest_01", {T, T, S, T, T}},
        // login_02 travels under the first version's type name.
        {[] { return decode(zb::LoginRequest_02{}, "login_02"); }, "LoginRequest_01", {T, T, S, T, T}},
        {[] { return decode(zb::LoginRequest_03{}, "login_03"); }, "LoginRequest_03", {T, T, S, T, T, S}},
        {[] { return decode(zb::ShareLoginRequest_01{}, "x"); }, "ShareLoginRequest_01", {T, S, S, T, S}},
        {[] { return decode(zb::ScanCodeLoginRequest_01{}, "x"); }, "ScanCodeLoginRequest_01", {T, S, T, S}},
        {[] { return decode(zb::UpdateScanCodeLoginUserIdRequest_01{}, "x"); },
         "UpdateScanCodeLoginUserIdRequest_01", {U, T, T, T}},
        {[] { return decode(zb::LogoffUserRequest_01{}, "x"); }, "LogoffUserRequest_01", {U, T, T}},
        {[] { return decode(zb::GetShareLoginVerifyCodeRequest_01{}, "x"); }, "GetShareLoginVerifyCodeRequest_01",
         {T}},
        {[] { return decode(zb::VerifyShareLoginSMSRequest_01{}, "x"); }, "VerifyShareLoginSMSRequest_01",
         {T, T, T, S, S}},
        {[] { return decode(zb::ShareLoginCreateAccountRequest_01{}, "x"); },
         "ShareLoginCreateAccountRequest_01", {T, T, T, T, S, S, T}},
    };
    expectEach(cases);
    // The table sees only the shared type name, so the call name is what tells a login_02 request
    // from a login_01 request.
    EXPECT_EQ(decode(zb::LoginRequest_02{}, "login_02").callName, "login_02");
}

TEST_F(SignInMessages, LoginRequestFieldsGoOutAsFilled)
{
    zb::LoginRequest_03 request;
    request.account = "18800000001";
    // The explicit length keeps the zero byte and what follows it; built from the bare literal,
    // the string would end after "p".
    request.password = std::string("p\0w\xff", 4);
    request.clientType = -1;
    request.extra = "额外";
    request.platformId = 2;
    const Decoded decoded = decode(request, "login_03");
    ASSERT_EQ(decoded.fields.size(), 6u);
    EXPECT_EQ(decoded.fields[0].cast<std::string>(), "18800000001");
    EXPECT_EQ(decoded.fields[1].cast<std::string>(), std::string("p\0w\xff", 4));
    EXPECT_EQ(decoded.fields[2].cast<short>(), -1);
    EXPECT_EQ(decoded.fields[3].cast<std::string>(), "额外");
    // The one field the test never assigns still takes its place as an empty text, which keeps
    // platformId at index 5.
    EXPECT_EQ(decoded.fields[4].cast<std::string>(), "");
    EXPECT_EQ(decoded.fields[5].cast<short>(), 2);
}

TEST_F(SignInMessages, SignInRepliesReadThirteenFieldsWithTheHeadImageTypeOfTheirClass)
{
    // Index 6 holds the int 99, which LoginResponse_01 reads past: headImg stays empty and
    // loginCount still comes from index 7.
    const auto v1 = reply<zb::LoginResponse_01>("LoginResponse_01", short{-2}, std::string("desc"), 42ULL,
                                                std::string("tok"), std::string("张三"), std::string("138"), 99,
                                                5ULL, 1.5f, std::string("k"), std::string("a,b"),
                                                std::string("c"), std::string(""));
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->code, -2);
    EXPECT_EQ(v1->description, "desc");
    EXPECT_EQ(v1->userId, 42u);
    EXPECT_EQ(v1->token, "tok");
    EXPECT_EQ(v1->name, "张三");
    EXPECT_EQ(v1->mobile, "138");
    EXPECT_EQ(v1->headImg, "");
    EXPECT_EQ(v1->loginCount, 5u);
    EXPECT_FLOAT_EQ(v1->balance, 1.5f);
    EXPECT_EQ(v1->key, "k");
    EXPECT_EQ(v1->cloudServers, "a,b");
    EXPECT_EQ(v1->imServers, "c");
    EXPECT_EQ(v1->fileServers, "");

    // The other classes want a text at index 6; a fourteenth field is ignored.
    const auto v2 = reply<zb::LoginResponse_02>("LoginResponse_02", short{0}, std::string(), 1ULL, std::string(),
                                                std::string(), std::string(), std::string("http://h/1.png"), 0ULL,
                                                0.0f, std::string(), std::string(), std::string(), std::string(),
                                                std::string("extra"));
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->headImg, "http://h/1.png");
}

TEST_F(SignInMessages, RepliesOfTheWrongShapeOrNameAreUndecodable)
{
    // A std::string rather than a literal, so that the deduced field type is text.
    const std::string e;
    // A text at index 6 where LoginResponse_01 wants an int, and the reverse.
    EXPECT_FALSE(reply<zb::LoginResponse_01>("LoginResponse_01", short{0}, e, 1ULL, e, e, e, e, 0ULL, 0.0f, e, e,
                                             e, e));
    // Here index 6 is the int 0, the form that LoginResponse_01 takes and LoginResponse_02 does
    // not.
    EXPECT_FALSE(reply<zb::LoginResponse_02>("LoginResponse_02", short{0}, e, 1ULL, e, e, e, 0, 0ULL, 0.0f, e, e,
                                             e, e));
    // Twelve fields, also with a negative code: every listed field is required.
    EXPECT_FALSE(reply<zb::LoginResponse_03>("LoginResponse_03", short{-3}, e, 1ULL, e, e, e, e, 0ULL, 0.0f, e,
                                             e, e));
    // Right shape under another class's name.
    EXPECT_FALSE(reply<zb::LoginResponse_03>("LoginResponse_02", short{0}, e, 1ULL, e, e, e, e, 0ULL, 0.0f, e, e,
                                             e, e));
    EXPECT_FALSE(reply<zb::LogoffUserResponse_01>("GetShareLoginVerifyCodeResponse_01", short{0}, e));
    // The bare 0 makes the code an int; a value that would fit into a short does not make up for
    // the wrong type.
    EXPECT_FALSE(reply<zb::LogoffUserResponse_01>("LogoffUserResponse_01", 0, e));

    // The same two-field shape with the right name and a short code decodes, so the refusals above
    // come from name and type alone. A negative code is still a decodable reply.
    const auto good = reply<zb::LogoffUserResponse_01>("LogoffUserResponse_01", short{-5}, std::string("失效"));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->code, -5);
    EXPECT_EQ(good->description, "失效");
}

} // namespace
