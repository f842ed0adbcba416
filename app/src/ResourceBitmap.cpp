/*
 * Loads images by reading the whole file into memory and decoding it from there; the resource
 * functions add the application path in front. Failure at any step gives an invalid image or
 * bitmap, so callers test IsOk().
 */
#include "ResourceBitmap.h"

#include "MainWindowApp.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zemto::app {

wxImage utf8PathImage(const wxString& path, wxBitmapType type)
{
    // std::ifstream passes the bytes of its name to the system unchanged.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        return wxImage();
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return wxImage();
    // Silences wxWidgets' own log messages until the function returns.
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(stream, type))
        return wxImage();
    return image;
}

wxImage resourceImage(const wxString& file, wxBitmapType type)
{
    // The parts are joined without adding a separator.
    return utf8PathImage(g_currentappPath + file, type);
}

wxBitmap resourceBitmap(const char* file)
{
    const wxImage image = resourceImage(wxString::FromUTF8(file));
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace zemto::app
