#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

namespace zemto::app {

// The client's own files (the bundle's resources, below g_currentappPath)
// are named in UTF-8 on disk whatever the locale: some pictures have Chinese
// names. The toolkit converts a file name through the locale's file-name
// encoding (GB18030 under zh_CN.GB18030), which names another file, so these
// functions hand the file system the path's UTF-8 bytes themselves.

// The image in `file` below the resource root, of type `type`; an invalid
// image, and no error log, when the file does not load.
wxImage resourceImage(const wxString& file, wxBitmapType type = wxBITMAP_TYPE_ANY);

// The image in `path` (a full path, named in UTF-8 on disk), as above.
wxImage utf8PathImage(const wxString& path, wxBitmapType type = wxBITMAP_TYPE_ANY);

// resourceImage(file) as a bitmap; an empty bitmap when it does not load.
// `file` is UTF-8.
wxBitmap resourceBitmap(const char* file);

} // namespace zemto::app
