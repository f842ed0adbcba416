#pragma once

#include <string>

// Log lines of the application centre on standard output: a line break, the
// level word and a blank, then the text. No timestamp, no log file.
namespace zemto::appcentre {

void logInfo(const std::string& text);
void logWarning(const std::string& text);
void logError(const std::string& text);

// The address with the value of its "sign" query parameter replaced by "***":
// a signature never reaches a log.
std::string urlForLog(const std::string& url);

} // namespace zemto::appcentre
