#include "ResourceRoot.h"

#include "common/BundlePaths.h"

namespace zemto::app {

std::string resourceRootOf(const std::string& exePath)
{
    // The Contents folder follows the same two cuts everywhere in the client.
    return zemto::business::contentsPathOf(exePath) + "/Resources/";
}

} // namespace zemto::app
