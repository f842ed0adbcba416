#include "AppLog.h"

#include <iostream>

namespace zemto::app {

namespace {

void write(const char* level, const std::string& text)
{
    std::cout << '\n' << level << text << std::flush;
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
