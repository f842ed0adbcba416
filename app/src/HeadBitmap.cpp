#include "HeadBitmap.h"

#include "AppLog.h"
#include "MainWindowApp.h"
#include "MainWindowRules.h"

#include "database/CreateDB.h"
#include "message/HeadImage.h"
#include "utils/Download.h"

#include <wx/image.h>
#include <wx/log.h>

using zemto::app::logInfo;

namespace {

// A head image is a small picture: a longer body is refused, not written to
// disk and decoded.
constexpr uint64_t kHeadImageMaxBytes = uint64_t{8} << 20;

// The downloaded picture at `size`, or an empty bitmap.
wxBitmap downloadedPicture(const std::string& address, const wxSize& size)
{
    const std::string fileName = zemto::app::headImageFileName(address);
    const std::string path = g_basePath + "/tmp/" + fileName;
    if (fileName.empty() || !mivat::utils::downloadFile(address, path, kHeadImageMaxBytes)) {
        logInfo("downloadFile fail");
        return wxBitmap();
    }
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY) || !image.IsOk())
        return wxBitmap();
    image = image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace

wxBitmap LoadHeadBitmap(const std::string& zemtoId, const wxSize& size)
{
    wxLogNull quiet;
    std::string address;
    zemto::business::GetHeadImage_01(zemtoId, address);
    logInfo("imageContent: " + address);

    wxBitmap head;
    if (!address.empty())
        head = downloadedPicture(address, size);

    if (!head.IsOk()) {
        const wxImage fallback(g_currentappPath + "image/header.png", wxBITMAP_TYPE_ANY);
        return fallback.IsOk() ? wxBitmap(fallback.Scale(size.x, size.y)) : wxBitmap();
    }

    // Pixels that are white, or nearly transparent, in the mask image are cut
    // out of the picture, which leaves a round head.
    wxImage picture = head.ConvertToImage().Scale(size.x, size.y);
    wxImage mask(g_currentappPath + "image/mainInterFace/y2.png", wxBITMAP_TYPE_PNG);
    if (mask.IsOk())
        mask.ConvertAlphaToMask(255, 255, 255, 128);
    if (picture.IsOk() && !picture.SetMaskFromImage(mask, 255, 255, 255))
        logInfo("image setmast fail");
    return wxBitmap(picture);
}
