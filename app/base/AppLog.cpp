#include "AppLog.h"

#include <iostream>

namespace zemto::app {

namespace {

void write(const char* level, const std::string& text)
{
    // An entry opens its own line; the next entry's line break ends it, so
    // entries follow each other without empty lines in between.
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
