/*
 * Forwards each call unchanged to the foundation's mivat::io, so results, link handling and the
 * calls swapped in by tests are shared with it.
 */
#include "ReplaceFile.h"

namespace zemto::files {

ReplaceResult replaceFile(const std::string& path, const std::string& content)
{
    return mivat::io::replaceFile(path, content);
}

bool linkTarget(const std::string& path, std::string& target)
{
    return mivat::io::linkTarget(path, target);
}

ReplaceCalls setReplaceCallsForTesting(const ReplaceCalls& calls)
{
    return mivat::io::setReplaceCallsForTesting(calls);
}

} // namespace zemto::files
