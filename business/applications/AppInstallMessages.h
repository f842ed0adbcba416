#pragma once

// Request and reply classes of the application install and uninstall calls.
// Members are the fields in wire order; `serialize` writes the packet under
// the class's type name and the call name it is given.

#include "buffer/Message.h"
#include "container/Any.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::business {

struct InstallationAppRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "InstallationAppRequest_01";
    unsigned long long userId = 0;
    std::string token;
    int applicationId = 0; // the low 32 bits of the application id

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct InstallationAppRequest_02 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "InstallationAppRequest_02";
    unsigned long long userId = 0;
    std::string token;
    int applicationId = 0; // the low 32 bits of the application id
    short platform = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct UninstallAppRequest_01 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "UninstallAppRequest_01";
    unsigned long long userId = 0;
    std::string token;
    unsigned long long applicationId = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct UninstallAppRequest_02 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "UninstallAppRequest_02";
    unsigned long long userId = 0;
    std::string token;
    unsigned long long applicationId = 0;
    short platform = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// The three fields of every install and uninstall reply: code, description
// and the operation's data text.
struct AppOperationReply : mivat::buffer::Message {
    short code = 0;
    std::string description;
    std::string data;

    // Throws (std::bad_cast, std::out_of_range) for a field of another type or
    // a missing one, which rejects the reply.
    void setValue(std::vector<mivat::container::Any>& values)
    {
        code = values.at(0).cast<short>();
        description = values.at(1).cast<std::string>();
        data = values.at(2).cast<std::string>();
    }
};

struct InstallationAppResponse_01 : AppOperationReply {};
struct InstallationAppResponse_02 : AppOperationReply {};
struct UninstallAppResponse_01 : AppOperationReply {};
struct UninstallAppResponse_02 : AppOperationReply {};

} // namespace zemto::business
