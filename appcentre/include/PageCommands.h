#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The commands that the application page sends to the program, and the
// reading of their arguments. A command arrives as a wxEVT_THREAD event on
// the web view whose id is the command number and whose payload is a list of
// UTF-8 texts: element 1 is the argument, element 0 the source path of the
// save command.
namespace zemto::appcentre {

enum PageCommandId : int {
    kOpenApplication = 5313,       // "application id,instance id,owner id"
    kShowApplicationDetail = 5314, // application id
    kInstallApplication = 5315,    // application id, decimal
    kOpenLink = 5317,              // an http or https address
    kSaveFile = 5321,              // element 0: a file of the data folder's tmp folder
};

using PageTexts = std::vector<std::string>;

// Element 1 of the list, or "" for a shorter list.
std::string commandArgument(const PageTexts& texts);

struct ApplicationIds {
    std::string applicationId;
    std::string instanceId;
    std::string ownerId;
};

// The argument of 5313 split at "," (pieces trimmed of blanks, empty pieces
// dropped); nothing when fewer than three pieces remain. Further pieces are
// ignored.
std::optional<ApplicationIds> applicationIdsOf(const std::string& argument);

// The argument of 5315 as an application id: a non-empty run of decimal digits
// within the range of an unsigned 64-bit number, nothing else.
std::optional<uint64_t> applicationIdOf(const std::string& argument);

// The save dialog's defaults for a source path: the text before its last "/"
// and the text after it; two empty texts when it has no "/".
std::pair<std::string, std::string> folderAndNameOf(const std::string& source);

} // namespace zemto::appcentre
