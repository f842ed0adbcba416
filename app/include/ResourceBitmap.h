#pragma once

#include <wx/bitmap.h>

namespace zemto::app {

// An image of any type from `file` below the resource root (g_currentappPath),
// as a bitmap; an empty bitmap, and no error log, when the file does not load.
wxBitmap resourceBitmap(const char* file);

} // namespace zemto::app
