// The client's ini, line and XML files under writes that fail part-way, as
// a full disk or a file-size limit makes them fail: the writer reports the
// failure and the file comes through byte for byte, whether it is replaced
// through a temporary file or, in a folder that takes no new name, rewritten
// in place.
#include "FileUtils.h"
#include "IniFile.h"
#include "XmlTools.h"

#include "../../support/FailingWrites.h"
#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace t = zemto::test;

// Old files of about 16 KiB; each change grows its file past the end of its
// last 4 KiB page. A temporary file may grow to 4 KiB, or find 8 KiB left on
// a full disk; a file rewritten in place may not grow at all.
const std::string kBig(48 * 1024, 'v');

// An ini value may hold 2046 bytes: the file is made to end 100 bytes short
// of a page, so that such a value still needs a page more.
std::string iniFile()
{
    std::string text = "[a]\n";
    for (int i = 0; i < 600; ++i)
        text += "key" + std::to_string(i) + "=value\n";
    const std::string tail = "[End_a]\n[b]\nk=old\n[End_b]\n";
    const size_t size = 16 * 1024 - 100;
    text += "; " + std::string(size - text.size() - tail.size() - 3, 'c') + "\n";
    return text + tail;
}

std::string lineFile()
{
    std::string text;
    for (int i = 0; i < 800; ++i)
        text += "line " + std::to_string(i) + " of the file\n";
    return text;
}

std::string xmlFile()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<list>\n";
    for (int i = 0; i < 300; ++i)
        text += "<item id=\"" + std::to_string(i) + "\" value=\"an old value\"/>\n";
    return text + "</list>\n</root>\n";
}

struct Writer {
    const char* name;
    std::string (*old)();
    std::function<bool(const std::string&)> change; // true when the writer reports success
};

const Writer kWriters[] = {
    {"ini key", &iniFile, [](const std::string& file) { return CFG_SetKey(file.c_str(), "b", "k", std::string(2000, 'v').c_str()) == kIniOk; }},
    {"line file", &lineFile,
     [](const std::string& file) { return zemto::fileUtils::ModifyLineData(file.c_str(), 3, kBig.c_str()); }},
    {"XML attribute", &xmlFile,
     [](const std::string& file) { return zemto::xmlTools::updateXML(file, "list", "value", kBig, "id", "7"); }},
};

TEST(FailedWrite, TheClientsFilesComeThroughAWriteThatFails)
{
    const bool fullDisk = t::fullDiskAvailable();
    for (const Writer& writer : kWriters) {
        for (const bool inPlace : {false, true}) {
            // The last run has room: the same change is written, which shows
            // that the failures above come from the fault.
            for (const auto& [fault, withRoom] : {std::pair(t::WriteFault::FileSizeLimit, false),
                                                  std::pair(t::WriteFault::FullDisk, false),
                                                  std::pair(t::WriteFault::FileSizeLimit, true)}) {
                SCOPED_TRACE(std::string(writer.name) + (inPlace ? ", in place, " : ", replaced, ")
                             + (withRoom ? "with room" : t::faultName(fault)));
                if (fault == t::WriteFault::FullDisk && !fullDisk)
                    continue;
                t::TempFolder top;
                // A plain user, who writes in the in-place cases when the
                // tests run as the superuser, must reach the folder.
                ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
                const std::string folder = top / "files";
                ASSERT_TRUE(fs::create_directory(folder));
                const std::string file = folder + "/settings";
                const std::string old = writer.old();
                size_t room = fault == t::WriteFault::FullDisk ? 8 * 1024 : 4 * 1024;
                if (inPlace)
                    room = fault == t::WriteFault::FullDisk ? 0 : old.size() + 1;
                if (withRoom)
                    room = 1 << 20;

                const std::optional<std::string> seen = t::withFailingWrites(
                    fault, folder, room,
                    [&] {
                        t::writeText(file, old);
                        if (inPlace) {
                            ::chmod(file.c_str(), 0666);
                            ::chmod(folder.c_str(), 0555);
                        }
                    },
                    [&] {
                        if (inPlace && !t::becomePlainUser())
                            return std::string("could not drop the superuser's rights");
                        const bool reported = writer.change(file);
                        std::string names;
                        for (const std::string& name : t::visibleNames(folder))
                            names += name + " ";
                        return std::string(reported ? "success" : "failure") + "|" + names + "|" + t::readText(file);
                    });
                ASSERT_TRUE(seen.has_value());
                if (withRoom) {
                    EXPECT_EQ(seen->substr(0, 18), "success|settings |");
                    EXPECT_GT(seen->size(), 18 + old.size());
                    continue;
                }
                const std::string expected = "failure|settings |";
                EXPECT_EQ(seen->substr(0, expected.size()), expected);
                EXPECT_TRUE(seen->size() == expected.size() + old.size() && seen->compare(expected.size(), old.size(), old) == 0)
                    << "the old file did not come through whole";
            }
        }
    }
}

} // namespace
