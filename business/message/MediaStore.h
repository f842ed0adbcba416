#pragma once

#include <string>

// The store of received voice and picture files: each file lies below the
// data folder in "/storage/msgs/<d1d2>/<d3d4>/<digest>", named by the MD5 of
// its bytes, so identical files share one place; a message's content then
// holds that path from "/storage/msgs" on.
//
// A received message names its file by path, and the store moves it; so the
// path must lead (after resolving links and "..") to a regular file inside
// the data folder's scratch folder "tmp", where the program puts what it
// receives. Anything else is left alone and the content stays as received.
// The file is copied to a temporary name and renamed into place; the source
// goes only after a complete copy. Every failure keeps the source and gives
// "", so the message keeps its content.
namespace zemto::business {

// For msg_type 1 (voice) and 2 (picture) stores the content with
// CreateHashFile below g_basePath and returns the stored path ("" when it
// could not be stored); "" for every other type, touching nothing.
std::string SaveMessageToFiles(const std::string& content, const std::string& msgType, bool fileMode);

// File mode: `source` is a file path (guarded as above). Data mode: `source`
// is Base64 text of the bytes (line breaks ignored). Stores below
// `baseFolder` + `subPath`; returns the stored path, or "" on failure.
std::string CreateHashFile(const std::string& source, const std::string& baseFolder, const std::string& subPath,
                           bool fileMode);

// Removes every line feed and carriage return of the text.
void Remove_r_n(std::string& text);

} // namespace zemto::business
