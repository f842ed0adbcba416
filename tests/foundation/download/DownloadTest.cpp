/*
 * Runs downloadFile against an HTTP server inside the test process, then checks the returned flag,
 * the destination's bytes and whether a ".tmp" file is left beside it. One server is shared by the
 * whole suite, each of its paths standing for one kind of answer, while each test works in a fresh
 * folder that is removed afterwards. Tests of kept content first write "previous" to the
 * destination, so that a changed or lost file shows in the comparison.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "../../support/RunCommand.h"
#include "utils/Download.h"

namespace fs = std::filesystem;
using mivat::utils::downloadFile;

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with non-empty content
// also fails when the file is missing.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// Whether a process started now holds `file` open: the targets of its
// /proc/self/fd name it.
bool heldByANewProcess(const std::string& file)
{
    int status = 0;
    // /proc/self is the process that reads it, here ls, so the listing includes descriptors handed
    // down when it was started. Matching up to the newline keeps a longer name that merely begins
    // with `file` from counting.
    return zemto::test::runCommand("ls -l /proc/self/fd/", status).find("-> " + file + "\n") != std::string::npos;
}

// An HTTP server on a loopback port of its own, serving a few fixed answers.
class LocalServer {
public:
    LocalServer()
    {
        server_.Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because a string built from the literal alone would end at the
            // NUL: 8 bytes through the second newline, 6 for " body ", the NUL and 6 for " bytes"
            // make 21.
            res.set_content(std::string("\x89PNG\r\n\x1a\n body \0 bytes", 21), "image/png");
        });
        server_.Get("/other.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("second version", "image/png");
        });
        server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>not found</html>", "text/html");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html>server error</html>", "text/html");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/image.png");
            // With a body on the redirect itself, a client that saved it and one that followed it
            // to /image.png would both change the destination.
            res.set_content("<html>moved</html>", "text/html");
        });
        // Announces 100 bytes, sends 10 and drops the connection.
        server_.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write("0123456789", 10);
                                         return false;
                                     });
        });
        // 64 KiB with no declared length, in pieces, as a chunked reply.
        server_.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // `offset` counts the bytes sent so far, so 16
                                                 // pieces of 4096 bytes go out and the call at 65536
                                                 // ends the reply.
                                                 if (offset >= 64 * 1024) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::string piece(4096, 'x');
                                                 return sink.write(piece.data(), piece.size());
                                             });
        });
        server_.Get("/declared", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'y'), "application/octet-stream");
        });
        // Sends the headers, stays silent for a moment, then drops the connection.
        server_.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink&) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                         return false;
                                     });
        });
        // Answers whether a process started now holds the file named by the
        // "file" parameter: the client opened its temporary file before it
        // sent the request, so the process starts during the transfer. The
        // second answer checks the probe itself, with the file also opened
        // without close-on-exec.
        server_.Get("/descriptors", [](const httplib::Request& req, httplib::Response& res) {
            const std::string file = req.get_param_value("file");
            // This probe must come before the plain open below, whose descriptor the new process
            // would inherit, turning the answer into yes.
            const bool inherited = heldByANewProcess(file);
            const int plain = ::open(file.c_str(), O_RDONLY);
            // If the file cannot be opened this stays false, so a wrong path does not pass for a
            // file that is not inherited.
            const bool plainInherited = plain >= 0 && heldByANewProcess(file);
            if (plain >= 0)
                ::close(plain);
            res.set_content(std::string("inherited: ") + (inherited ? "yes" : "no") +
                                ", opened plainly: " + (plainInherited ? "yes" : "no"),
                            "text/plain");
        });
        // The socket listens once bound, so requests queue until the loop runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Routes and port are set before the thread starts, so the loop never runs beside their
        // setup. The lambda keeps `this`, so the object must outlive the thread.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    ~LocalServer()
    {
        // The loop runs until stop() is called, so joining first would wait forever.
        server_.stop();
        thread_.join();
    }

    bool bound() const { return port_ > 0; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
};

class Download : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new LocalServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test sends requests to
        // an unbound port.
        ASSERT_TRUE(server_->bound());
        std::string pattern = (fs::temp_directory_path() / "download-XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so root_ can take the name
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static LocalServer* server_;
    fs::path root_;
};

LocalServer* Download::server_ = nullptr;

} // namespace

TEST_F(Download, SavesIntoANewFolderAndReplacesOnTheNextDownload)
{
    const fs::path target = root_ / "new" / "deeper" / "head.png";
    ASSERT_TRUE(downloadFile(server_->url("/image.png"), target.string()));
    EXPECT_EQ(readAll(target), std::string("\x89PNG\r\n\x1a\n body \0 bytes", 21));
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));

    // This body has 14 bytes against 21 for the first, so writing over the old file without
    // shortening it would leave a tail.
    ASSERT_TRUE(downloadFile(server_->url("/other.png"), target.string()));
    EXPECT_EQ(readAll(target), "second version");
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

// An empty body counts as success yet replaces nothing, so a true result alone does not mean that
// new content is in place.
TEST_F(Download, EmptyBodyKeepsTheDestinationAndLeavesAnEmptyTemporaryFile)
{
    const fs::path target = root_ / "head.png";
    writeAll(target, "previous");
    EXPECT_TRUE(downloadFile(server_->url("/empty"), target.string()));
    EXPECT_EQ(readAll(target), "previous");
    ASSERT_TRUE(fs::exists(target.string() + ".tmp"));
    EXPECT_EQ(fs::file_size(target.string() + ".tmp"), 0u);
}

TEST_F(Download, FailedTransfersLeaveTheDestinationAlone)
{
    const struct {
        const char* what;
        std::string url;
    } cases[] = {
        {"not found", server_->url("/missing")},
        {"server error", server_->url("/broken")},
        {"redirect", server_->url("/moved")},
        {"body cut short", server_->url("/cut")},
        {"silent, then closed", server_->url("/stall")},
        {"file URL", "file://" + (root_ / "secret").string()},
        {"other protocol", "ftp://127.0.0.1:1/file"},
        {"no URL", ""},
    };
    // The file exists, so the file URL cannot fail merely for want of a source; were it accepted,
    // the destination would read "local file".
    writeAll(root_ / "secret", "local file");
    const fs::path target = root_ / "head.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(target, "previous");
        EXPECT_FALSE(downloadFile(c.url, target.string()));
        EXPECT_EQ(readAll(target), "previous");
        EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    }
}

TEST_F(Download, ABodyLongerThanTheLimitFailsWhateverLengthWasDeclared)
{
    const fs::path target = root_ / "head.png";
    // Both bodies hold 65536 bytes, one more than the first limit of 65535. /declared announces
    // its length in the headers, while /chunked gives none, so there the excess shows only as the
    // bytes arrive.
    for (const char* path : {"/chunked", "/declared"}) {
        SCOPED_TRACE(path);
        writeAll(target, "previous");
        EXPECT_FALSE(downloadFile(server_->url(path), target.string(), 64 * 1024 - 1));
        EXPECT_EQ(readAll(target), "previous");
        EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
        // Exactly the limit is enough.
        EXPECT_TRUE(downloadFile(server_->url(path), target.string(), 64 * 1024));
        EXPECT_EQ(fs::file_size(target), 64u * 1024u);
    }
}

TEST_F(Download, AProcessStartedDuringTheTransferDoesNotInheritTheTemporaryFile)
{
    // The web view or a browser may start a process at any moment.
    const fs::path target = root_ / "head.png";
    // This must be the name downloadFile gives its temporary file. It enters the query without
    // percent-encoding, so the path must not hold characters such as & or % that a query treats
    // specially.
    const std::string temporary = target.string() + ".tmp";
    ASSERT_TRUE(downloadFile(server_->url("/descriptors?file=" + temporary), target.string()));
    EXPECT_EQ(readAll(target), "inherited: no, opened plainly: yes");
}
