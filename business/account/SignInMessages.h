#pragma once

// Request and reply classes of the sign-in calls. Members are the fields in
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

struct LoginRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "LoginRequest_01";
    std::string account;
    std::string password;
    short clientType = 0;
    std::string extra;
    std::string reserved;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// Same fields as LoginRequest_01, and the server knows it by that name too.
struct LoginRequest_02 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "LoginRequest_01";
    std::string account;
    std::string password;
    short clientType = 0;
    std::string extra;
    std::string reserved;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct LoginRequest_03 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "LoginRequest_03";
    std::string account;
    std::string password;
    short clientType = 0;
    std::string extra;
    std::string reserved;
    short platformId = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct ShareLoginRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "ShareLoginRequest_01";
    std::string text;
    short value = 0;
    short clientType = 0;
    std::string reserved;
    short platformId = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct ScanCodeLoginRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "ScanCodeLoginRequest_01";
    std::string scanCode;
    short clientType = 0;
    std::string reserved;
    short platformId = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct UpdateScanCodeLoginUserIdRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "UpdateScanCodeLoginUserIdRequest_01";
    unsigned long long userId = 0;
    std::string token;
    std::string first;
    std::string second;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct LogoffUserRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "LogoffUserRequest_01";
    unsigned long long userId = 0;
    std::string token;
    std::string reserved;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct GetShareLoginVerifyCodeRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "GetShareLoginVerifyCodeRequest_01";
    std::string text;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct VerifyShareLoginSMSRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "VerifyShareLoginSMSRequest_01";
    std::string text1;
    std::string text2;
    std::string text3;
    short value = 0;
    short clientType = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct ShareLoginCreateAccountRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "ShareLoginCreateAccountRequest_01";
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
    short value = 0;
    short clientType = 0;
    std::string reserved;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// The thirteen fields of every sign-in reply. Index 6 is the head-image
// address, a text, in all replies but LoginResponse_01, which carries an int
// there that nothing uses; `headImg` then stays empty.
struct SignInReply : mivat::buffer::Message {
    short code = 0;
    std::string description;
    unsigned long long userId = 0;
    std::string token;
    std::string name;
    std::string mobile;
    std::string headImg;
    unsigned long long loginCount = 0;
    float balance = 0;
    std::string key;
    std::string cloudServers; // hosts separated by ","
    std::string imServers;
    std::string fileServers;

protected:
    // Reads fields 0 to 12; throws for a field of another type or a missing one.
    void readFields(std::vector<mivat::container::Any>& values, bool headImageIsText);
};

struct LoginResponse_01 : SignInReply {
    void setValue(std::vector<mivat::container::Any>& values) { readFields(values, false); }
};

struct LoginResponse_02 : SignInReply {
    void setValue(std::vector<mivat::container::Any>& values) { readFields(values, true); }
};

struct LoginResponse_03 : SignInReply {
    void setValue(std::vector<mivat::container::Any>& values) { readFields(values, true); }
};

struct ShareLoginResponse_01 : SignInReply {
    void setValue(std::vector<mivat::container::Any>& values) { readFields(values, true); }
};

struct ScanCodeLoginResponse_01 : SignInReply {
    void setValue(std::vector<mivat::container::Any>& values) { readFields(values, true); }
};

struct VerifyShareLoginSMSResponse_01 : SignInReply {
    void setValue(std::vector<mivat::container::Any>& values) { readFields(values, true); }
};

struct ShareLoginCreateAccountResponse_01 : SignInReply {
    void setValue(std::vector<mivat::container::Any>& values) { readFields(values, true); }
};

struct UpdateScanCodeLoginUserIdResponse_01 : CodeReply {};
struct LogoffUserResponse_01 : CodeReply {};
struct GetShareLoginVerifyCodeResponse_01 : CodeReply {};

} // namespace zemto::business
