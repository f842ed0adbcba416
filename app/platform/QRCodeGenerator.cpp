#include "QRCodeGenerator.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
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

// Writes all `length` bytes from `data`; false on the first failed write.
bool writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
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

    std::string temporary = path + ".XXXXXX";
    // Closed on exec like every descriptor of the client: the web view may
    // start a process at any moment, also while the picture is written. So
    // the picture goes through this descriptor: opening the name again
    // would give one that is not closed on exec.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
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
    saved = saved && writeAll(fd, static_cast<const char*>(bytes->GetBufferStart()), bytes->GetIntPosition())
        && ::fsync(fd) == 0;
    saved = ::close(fd) == 0 && saved;
    if (!saved || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
