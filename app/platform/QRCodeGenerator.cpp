#include "QRCodeGenerator.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include "io/FileReplacement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <syslog.h>

namespace {

constexpr int kQuietModules = 3;
constexpr int kScancodeImageSide = 300;
constexpr int kJpegQuality = 85;

struct QRcodeFree {
    void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};

// The module index under the centre of pixel `pixel`, quiet zone removed;
// negative or >= width inside the quiet zone.
int moduleAt(int pixel, float zoom)
{
    return static_cast<int>(std::floor((pixel + 0.5f) / zoom)) - kQuietModules;
}

} // namespace

wxImage QRCodeGenerator::qrImageForString(const std::string& text, int size)
{
    if (text.empty() || size <= 0)
        return wxImage();
    std::unique_ptr<QRcode, QRcodeFree> symbol(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!symbol)
        return wxImage();

    wxImage image(size, size, false);
    image.SetRGB(wxRect(0, 0, size, size), 255, 255, 255);
    drawQRCode(*symbol, image, size);
    return image;
}

void QRCodeGenerator::drawQRCode(const QRcode& symbol, wxImage& image, int size)
{
    const int width = symbol.width;
    const float zoom = static_cast<float>(static_cast<double>(size) / (width + 2 * kQuietModules));
    for (int y = 0; y < size; ++y) {
        const int row = moduleAt(y, zoom);
        if (row < 0 || row >= width)
            continue;
        for (int x = 0; x < size; ++x) {
            const int column = moduleAt(x, zoom);
            if (column < 0 || column >= width)
                continue;
            if (symbol.data[row * width + column] & 1)
                image.SetRGB(x, y, 0, 0, 0);
        }
    }
}

bool saveScancodeImage(const std::string& text, const std::string& path)
{
    // The picture of an earlier code goes first: should this save fail, the
    // login window must find no picture rather than show a code that is no
    // longer polled for.
    std::remove(path.c_str());

    wxImage image = QRCodeGenerator::qrImageForString(text, kScancodeImageSide);
    syslog(LOG_INFO, "qrStr -> %s", text.c_str());
    if (!image.IsOk())
        return false;

    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    image.SetOption(wxIMAGE_OPTION_QUALITY, kJpegQuality);

    // The picture is written under a temporary name beside the path, closed
    // on exec like every descriptor of the client (the web view may start a
    // process at any moment), and renamed into place once it is whole.
    mivat::io::FileReplacement file(path);
    if (file.state() != mivat::io::ReplaceResult::Ok)
        return false;

    // The JPEG writer ignores how much of each write went through, so a short
    // last write would pass unseen if it wrote to the file itself: it writes
    // to memory, and the bytes go to the file here, every write checked.
    wxMemoryOutputStream jpeg;
    bool saved = false;
    {
        // A failed save is the caller's to report; keep wx from showing it.
        wxLogNull quiet;
        saved = image.SaveFile(jpeg, wxBITMAP_TYPE_JPEG);
    }
    const wxStreamBuffer* bytes = jpeg.GetOutputStreamBuffer();
    return saved && file.write(bytes->GetBufferStart(), bytes->GetIntPosition())
        && file.commit() == mivat::io::ReplaceResult::Ok;
}
