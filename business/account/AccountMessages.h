#pragma once

// Request and reply classes of the account calls. Members are the fields in
// wire order; `serialize` writes the packet under the class's type name and
// the call name it is given. Members called `reserved` are texts that the
// protocol carries and no call fills: they go out with length 0.

#include "buffer/Message.h"
#include "common/CodeReply.h"
#include "container/Any.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::business {

struct CreateAccountRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "CreateAccountRequest_01";
    std::string text1;
    std::string text2;
    bool flag = false;
    short value = 0;
    std::string reserved;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct CreateAccountRequest_02 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "CreateAccountRequest_02";
    std::string text1;
    std::string text2;
    std::string text3;
    bool flag = false;
    short value = 0;
    std::string reserved;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct RefreshAccountRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "RefreshAccountRequest_01";
    unsigned long long userId = 0;
    std::string token;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct SetUserHeadImageRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "SetUserHeadImageRequest_01";
    unsigned long long userId = 0;
    std::string token;
    std::string headImage; // the image's address

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct EditAccountInfoRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "EditAccountInfoRequest_01";
    unsigned long long userId = 0;
    std::string token;
    std::string text1;
    std::string text2;
    bool flag1 = false;
    std::string text3;
    bool flag2 = false;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct EditAccountIntroductionRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "EditAccountIntroductionRequest_01";
    unsigned long long userId = 0;
    std::string token;
    std::string introduction;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct SetLoginPasswordRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "SetLoginPasswordRequest_01";
    unsigned long long userId = 0;
    std::string token;
    std::string text1;
    std::string text2;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// Sent before any session: the user id field is always 0.
struct VerifyMobileExistedRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "VerifyMobileExistedRequest_01";
    unsigned long long userId = 0;
    std::string mobile;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// Sent before any session: the user id field is always 0.
struct GetBackLoginPasswordRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "GetBackLoginPasswordRequest_01";
    unsigned long long userId = 0;
    std::string text;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// The recovery steps after getBackLoginPassword_01 carry the user id that
// its reply named, and no token.
struct VerifyGetBackLoginPasswordRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "VerifyGetBackLoginPasswordRequest_01";
    unsigned long long userId = 0;
    std::string text1;
    std::string text2;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct SendSMSVerifyCodeRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "SendSMSVerifyCodeRequest_01";
    unsigned long long userId = 0;
    std::string mobile;
    bool flag = false;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct VerifySendSMSRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "VerifySendSMSRequest_01";
    unsigned long long userId = 0;
    std::string text1;
    std::string text2;
    bool flag = false;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct AddUserMobileUniqueIdentityRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "AddUserMobileUniqueIdentityRequest_01";
    std::string text1;
    std::string text2;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// Replies of three fields: code, description and a user id (u64).
struct UserIdReply : mivat::buffer::Message {
    short code = 0;
    std::string description;
    unsigned long long userId = 0;

    // Takes fields 0 to 2; throws for a field of another type or a missing one.
    void setValue(std::vector<mivat::container::Any>& values);
};

struct CreateAccountResponse_01 : UserIdReply {};
struct CreateAccountResponse_02 : UserIdReply {};
struct VerifyMobileExistedResponse_01 : UserIdReply {};
struct GetBackLoginPasswordResponse_01 : UserIdReply {};
struct VerifySendSMSResponse_01 : UserIdReply {};

// The account as the cloud server holds it. It carries no user id.
struct RefreshAccountResponse_01 : mivat::buffer::Message {
    short code = 0;
    std::string description;
    std::string name;
    std::string mobile;
    std::string email;
    float balance = 0;
    std::string headImage;
    std::string introduction;

    // Takes fields 0 to 7; throws for a field of another type or a missing one.
    void setValue(std::vector<mivat::container::Any>& values);
};

struct SetUserHeadImageResponse_01 : CodeReply {};
struct EditAccountInfoResponse_01 : CodeReply {};
struct EditAccountIntroductionResponse_01 : CodeReply {};
struct SetLoginPasswordResponse_01 : CodeReply {};
struct VerifyGetBackLoginPasswordResponse_01 : CodeReply {};
struct SendSMSVerifyCodeResponse_01 : CodeReply {};
struct AddUserMobileUniqueIdentityResponse_01 : CodeReply {};

} // namespace zemto::business
