#include "ResourceBitmap.h"

#include "MainWindowApp.h"

#include <wx/image.h>
#include <wx/log.h>

namespace zemto::app {

wxBitmap resourceBitmap(const char* file)
{
    wxLogNull quiet;
    const wxImage image(g_currentappPath + file, wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace zemto::app
