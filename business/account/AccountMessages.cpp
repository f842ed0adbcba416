/*
 * Fixes the field order of the account packets in both directions. Each serialize hands its type
 * name, the call name and its members to Message::serialize, and the argument order there is the
 * order on the wire. The setValue methods do the reverse for replies, taking decoded values by
 * position. Many neighbouring fields share a type, so a swapped pair would compile and yet carry
 * the wrong values.
 */
#include "account/AccountMessages.h"

namespace zemto::business {

using mivat::buffer::Message;

bool CreateAccountRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    // The Message:: prefix is needed because this class's own two-parameter serialize hides the
    // base's name. No user id or token goes out, as the account does not exist yet.
    return Message::serialize(out, kTypeName, callName, text1, text2, flag, value, reserved);
}

bool CreateAccountRequest_02::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, text1, text2, text3, flag, value, reserved);
}

bool RefreshAccountRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    // This request and the next four put the user id and token ahead of their own fields.
    return Message::serialize(out, kTypeName, callName, userId, token);
}

bool SetUserHeadImageRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, headImage);
}

bool EditAccountInfoRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, text1, text2, flag1, text3, flag2);
}

bool EditAccountIntroductionRequest_01::serialize(std::vector<uint8_t>& out,
                                                  const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, introduction);
}

bool SetLoginPasswordRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, text1, text2);
}

bool VerifyMobileExistedRequest_01::serialize(std::vector<uint8_t>& out,
                                              const std::string& callName) const
{
    // The user id is passed although it is 0: leaving it out would move `mobile` from the second
    // field to the first.
    return Message::serialize(out, kTypeName, callName, userId, mobile);
}

bool GetBackLoginPasswordRequest_01::serialize(std::vector<uint8_t>& out,
                                               const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, text);
}

bool VerifyGetBackLoginPasswordRequest_01::serialize(std::vector<uint8_t>& out,
                                                     const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, text1, text2);
}

bool SendSMSVerifyCodeRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, mobile, flag);
}

bool VerifySendSMSRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, text1, text2, flag);
}

bool AddUserMobileUniqueIdentityRequest_01::serialize(std::vector<uint8_t>& out,
                                                      const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, text1, text2);
}

void UserIdReply::setValue(std::vector<mivat::container::Any>& values)
{
    // Members are set one by one, so a throw leaves the earlier ones changed: with two values,
    // code and description are replaced before at(2) throws std::out_of_range.
    code = values.at(0).cast<short>();
    description = values.at(1).cast<std::string>();
    userId = values.at(2).cast<unsigned long long>();
}

void RefreshAccountResponse_01::setValue(std::vector<mivat::container::Any>& values)
{
    code = values.at(0).cast<short>();
    description = values.at(1).cast<std::string>();
    name = values.at(2).cast<std::string>();
    mobile = values.at(3).cast<std::string>();
    email = values.at(4).cast<std::string>();
    // The cast must name the type the field was decoded as; a double here would throw, not
    // convert.
    balance = values.at(5).cast<float>();
    headImage = values.at(6).cast<std::string>();
    introduction = values.at(7).cast<std::string>();
}

} // namespace zemto::business
