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

} // namespace zemto::appcentre
