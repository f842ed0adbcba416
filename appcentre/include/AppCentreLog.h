#pragma once

#include "AppLog.h"

#include <string>

// Log lines of the application centre: the interface's own (AppLog.h).
namespace zemto::appcentre {

using zemto::app::logError;
using zemto::app::logInfo;
using zemto::app::logWarning;

// The address with the value of its "sign" query parameter replaced by "***":
// a signature never reaches a log.
std::string urlForLog(const std::string& url);

// The scheme and host (with its port) of an address, for a log line whose
// address may come from any page: its path, query and fragment, and a user
// name and password before the host, are left out. "" without "://".
std::string siteForLog(const std::string& url);

} // namespace zemto::appcentre
