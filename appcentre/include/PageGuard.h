#pragma once

#include "PageCommands.h"

#include "common/HandedOverFile.h"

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

// The save command's file guard and move live in the core, where the message
// store uses them too.
using zemto::business::handedOverFile;
using zemto::business::MoveResult;
using zemto::business::moveHandedOverFile;

} // namespace zemto::appcentre
