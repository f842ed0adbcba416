#pragma once

#include <string>

// Opens the file at `path` (UTF-8) with the application the desktop
// associates with its type.
void OpenFileUsingDefalut(const std::string& path);
