#pragma once

#include <wx/image.h>

#include <qrencode.h>

#include <string>

// QR pictures of the scan-code login, drawn from libqrencode's module matrix.
class QRCodeGenerator {
public:
    // The QR code of `text` (UTF-8 bytes; automatic version, level L, 8-bit
    // data, case-sensitive) as a size x size picture: black modules on white,
    // a quiet zone of 3 modules on every side, row 0 at the top. An invalid
    // image for "" or a text the encoder refuses.
    static wxImage qrImageForString(const std::string& text, int size);

    // Paints the dark modules of `symbol` black into the size x size `image`.
    // A module is size / (width + 6) pixels wide, so its edges fall between
    // pixels; a pixel takes the module under its centre.
    static void drawQRCode(const QRcode& symbol, wxImage& image, int size);
};

// Writes the 300 x 300 QR picture of `text` as a JPEG file (quality 85) at
// `path`. The file is written under a temporary name in the same folder and
// renamed into place, so a reader never sees half a picture. A file already
// at `path` is removed first. False when no picture can be made or written;
// no new file is then at `path`.
bool saveScancodeImage(const std::string& text, const std::string& path);
