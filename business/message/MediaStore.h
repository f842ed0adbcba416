#pragma once

#include <memory>
#include <string>

// The store of received voice and picture files: each file lies below the
// data folder in "/storage/msgs/<d1d2>/<d3d4>/<digest>", named by the MD5 of
// its bytes, so identical files share one place; a message's content then
// holds that path from "/storage/msgs" on.
//
// A received message names its file by path, and the store moves it; so the
// path must lead, without a link or "..", to a regular file of one link
// inside the data folder's scratch folder "tmp", where the program puts what
// it receives, and not to one of the program's own files there (see
// MediaSource). Anything else is left alone and the content stays as
// received. The file is copied to a temporary name and renamed into place;
// the source goes only after a complete copy, and for the save path only
// once the messages naming the copy are committed. Every failure keeps the
// source and gives "", so the message keeps its content.
namespace zemto::business {

class MediaSource;

// For msg_type 1 (voice) and 2 (picture) stores the content with
// CreateHashFile below g_basePath and returns the stored path ("" when it
// could not be stored); "" for every other type, touching nothing.
std::string SaveMessageToFiles(const std::string& content, const std::string& msgType, bool fileMode);

// As SaveMessageToFiles in file mode, but the source stays: `copied`
// receives it when the copy is in place, for removal once the messages that
// name the copy are committed (null otherwise). Copying first is harmless:
// the store's files are named by their bytes, so a failed save leaves at
// most a copy that a retry will name again.
std::string CopyMessageToFiles(const std::string& content, const std::string& msgType,
                               std::shared_ptr<MediaSource>& copied);

// File mode: `source` is a file path (guarded as above). Data mode: `source`
// is Base64 text of the bytes (line breaks ignored). Stores below
// `baseFolder` + `subPath`; returns the stored path, or "" on failure.
std::string CreateHashFile(const std::string& source, const std::string& baseFolder, const std::string& subPath,
                           bool fileMode);

// CreateHashFile's file mode without the removal; see CopyMessageToFiles.
std::string CopyHashFile(const std::string& source, const std::string& baseFolder, const std::string& subPath,
                         std::shared_ptr<MediaSource>& copied);

// Removes every line feed and carriage return of the text.
void Remove_r_n(std::string& text);

} // namespace zemto::business
