#pragma once

#include <string>

namespace zemto::app {

// The bundle's resource root for the path of the running executable:
// <bundle>/Contents/MacOS/<name> gives <bundle>/Contents/Resources/. The last
// two path components are cut off one at a time, each at its last "/"; a cut
// that finds no "/" leaves the text as it is, so a path with fewer than two
// folder levels keeps what is left and still gets "/Resources/" appended.
std::string resourceRootOf(const std::string& exePath);

} // namespace zemto::app
