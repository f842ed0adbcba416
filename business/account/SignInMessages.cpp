/*
 * Turns the sign-in requests into bytes and fills a sign-in reply from decoded values. Each
 * serialize hands its type name, the call name and then its fields to Message::serialize;
 * readFields goes the other way and picks values by position. Fields carry no names in either
 * direction, so their order is part of the agreement with the server.
 */
#include "account/SignInMessages.h"

namespace zemto::business {

using mivat::buffer::Message;

bool LoginRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, account, password, clientType, extra, reserved);
}

bool LoginRequest_02::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    // The same fields in the same order as LoginRequest_01.
    return Message::serialize(out, kTypeName, callName, account, password, clientType, extra, reserved);
}

bool LoginRequest_03::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    // platformId follows `reserved` at the end. It holds the low 16 bits of g_clientPlatform, so
    // 65537 is sent as 1.
    return Message::serialize(out, kTypeName, callName, account, password, clientType, extra, reserved,
                              platformId);
}

bool ShareLoginRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, text, value, clientType, reserved, platformId);
}

bool ScanCodeLoginRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, scanCode, clientType, reserved, platformId);
}

bool UpdateScanCodeLoginUserIdRequest_01::serialize(std::vector<uint8_t>& out,
                                                    const std::string& callName) const
{
    // userId and token come from one sessionSnapshot() copy, so they belong to the same session.
    return Message::serialize(out, kTypeName, callName, userId, token, first, second);
}

bool LogoffUserRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, reserved);
}

bool GetShareLoginVerifyCodeRequest_01::serialize(std::vector<uint8_t>& out,
                                                  const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, text);
}

bool VerifyShareLoginSMSRequest_01::serialize(std::vector<uint8_t>& out,
                                              const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, text1, text2, text3, value, clientType);
}

bool ShareLoginCreateAccountRequest_01::serialize(std::vector<uint8_t>& out,
                                                  const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, text1, text2, text3, text4, value, clientType,
                              reserved);
}

// Needs at least 13 values: at() throws std::out_of_range on a shorter list, with the fields read
// up to then already assigned. Values past position 12 are ignored.
void SignInReply::readFields(std::vector<mivat::container::Any>& values, bool headImageIsText)
{
    code = values.at(0).cast<short>();
    description = values.at(1).cast<std::string>();
    userId = values.at(2).cast<unsigned long long>();
    token = values.at(3).cast<std::string>();
    name = values.at(4).cast<std::string>();
    mobile = values.at(5).cast<std::string>();
    if (headImageIsText) {
        headImg = values.at(6).cast<std::string>();
    } else {
        // The number is read and dropped, leaving headImg as it was. Position 6 is taken in both
        // forms, so the later positions do not shift.
        values.at(6).cast<int>();
    }
    loginCount = values.at(7).cast<unsigned long long>();
    balance = values.at(8).cast<float>();
    key = values.at(9).cast<std::string>();
    // The three host lists are all comma-separated strings, so swapped positions would still
    // compile and send calls to the wrong kind of server. The order here is cloud, im, file.
    cloudServers = values.at(10).cast<std::string>();
    imServers = values.at(11).cast<std::string>();
    fileServers = values.at(12).cast<std::string>();
}

} // namespace zemto::business
