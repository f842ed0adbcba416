#pragma once

#include "PageCommands.h"

#include <optional>
#include <string>

// The checks that stand between the web view and the program. The view
// offers its message handler to every page it ever shows (applications opened
// from the centre included), so a message counts as a command only when it
// comes from the generated page as it was last built: the view shows that
// file, and the message carries the random token written into it. The
// commands that reach outside the view are narrowed further: links open only
// with http and https, and the save command moves only files that lie in the
// data folder's tmp folder.
namespace zemto::appcentre {

struct PageCommand {
    int id = 0;
    PageTexts texts;
};

// 32 lowercase hexadecimal digits from the system's random source; a new one
// for every page build.
std::string makePageToken();

// Constant-time comparison of a received token with the page's; an empty
// expected token matches nothing.
bool tokenMatches(const std::string& received, const std::string& expected);

// Reads a page message, the JSON text {"command": <int>, "texts": [<text>...],
// "token": <text>}. Nothing when the text is not such an object (wrong types,
// duplicate keys and trailing text included) or the token does not match.
std::optional<PageCommand> parsePageMessage(const std::string& message, const std::string& expectedToken);

// True when `url` is a file address of exactly `pagePath` (an absolute path):
// "file://" with no host, the percent-decoded path equal to the page path
// (runs of leading slashes count as one), no query; a fragment is allowed.
bool isGeneratedPageUrl(const std::string& url, const std::string& pagePath);

// True for an http or https address with a host and no blank, control
// character, quote, backslash or backtick: the only links handed to the
// system's browser.
bool isBrowserUrl(const std::string& url);

// The real path of `source` when it is a regular file inside `folder`, both
// resolved with realpath (so links cannot lead out of the folder); nothing
// otherwise.
std::optional<std::string> handedOverFile(const std::string& source, const std::string& folder);

enum class MoveResult {
    Moved,        // copied whole, source removed
    SameFile,     // the destination is the source itself: nothing to do
    CopyFailed,   // the source stays
    RemoveFailed, // copied, but the source could not be removed (errno in `error`)
};

// Copies the resolved source (from handedOverFile) over `destination` and
// removes it only when every byte was copied and the destination is another
// file than the source.
MoveResult moveHandedOverFile(const std::string& resolvedSource, const std::string& destination, int& error);

} // namespace zemto::appcentre
