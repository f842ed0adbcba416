#pragma once

#include <string>

// Folders and files that hold a user's data are the owner's alone.
namespace zemto::business {

// Creates one folder with mode 0700; 0, or -1 (also when it exists already).
int makePrivateDirectory(const std::string& path);

// Creates every missing folder along an absolute or relative path with mode
// 0700; 0 when the whole path exists afterwards as a folder, else -1.
int makePrivateDirectories(const std::string& path);

// Creates an empty file with mode 0600 unless something exists at the path.
// True when the file was created here.
bool createPrivateFile(const std::string& path);

} // namespace zemto::business
