#include "QRCodeGenerator.h"

#include <wx/log.h>
#include <wx/wfstream.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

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

void saveScancodeImage(const std::string& text, const std::string& path)
{
    wxImage image = QRCodeGenerator::qrImageForString(text, kScancodeImageSide);
    syslog(LOG_INFO, "qrStr -> %s", text.c_str());
    if (!image.IsOk())
        return;

    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    image.SetOption(wxIMAGE_OPTION_QUALITY, kJpegQuality);

    std::string temporary = path + ".XXXXXX";
    // Closed on exec like every descriptor of the client: the web view may
    // start a process at any moment, also while the picture is written. So
    // the picture goes through this descriptor: opening the name again
    // would give one that is not closed on exec.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return;

    bool saved = false;
    {
        // A failed write is not reported to the user; keep wx from showing it.
        wxLogNull quiet;
        // The stream owns the descriptor and closes it.
        wxFileOutputStream stream(fd);
        saved = image.SaveFile(stream, wxBITMAP_TYPE_JPEG);
        // The JPEG writer does not look at the results of its writes: a
        // failed one shows only in the stream's state.
        saved = saved && stream.IsOk();
        saved = stream.Close() && saved;
    }
    if (!saved || std::rename(temporary.c_str(), path.c_str()) != 0)
        std::remove(temporary.c_str());
}
