#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <string>

// The signed-in user's head image for the main window's top bar, `size`
// pixels: the picture the public database names for `zemtoId`, downloaded
// into g_basePath + "/tmp/" and cut round with the mask image
// "image/mainInterFace/y2.png"; the default picture "image/header.png",
// unmasked, when there is no address, the download fails or the file is no
// picture. A picture whose mask cannot be applied stays square.
wxBitmap LoadHeadBitmap(const std::string& zemtoId, const wxSize& size);
