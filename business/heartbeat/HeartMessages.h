#pragma once

// The heartbeat's request and reply classes. The full heartbeat ("heart_08")
// carries the versions of the twelve mirrored tables and brings back their
// changed rows; the light heartbeat ("heart_09") covers only the five
// application tables. Request members are the fields in wire order; replies
// are read by position, field 1 a short and every later field a text.

#include "buffer/Message.h"
#include "container/Any.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::business {

struct HeartRequest_08 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "HeartRequest_08";
    unsigned long long userId = 0;
    std::string token;
    unsigned long long sequence = 0;
    unsigned long long loginCount = 0;
    unsigned long long applicationsVersion = 0;
    unsigned long long applicationTypesVersion = 0;
    unsigned long long instancesVersion = 0;
    unsigned long long instanceAuthVersion = 0;
    unsigned long long appPrivateUserIdListVersion = 0;
    unsigned long long companyVersion = 0;
    unsigned long long companyDomainVersion = 0;
    unsigned long long companyManagerVersion = 0;
    unsigned long long departmentVersion = 0;
    unsigned long long employeeVersion = 0;
    unsigned long long headImageVersion = 0;
    unsigned long long usersVersion = 0;
    short platform = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

struct HeartRequest_09 : mivat::buffer::Message {
    static constexpr const char* kTypeName = "HeartRequest_09";
    unsigned long long userId = 0;
    std::string token;
    unsigned long long sequence = 0;
    unsigned long long loginCount = 0;
    unsigned long long applicationsVersion = 0;
    unsigned long long applicationTypesVersion = 0;
    unsigned long long instancesVersion = 0;
    unsigned long long instanceAuthVersion = 0;
    unsigned long long appPrivateUserIdListVersion = 0;
    short platform = 0;

    bool serialize(std::vector<uint8_t>& out, const std::string& callName) const;
};

// What both replies share: the status, the server's text, the login
// information (a JSON object of login counts) and one text that the client
// receives and does not interpret.
struct HeartReplyHead : mivat::buffer::Message {
    short code = 0;
    std::string description;
    std::string loginInfo;
    std::string reserved;

protected:
    // Fields 0 to 3; throws (std::bad_cast, std::out_of_range) for a field of
    // another type or a missing one, which rejects the reply.
    void readHead(std::vector<mivat::container::Any>& values);
};

// Changed rows of each table: a JSON text whose member named like the table
// is an array of row objects, or "" for none.
struct HeartResponse_08 : HeartReplyHead {
    std::string applications;
    std::string applicationTypes;
    std::string instances;
    std::string instanceAuth;
    std::string appPrivateUserIdList;
    std::string company;
    std::string companyDomain;
    std::string companyManager;
    std::string department;
    std::string employee;
    std::string headImage;
    std::string users;

    // Sixteen fields at least; later ones are ignored.
    void setValue(std::vector<mivat::container::Any>& values);
};

struct HeartResponse_09 : HeartReplyHead {
    std::string applications;
    std::string applicationTypes;
    std::string instances;
    std::string instanceAuth;
    std::string appPrivateUserIdList;

    // Nine fields at least; later ones are ignored.
    void setValue(std::vector<mivat::container::Any>& values);
};

} // namespace zemto::business
