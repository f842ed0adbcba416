#include "ApplicationPage.h"
#include "GenerateApplicationHtml.h"
#include "PageGuard.h"

#include "../../business/support/DbTestSupport.h"
#include "../../support/FailingWrites.h"

#include "database/CreateDB.h"
#include "encode/Base64.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The centre's writers that replace a file the user or the page already has,
// run where the disk fills or a file-size limit stops them half-way: each
// either says it failed and leaves the old file as it was, or says it
// succeeded and leaves the new file whole. Never a torn file, never a
// success that is not one.
namespace {

namespace t = zemto::test;
using namespace zemto::appcentre;
using t::WriteFault;

// Varied binary bytes, NUL and line ends among them, so that a copy that
// drops, doubles or translates any of them shows.
std::string bytes(size_t size, unsigned seed)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + seed) % 251);
    return text;
}

const std::string kOld = bytes(16 * 1024, 1);
const std::string kNew = bytes(64 * 1024, 2);
// Far less than the new content needs, more than a page of the file system.
constexpr size_t kRoom = 8 * 1024;

// A writer run in `folder`: `prepare` lays out its files (the old target at
// `target` among them), `write` replaces the target with kNew and returns
// what the writer reported.
struct Writer {
    const char* name;
    std::string target;
    std::function<void(const std::string& folder)> prepare;
    std::function<bool(const std::string& folder)> write;
    // What else the writer leaves, read after it ran; none for most writers.
    std::function<std::string(const std::string& folder)> more;
    // The outcome when the writer could write (no fault) and when it could not.
    std::string written;
    std::string refused;
};

std::string outcome(const Writer& writer, const std::string& folder)
{
    const bool succeeded = writer.write(folder);
    const std::string path = folder + "/" + writer.target;
    const std::string now = t::exists(path) ? t::readText(path) : "(missing)";
    const char* state = now == kOld ? "old" : now == kNew ? "new" : "torn";
    std::string seen = std::string(succeeded ? "success" : "failure") + ", target " + state;
    if (writer.more)
        seen += writer.more(folder);
    return seen;
}

const std::string kSource = "tmp/handed-over.bin";

const Writer kWriters[] = {
    {"moveHandedOverFile", "saved.bin",
     [](const std::string& folder) {
         std::filesystem::create_directories(folder + "/tmp");
         t::writeText(folder + "/" + kSource, kNew);
         t::writeText(folder + "/saved.bin", kOld);
     },
     [](const std::string& folder) {
         int error = 0;
         const std::optional<std::string> source = handedOverFile(folder + "/" + kSource, folder + "/tmp");
         return source && moveHandedOverFile(*source, folder + "/saved.bin", error) == MoveResult::Moved;
     },
     // The source is the only whole copy until the destination holds one.
     [](const std::string& folder) {
         const std::string path = folder + "/" + kSource;
         if (!t::exists(path))
             return std::string(", source gone");
         return std::string(t::readText(path) == kNew ? ", source kept" : ", source torn");
     },
     "success, target new, source gone", "failure, target old, source kept"},
    {"SaveIcon", "icons/tile.png",
     [](const std::string& folder) {
         std::filesystem::create_directories(folder + "/icons");
         t::writeText(folder + "/icons/tile.png", kOld);
     },
     // The icon's path is the report: "" means the tile shows no icon.
     [](const std::string& folder) {
         const std::string icon = mivat::encode::Base64::encode(kNew.data(), kNew.size());
         return GenerateApplicationHtml(folder).SaveIcon(icon, "tile") == folder + "/icons/tile.png";
     },
     nullptr, "success, target new", "failure, target old"},
    {"writeApplicationPage", "tmp/application.html",
     [](const std::string& folder) {
         std::filesystem::create_directories(folder + "/tmp");
         t::writeText(folder + "/tmp/application.html", kOld);
     },
     [](const std::string& folder) {
         g_basePath = folder;
         const bool written = writeApplicationPage(kNew);
         g_basePath.clear();
         return written;
     },
     nullptr, "success, target new", "failure, target old"},
};

TEST(FailingWrites, AReplacedFileIsOldOrWholeNew)
{
    // No fault first: a writer that never wrote would pass the other rows.
    const std::optional<WriteFault> faults[] = {std::nullopt, WriteFault::FileSizeLimit, WriteFault::FullDisk};
    const bool fullDisk = t::fullDiskAvailable();
    for (const Writer& writer : kWriters) {
        for (const std::optional<WriteFault>& fault : faults) {
            if (fault == WriteFault::FullDisk && !fullDisk)
                continue;
            const t::TempFolder folder("zemto-writes");
            const std::string path = folder.path();
            std::optional<std::string> seen;
            if (fault) {
                seen = t::withFailingWrites(
                    *fault, path, kRoom, [&] { writer.prepare(path); }, [&] { return outcome(writer, path); });
            } else {
                writer.prepare(path);
                seen = outcome(writer, path);
            }
            EXPECT_EQ(seen, fault ? writer.refused : writer.written)
                << writer.name << " under " << (fault ? t::faultName(*fault) : "no fault");
        }
    }
    if (!fullDisk)
        GTEST_SKIP() << "no mount namespace for a full disk: only the file-size limit was tried";
}

} // namespace
