// Every writer of the foundation that replaces a whole file, run where its
// writes fail part-way (a file-size limit, a full disk): the caller is told,
// where the writer reports anything, and the old file stays byte for byte.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../../support/FailingWrites.h"
#include "../../support/TempFolder.h"
#include "compress/Mzip.h"
#include "io/IO.h"
#include "utils/Download.h"
#include "utils/Utils.h"

namespace fs = std::filesystem;
using zemto::test::TempFolder;
using zemto::test::WriteFault;

namespace {

// The file every writer replaces, in the folder the fault applies to.
constexpr char kTarget[] = "target";

// The new file is far past both faults' bounds, so no writer can put it in
// place under them; one that truncates the old file first leaves a piece of
// the new one where it was.
constexpr size_t kOldSize = 16 * 1024;
constexpr size_t kNewSize = 64 * 1024;
constexpr size_t kFileSizeLimit = 4 * 1024;
constexpr size_t kDiskRoom = 8 * 1024;

std::string pattern(size_t size, unsigned step)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * step + i / 251);
    return bytes;
}

const std::string& oldContent()
{
    static const std::string content = pattern(kOldSize, 7);
    return content;
}

const std::string& newContent()
{
    static const std::string content = pattern(kNewSize, 13);
    return content;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// An HTTP server on a loopback port of its own that serves the new content.
// The writers run in child processes, which reach the server in its thread
// of the test process.
class ContentServer {
public:
    ContentServer()
    {
        server_.Get("/new", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(newContent(), "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ContentServer()
    {
        server_.stop();
        thread_.join();
    }
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/new"; }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
};

// What a writer told its caller.
enum class Report { Nothing, Success, Failure };

Report reportOf(bool ok)
{
    return ok ? Report::Success : Report::Failure;
}

// Where the writers take the new content from; made once, outside any
// folder a fault applies to.
struct Inputs {
    std::string source;  // a file holding the new content
    std::string archive; // an archive holding the source as its one file
    std::string url;     // where a loopback server serves the new content
};

struct WriterCase {
    const char* name;
    bool reports; // false for a writer that returns nothing
    // Puts the new content in the place of `folder`/target.
    std::function<Report(const Inputs& inputs, const std::string& folder)> write;
};

const WriterCase kWriters[] = {
    {"copyFile", false,
     [](const Inputs& in, const std::string& folder) {
         mivat::io::copyFile(in.source, folder + "/" + kTarget);
         return Report::Nothing;
     }},
    {"tryCopyFile", true,
     [](const Inputs& in, const std::string& folder) {
         return reportOf(mivat::io::tryCopyFile(in.source, folder + "/" + kTarget));
     }},
    {"writeFile", false,
     [](const Inputs&, const std::string& folder) {
         mivat::utils::writeFile(folder + "/" + kTarget, newContent());
         return Report::Nothing;
     }},
    {"unzip", true,
     [](const Inputs& in, const std::string& folder) {
         return reportOf(mivat::compress::Mzip::unzip(in.archive, folder) == 0);
     }},
    {"downloadFile", true,
     [](const Inputs& in, const std::string& folder) {
         return reportOf(mivat::utils::downloadFile(in.url, folder + "/" + kTarget));
     }},
};

// Names for gtest's messages, in place of the objects' bytes.
void PrintTo(const WriterCase& writer, std::ostream* out)
{
    *out << writer.name;
}

// One line on what the writer left: what it reported, the names in the
// folder (hidden ones aside: the full disk's filler) and the target's content.
std::string observe(Report report, const std::string& folder)
{
    const std::vector<std::string> names = zemto::test::visibleNames(folder);
    std::string line = report == Report::Nothing ? "reported nothing"
                       : report == Report::Success ? "reported success"
                                                   : "reported failure";
    line += "; files:";
    for (const auto& name : names)
        line += " " + name;
    const std::string content = readAll(folder + "/" + kTarget);
    line += "; content: ";
    if (content == oldContent())
        line += "old";
    else if (content == newContent())
        line += "new";
    else
        line += "other, " + std::to_string(content.size()) + " bytes";
    return line;
}

std::string expected(const char* report, const char* content)
{
    return std::string("reported ") + report + "; files: " + kTarget + "; content: " + content;
}

// A writer, and the fault its writes meet (none for the run that shows the
// writer does replace the file, so that a kept old file means a failed
// write, not one that never happened).
using FailedWriteCase = std::tuple<WriterCase, std::optional<WriteFault>>;

class FailedWrite : public ::testing::TestWithParam<FailedWriteCase> {
protected:
    static void SetUpTestSuite()
    {
        inputFolder_ = new TempFolder("failed-write-inputs");
        inputs_.source = *inputFolder_ / kTarget;
        writeAll(inputs_.source, newContent());
        inputs_.archive = *inputFolder_ / "archive.mz";
        ASSERT_EQ(mivat::compress::Mzip::zip(inputs_.source, inputs_.archive), 0);
        server_ = new ContentServer();
        inputs_.url = server_->url();
    }

    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        delete inputFolder_;
        inputFolder_ = nullptr;
    }

    void prepare() const { writeAll(folder_ / kTarget, oldContent()); }

    static TempFolder* inputFolder_;
    static ContentServer* server_;
    static Inputs inputs_;
    TempFolder folder_{"failed-write"};
};

TempFolder* FailedWrite::inputFolder_ = nullptr;
ContentServer* FailedWrite::server_ = nullptr;
Inputs FailedWrite::inputs_;

TEST_P(FailedWrite, OldFileStaysOrNewFileIsWhole)
{
    const auto& [writer, fault] = GetParam();
    const std::string folder = folder_.path();
    if (!fault) {
        prepare();
        EXPECT_EQ(observe(writer.write(inputs_, folder), folder),
                  expected(writer.reports ? "success" : "nothing", "new"));
        return;
    }
    if (*fault == WriteFault::FullDisk && !zemto::test::fullDiskAvailable())
        GTEST_SKIP() << "a full file system needs the rights to mount one";
    const size_t room = *fault == WriteFault::FileSizeLimit ? kFileSizeLimit : kDiskRoom;
    const auto seen = zemto::test::withFailingWrites(
        *fault, folder, room, [this] { prepare(); },
        [&writer = writer, folder] { return observe(writer.write(inputs_, folder), folder); });
    ASSERT_TRUE(seen.has_value()) << "the child could not set up the " << zemto::test::faultName(*fault);
    EXPECT_EQ(*seen, expected(writer.reports ? "failure" : "nothing", "old"));
}

} // namespace

namespace zemto::test {

void PrintTo(WriteFault fault, std::ostream* out)
{
    *out << faultName(fault);
}

} // namespace zemto::test

namespace {

std::string caseName(const ::testing::TestParamInfo<FailedWriteCase>& info)
{
    const auto& [writer, fault] = info.param;
    const char* faultPart = !fault                                ? "_NoFault"
                            : *fault == WriteFault::FileSizeLimit ? "_FileSizeLimit"
                                                                  : "_FullDisk";
    return writer.name + std::string(faultPart);
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedWrite,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::Values(std::optional<WriteFault>(),
                                                              std::optional(WriteFault::FileSizeLimit),
                                                              std::optional(WriteFault::FullDisk))),
                         caseName);

} // namespace
