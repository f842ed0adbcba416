/*
 * Packs the four requests by passing the type name, the call name and then the fields to
 * Message::serialize. The argument order decides the field order, so a new or moved member must
 * change here and in its class together.
 */
#include "applications/AppInstallMessages.h"

namespace zemto::business {

using mivat::buffer::Message;

bool InstallationAppRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, applicationId);
}

bool InstallationAppRequest_02::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, applicationId, platform);
}

// The id goes out here as an unsigned long long, not as the int of the install requests.
bool UninstallAppRequest_01::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, applicationId);
}

bool UninstallAppRequest_02::serialize(std::vector<uint8_t>& out, const std::string& callName) const
{
    return Message::serialize(out, kTypeName, callName, userId, token, applicationId, platform);
}

} // namespace zemto::business
