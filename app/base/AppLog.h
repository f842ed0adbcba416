#pragma once

#include <string>

// Log lines of the interface (the shell's windows and the application
// centre): a line break, the level word and the text, on standard output.
// There is no log file and no timestamp.
namespace zemto::app {

void logInfo(const std::string& text);
void logWarning(const std::string& text);
void logError(const std::string& text);

} // namespace zemto::app
