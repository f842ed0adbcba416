#include "QRCodeGenerator.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace t = zemto::test;

class AppQrImage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        initializer_ = new wxInitializer;
        wxImage::AddHandler(new wxJPEGHandler);
    }
    static void TearDownTestSuite()
    {
        delete initializer_;
        initializer_ = nullptr;
    }

    // The text zbarimg reads from a picture file; "" when it finds no code.
    static std::string decoded(const std::string& path)
    {
        int status = 0;
        std::string text = t::runCommand("zbarimg -q --raw '" + path + "' 2>/dev/null", status);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    static size_t entriesIn(const std::string& folder)
    {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    t::TempFolder folder_;

private:
    static wxInitializer* initializer_;
};

wxInitializer* AppQrImage::initializer_ = nullptr;

// Whether a process started now holds `file` open: the targets of its
// /proc/self/fd name it.
bool heldByANewProcess(const std::string& file)
{
    int status = 0;
    return t::runCommand("ls -l /proc/self/fd/", status).find("-> " + file + "\n") != std::string::npos;
}

// Stands in for the JPEG handler while it lives. When asked to write,
// it starts a process, as the web view may at any moment, and notes whether
// that process holds the picture's temporary file (the one file in the
// folder whose name starts with the picture's); then, as a check of the
// probe itself, once more with the file also opened plainly. The picture is
// then written as usual.
class ProcessStartedDuringTheWrite {
public:
    explicit ProcessStartedDuringTheWrite(const std::string& folder)
    {
        // wx keeps one handler a type: the usual one makes way.
        if (wxImageHandler* usual = wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::RemoveHandler(usual->GetName());
        auto* handler = new Handler(folder, result_);
        handler->SetName(kName);
        wxImage::AddHandler(handler);
    }
    ~ProcessStartedDuringTheWrite()
    {
        wxImage::RemoveHandler(kName);
        wxImage::AddHandler(new wxJPEGHandler);
    }

    bool started() const { return result_.started; }
    bool inherited() const { return result_.inherited; }
    bool plainInherited() const { return result_.plainInherited; }

private:
    struct Result {
        bool started = false;
        bool inherited = false;
        bool plainInherited = false;
    };

    class Handler : public wxJPEGHandler {
    public:
        Handler(const std::string& folder, Result& result) : folder_(folder), result_(result) {}

        bool SaveFile(wxImage* image, wxOutputStream& stream, bool verbose) override
        {
            for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("tmp_name_", 0) != 0)
                    continue;
                const std::string file = entry.path().string();
                result_.started = true;
                result_.inherited = heldByANewProcess(file);
                const int plain = ::open(file.c_str(), O_RDONLY);
                result_.plainInherited = plain >= 0 && heldByANewProcess(file);
                if (plain >= 0)
                    ::close(plain);
            }
            return wxJPEGHandler::SaveFile(image, stream, verbose);
        }

    private:
        std::string folder_;
        Result& result_;
    };

    static constexpr const char* kName = "JPEG file, probed";
    Result result_;
};

TEST_F(AppQrImage, WrittenJpegDecodesToTheText)
{
    const std::string texts[] = {
        "http://127.0.0.1:18080/login?code=a483e7112233-1700000000123",
        "?code=-1700000000123", // no login address, no MAC
        std::string(300, 'z'),  // a larger symbol
    };
    for (const std::string& text : texts) {
        const std::string path = folder_ / "scancode.jpg";
        ASSERT_TRUE(saveScancodeImage(text, path)) << text;
        wxImage image;
        ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_JPEG));
        EXPECT_EQ(image.GetWidth(), 300);
        EXPECT_EQ(image.GetHeight(), 300);
        EXPECT_EQ(decoded(path), text);
        // Only the picture is left behind, no temporary file.
        EXPECT_EQ(entriesIn(folder_.path()), 1u);
    }
}

TEST_F(AppQrImage, NothingIsWrittenWithoutAPicture)
{
    // The picture of an earlier code goes too.
    const std::string path = folder_ / "scancode.jpg";
    ASSERT_TRUE(saveScancodeImage("first code", path));
    EXPECT_FALSE(saveScancodeImage("", path));
    EXPECT_FALSE(t::exists(path));

    // A text too long for any symbol.
    ASSERT_TRUE(saveScancodeImage("first code", path));
    EXPECT_FALSE(saveScancodeImage(std::string(8000, 'x'), path));
    EXPECT_FALSE(t::exists(path));
    EXPECT_EQ(entriesIn(folder_.path()), 0u);

    // A folder that does not exist: no file, no crash.
    EXPECT_FALSE(saveScancodeImage("abc", folder_ / "missing/scancode.jpg"));
    EXPECT_FALSE(t::exists(folder_ / "missing"));
}

TEST_F(AppQrImage, AProcessStartedDuringTheWriteDoesNotInheritTheTemporaryFile)
{
    const std::string path = folder_ / "scancode.jpg";
    {
        ProcessStartedDuringTheWrite probe(folder_.path());
        saveScancodeImage("a483e7112233-1700000000123", path);
        ASSERT_TRUE(probe.started());
        ASSERT_TRUE(probe.plainInherited()) << "the probe sees a descriptor that is not closed on exec";
        EXPECT_FALSE(probe.inherited());
    }
    EXPECT_EQ(decoded(path), "a483e7112233-1700000000123");
}

// What saveScancodeImage(text, path) returns in a child process whose files
// may grow to `limit` bytes at most; a write past the limit fails with EFBIG
// (SIGXFSZ ignored) instead of ending the process. -1 when the child did not
// get that far.
int saveWithFileSizeLimit(const std::string& text, const std::string& path, rlim_t limit)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small {};
        if (::getrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(2);
        small.rlim_cur = std::min(limit, small.rlim_max);
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(2);
        ::_exit(saveScancodeImage(text, path) ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return WEXITSTATUS(status);
}

// A save cut short by a full disk, at any point of the picture (the last
// bytes included), reports failure and leaves no file at the path: neither
// the picture of the earlier code, which the login window would otherwise
// show, nor a cut one, nor the temporary file.
TEST_F(AppQrImage, AFailedWriteLeavesNoPicture)
{
    const std::string path = folder_ / "scancode.jpg";
    ASSERT_TRUE(saveScancodeImage("second code", path));
    const rlim_t size = std::filesystem::file_size(path);
    ASSERT_GT(size, 4096u);

    for (const rlim_t limit : {rlim_t{0}, rlim_t{16}, size / 2, size - 1}) {
        ASSERT_TRUE(saveScancodeImage("first code", path));
        EXPECT_EQ(saveWithFileSizeLimit("second code", path, limit), 0) << "limit " << limit;
        EXPECT_EQ(entriesIn(folder_.path()), 0u) << "limit " << limit;
    }
    EXPECT_EQ(saveWithFileSizeLimit("second code", path, RLIM_INFINITY), 1);
    EXPECT_EQ(decoded(path), "second code");
}

TEST_F(AppQrImage, NewPictureReplacesTheOldOne)
{
    const std::string path = folder_ / "scancode.jpg";
    saveScancodeImage("first code", path);
    saveScancodeImage("second code", path);
    EXPECT_EQ(decoded(path), "second code");
}

// Module (r, c) of a symbol of width w covers the pixels from (c + 3) * z to
// (c + 4) * z with z = side / (w + 6): a quiet band of three modules all
// round, row 0 at the top.
TEST_F(AppQrImage, ModulesSitInsideAQuietZoneOfThreeModules)
{
    const std::string text = "a483e7112233-1700000000123"; // 26 bytes: version 2
    std::unique_ptr<QRcode, void (*)(QRcode*)> symbol(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), QRcode_free);
    ASSERT_TRUE(symbol);
    const int width = symbol->width;
    ASSERT_EQ(width, 25); // version 2: modules are 300 / 31 pixels, edges between pixels

    const int side = 300;
    const wxImage image = QRCodeGenerator::qrImageForString(text, side);
    ASSERT_TRUE(image.IsOk());
    const double zoom = static_cast<double>(side) / (width + 6);

    const auto dark = [&](int x, int y) { return image.GetRed(x, y) < 128; };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool inQuietZone = x < 3 * zoom - 0.5 || y < 3 * zoom - 0.5 || x >= (width + 3) * zoom + 0.5
                || y >= (width + 3) * zoom + 0.5;
            if (inQuietZone) {
                ASSERT_FALSE(dark(x, y)) << x << "," << y;
            }
        }
    }
    for (int r = 0; r < width; ++r) {
        for (int c = 0; c < width; ++c) {
            const int x = static_cast<int>((c + 3.5) * zoom);
            const int y = static_cast<int>((r + 3.5) * zoom);
            EXPECT_EQ(dark(x, y), (symbol->data[r * width + c] & 1) != 0) << "module " << r << "," << c;
        }
    }
    // The top-left finder pattern: its corner module is dark and starts at 3 * zoom.
    EXPECT_TRUE(dark(static_cast<int>(std::ceil(3 * zoom)), static_cast<int>(std::ceil(3 * zoom))));
    EXPECT_FALSE(dark(static_cast<int>(std::floor(3 * zoom)) - 1, static_cast<int>(std::ceil(3 * zoom))));
}

TEST_F(AppQrImage, EmptyTextGivesNoImage)
{
    EXPECT_FALSE(QRCodeGenerator::qrImageForString("", 300).IsOk());
}

} // namespace
