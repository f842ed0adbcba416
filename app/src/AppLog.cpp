#include "AppLog.h"

#include <iostream>

namespace zemto::app {

namespace {

void write(const char* level, const std::string& text)
{
    // A log entry starts on a line of its own and ends its line, so that
    // whatever is written after it is not glued to it.
    std::cout << '\n' << level << text << '\n' << std::flush;
}

} // namespace

void logInfo(const std::string& text)
{
    write("INFO ", text);
}

void logWarning(const std::string& text)
{
    write("WARNING ", text);
}

void logError(const std::string& text)
{
    write("ERROR ", text);
}

} // namespace zemto::app
