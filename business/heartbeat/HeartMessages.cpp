/*
 * Packs the two heartbeat requests and unpacks their replies purely by position, so the order of
 * the arguments and of the pointer tables is the wire format. Both replies start with the same
 * four head fields, read by readHead, and the table texts follow from index 4.
 */
#include "heartbeat/HeartMessages.h"

namespace zemto::business {

using mivat::buffer::Message;

// Seventeen fields: four of the session, twelve versions, then the platform. The versions share
// one type, so two swapped arguments would still compile and send each table's version as the
// other's.
bool HeartRequest_08::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, sequence, loginCount,
                              applicationsVersion, applicationTypesVersion, instancesVersion,
                              instanceAuthVersion, appPrivateUserIdListVersion, companyVersion,
                              companyDomainVersion, companyManagerVersion, departmentVersion,
                              employeeVersion, headImageVersion, usersVersion, platform);
}

bool HeartRequest_09::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, sequence, loginCount,
                              applicationsVersion, applicationTypesVersion, instancesVersion,
                              instanceAuthVersion, appPrivateUserIdListVersion, platform);
}

// Fields are assigned one by one, so a throw at field 2 leaves code and description already set.
void HeartReplyHead::readHead(std::vector<mivat::container::Any>& values)
{
    code = values.at(0).cast<short>();
    description = values.at(1).cast<std::string>();
    loginInfo = values.at(2).cast<std::string>();
    reserved = values.at(3).cast<std::string>();
}

void HeartResponse_08::setValue(std::vector<mivat::container::Any>& values)
{
    readHead(values);
    std::string* const tables[] = {&applications, &applicationTypes, &instances,    &instanceAuth,
                                   &appPrivateUserIdList, &company,  &companyDomain, &companyManager,
                                   &department,   &employee,         &headImage,     &users};
    // Index 4 is applications and index 15 is users; a shorter reply throws at the first missing
    // text, with the earlier ones already stored.
    size_t index = 4;
    for (std::string* table : tables) {
        // Moved out: a table text can be megabytes long.
        *table = std::move(values.at(index++).cast<std::string>());
    }
}

void HeartResponse_09::setValue(std::vector<mivat::container::Any>& values)
{
    readHead(values);
    // The same first five tables as in the full reply, at indexes 4 to 8.
    std::string* const tables[] = {&applications, &applicationTypes, &instances, &instanceAuth,
                                   &appPrivateUserIdList};
    size_t index = 4;
    for (std::string* table : tables) {
        *table = std::move(values.at(index++).cast<std::string>());
    }
}

} // namespace zemto::business
